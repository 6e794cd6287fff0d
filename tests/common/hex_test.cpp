/*
 * Checks both hex digit readers over all 256 byte values, with std::stoi in base 16 as the
 * independent reference.
 */
#include "common/hex.h"

#include <gtest/gtest.h>

#include <string>

// Every character against the digits' own spelling, as std::stoi reads them in base 16.
TEST(HexDigits, EveryCharacterReadsAsBase16OrNotAtAll) {
    for (int i = 0; i < 256; ++i) {
        const char c = char(i);
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        const int expected = digit ? std::stoi(std::string(1, c), nullptr, 16) : -1;
        EXPECT_EQ(common::hex_digit(c), expected) << i;
        const bool upper = c >= 'A' && c <= 'F';
        // 'B' has to read as 11 through hex_digit and as -1 through lower_hex_digit.
        EXPECT_EQ(common::lower_hex_digit(c), upper ? -1 : expected) << i;
    }
    static_assert(common::hex_digit('f') == 15 && common::lower_hex_digit('F') == -1);
}
