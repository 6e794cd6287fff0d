/*
 * Decodes, checks, repairs and writes UTF-8 by hand. One strict decoder, utf8_sequence_at, decides
 * what is valid; the check and the lossy copy walk the text with the lengths it returns and take 0
 * to mean invalid. The writer is its counterpart for single code points and does no checking of
 * its own.
 */
#include "common/utf8.h"

#include <cstdint>

namespace common {
Utf8Sequence utf8_sequence_at(std::string_view s, std::size_t i) {
    if (i >= s.size()) return {};
    auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b = at(i);
    if (b < 0x80) return {b, 1};
    std::size_t n;
    std::uint32_t cp;
    // C0 and C1 could only start overlong forms, and F5 upwards only codes beyond U+10FFFF, so
    // they are refused along with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return {};
    }
    // Must come before the loop below, which reads up to byte i + n - 1.
    if (i + n > s.size()) return {};
    for (std::size_t k = 1; k < n; ++k) {
        std::uint8_t c = at(i + k);
        if ((c & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {char32_t(cp), n};
}

namespace {

std::size_t sequence_length(std::string_view s, std::size_t i) {
    return utf8_sequence_at(s, i).length;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequence_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequence_length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid sequence right behind a broken one is kept. A text
            // ending in a cut-off E2 82 gets two replacement characters.
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: the top bits 3 go into the lead byte, the low six, 0x29, into the
        // next.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace common
