/*
 * Checks reading integers in both byte orders from one shared eight-byte array, first through
 * plain loads, then through a view that knows its length and answers zero or empty when a read
 * doesn't fit.
 */
#include "common/byte_order.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<std::uint8_t, 8> kBytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xf8};

TEST(ByteOrder, LoadsReadBothOrders) {
    EXPECT_EQ(common::load_be16(kBytes.data()), 0x0102u);
    EXPECT_EQ(common::load_be32(kBytes.data()), 0x01020304u);
    EXPECT_EQ(common::load_be64(kBytes.data()), 0x01020304050607f8ull);
    EXPECT_EQ(common::load_le16(kBytes.data()), 0x0201u);
    EXPECT_EQ(common::load_le32(kBytes.data()), 0x04030201u);
    EXPECT_EQ(common::load_le64(kBytes.data()), 0xf807060504030201ull);
}

TEST(ByteOrder, ViewReadsNothingPastTheEnd) {
    const common::ByteView big(kBytes);
    const common::ByteView little(kBytes, common::ByteView::Order::little);
    EXPECT_EQ(big.u32(4), 0x050607f8u);
    EXPECT_EQ(little.u16(6), 0xf807u);
    // The last byte has its top bit set, so order decides the sign: 0x07f8 is positive, while
    // 0xf807 is 63495 - 65536 = -2041.
    EXPECT_EQ(big.i16(6), std::int16_t(0x07f8));
    EXPECT_EQ(little.i16(6), std::int16_t(-2041));
    // Reads that would cross the end, including offsets whose sum with the width wraps around.
    EXPECT_EQ(big.u32(5), 0u);
    EXPECT_EQ(big.u64(1), 0u);
    // SIZE_MAX + 2 wraps to 1, which a check on the plain sum would accept.
    EXPECT_EQ(big.u16(SIZE_MAX), 0u);
    EXPECT_FALSE(big.has(SIZE_MAX, 2));
    // Zero bytes at the very end still fit.
    EXPECT_TRUE(big.has(8, 0));
    EXPECT_TRUE(big.sub(7, 2).empty());
    EXPECT_EQ(big.sub(6, 2).size(), 2u);
}

}  // namespace
