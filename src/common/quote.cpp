#include "common/quote.h"

namespace common {

void append_quoted_string(std::string& out, std::string_view s, QuoteStyle style) {
    const char* hex = style == QuoteStyle::toml ? "0123456789ABCDEF" : "0123456789abcdef";
    const bool escape_delete = style == QuoteStyle::toml;
    out.push_back('"');
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || (escape_delete && u == 0x7F)) {
                    out += "\\u00";
                    out.push_back(hex[u >> 4]);
                    out.push_back(hex[u & 15]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace common
