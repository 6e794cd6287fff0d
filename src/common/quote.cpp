/*
 * Writes text as a double-quoted string in one of three styles, and maps a single escape letter
 * back to its character. The writer takes each byte's short escape where the style has one, else a
 * numeric escape for a control, else the byte itself. The way back covers the single-letter
 * escapes alone; numeric forms give none.
 */
#include "common/quote.h"

namespace common {
namespace {

// The short escape a style spells `c` with, or none.
const char* short_escape(char c, QuoteStyle style) {
    const bool debug = style == QuoteStyle::debug;
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\b':
            return debug ? nullptr : "\\b";
        case '\f':
            return debug ? nullptr : "\\f";
        case '\0':
            return debug ? "\\0" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

void append_quoted_string(std::string& out, std::string_view s, QuoteStyle style) {
    const char* hex = style == QuoteStyle::toml ? "0123456789ABCDEF" : "0123456789abcdef";
    const bool escape_delete = style != QuoteStyle::json;
    out.push_back('"');
    for (char c : s) {
        // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative, count as
        // below 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (const char* e = short_escape(c, style)) {
            out += e;
        } else if (u < 0x20 || (escape_delete && u == 0x7F)) {
            if (style == QuoteStyle::debug) {
                // The code without leading zeros in braces: \u{1b}, \u{7}.
                out += "\\u{";
                if (u >> 4) out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 15]);
                out.push_back('}');
            } else {
                out += "\\u00";
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 15]);
            }
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::optional<char> unescaped_letter(char letter) {
    switch (letter) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case 'b':
            return '\b';
        case 't':
            return '\t';
        case 'n':
            return '\n';
        case 'f':
            return '\f';
        case 'r':
            return '\r';
        default:
            return std::nullopt;
    }
}

}  // namespace common
