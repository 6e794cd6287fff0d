// UTF-8 checking and repair: every byte that does not start a valid sequence becomes one U+FFFD,
// so the repaired text keeps the offsets of the valid parts in order and is always valid.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace {

// A std::string, not a literal, so that the rows can join copies of it with +.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, InvalidSequencesBecomeOneReplacementPerByte) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // The count goes by bytes, not by broken sequences: the cut-off E2 82 at the end of "ok" gives
    // two replacements.
    const Case cases[] = {
        {"ascii", "plain text", "plain text"},
        {"every length", "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"empty", "", ""},
        {"lone continuation", "a\x80z", "a" + R + "z"},
        {"overlong two bytes", "\xC0\xAF", R + R},
        {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", R + R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"truncated at the end", "ok\xE2\x82", "ok" + R + R},
        {"truncated before ascii",
         "\xF0\x9F\x98"
         "x",
         R + R + R + "x"},
        {"byte FF", "\xFF", R},
        {"embedded zero", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text is valid exactly when repair leaves it alone, so one pair of strings checks both
        // functions.
        EXPECT_EQ(common::is_valid_utf8(c.in), c.in == c.out);
        EXPECT_EQ(common::utf8_lossy(c.in), c.out);
        EXPECT_TRUE(common::is_valid_utf8(common::utf8_lossy(c.in)));
    }
}

TEST(Utf8, EncodesEveryLengthAtItsBounds) {
    struct Case {
        char32_t c;
        std::string bytes;
    };
    // The rows sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three, 0xFFFF three and 0x10000 four.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, R},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // Text already there shows that the bytes are appended and do not replace it.
        std::string out = "<";
        common::append_utf8(out, c.c);
        // The cast prints the code point as a number, since C++20 streams refuse char32_t.
        EXPECT_EQ(out, "<" + c.bytes) << std::hex << std::uint32_t(c.c);
        EXPECT_TRUE(common::is_valid_utf8(out));
    }
}

}  // namespace
