/*
 * Decodes the sequence at a given offset and checks its code point and byte length, where length 0
 * stands for bytes that start no valid sequence.
 */
#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

TEST(Utf8Sequence, DecodesValidSequencesAndRefusesTheRest) {
    struct Row {
        const char* what;
        std::string_view bytes;
        char32_t code_point;
        std::size_t length;
    } rows[] = {
        {"ascii", "A", U'A', 1},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"overlong two", "\xC0\x80", 0, 0},
        {"overlong three", "\xE0\x80\x80", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"bad continuation", "\xC3\x41", 0, 0},
        {"lone continuation", "\x80", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Row& r : rows) {
        const auto seq = common::utf8_sequence_at(r.bytes, 0);
        EXPECT_EQ(seq.length, r.length) << r.what;
        // For a refused sequence the length says it all, and the code point is not checked.
        if (r.length) {
            EXPECT_EQ(seq.code_point, r.code_point) << r.what;
        }
    }
    // An offset equal to the size is allowed and finds nothing.
    EXPECT_EQ(common::utf8_sequence_at("ab", 2).length, 0u);
}

}  // namespace
