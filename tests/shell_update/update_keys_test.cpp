/*
 * Checks how a text of signing keys, one `id:key` line each, and an address become an update
 * source, and what makes the whole source come out empty. Throwaway signers supply valid keys, and
 * the damaged ones are built by hand. The last test turns to the values built into the program.
 */
#include "shell/update/update_keys.h"

#include <gtest/gtest.h>

#include "signing.h"

namespace shell::update {
namespace {

using test_update::base64;

// The encoder takes a vector, so the array is copied into one; 32 bytes become 44 characters, the
// last of them padding.
std::string key_b64(const std::array<std::uint8_t, 32>& k) {
    return base64(std::vector<std::uint8_t>(k.begin(), k.end()));
}

const std::optional<std::string> address = std::string("https://example.invalid/update.json");

TEST(UpdateKeys, ReadsKeyLinesInOrderWithCommentsAndCrLf) {
    test_update::TestSigner a, b;
    // Blanks around the id and the key are trimmed, the no-break space (C2 A0) included. The last
    // line has no line end, and it repeats the first signer's key under another id, which is
    // allowed.
    const std::string text = "# signing keys\r\n\r\n  " + a.id + " : " + key_b64(a.public_key) +
                             "  \r\n" +
                             "\t\xC2\xA0"
                             "second:" +
                             key_b64(b.public_key) + "\n" + "first:" + key_b64(a.public_key);
    auto s = update_source_from(address, text);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->address, *address);
    EXPECT_FALSE(s->allow_local);
    ASSERT_EQ(s->keys.size(), 3u);
    EXPECT_EQ(s->keys[0].id, "test-key-1");
    EXPECT_EQ(s->keys[0].public_key, a.public_key);
    EXPECT_EQ(s->keys[1].id, "second");
    EXPECT_EQ(s->keys[1].public_key, b.public_key);
    EXPECT_EQ(s->keys[2].id, "first");
}

TEST(UpdateKeys, OneBadLineSpoilsTheWholeText) {
    test_update::TestSigner good;
    std::vector<std::uint8_t> short_key(31, 7), long_key(33, 7);
    // y = 2 is not the y of any curve point; the identity (y = 1) and the point of order 2
    // (y = -1) are of small order.
    std::vector<std::uint8_t> off_curve(32, 0), identity(32, 0), order_two(32, 0xff);
    off_curve[0] = 2;
    identity[0] = 1;
    // The bytes run from least to most significant. With p = 2^255 - 19, y = -1 is p - 1, whose
    // lowest byte is 0xec and highest 0x7f, with 0xff between.
    order_two[0] = 0xec;
    order_two[31] = 0x7f;
    const struct {
        const char* name;
        std::string line;
    } bad[] = {
        {"no colon", "key-without-colon"},
        {"not Base64", "k:not base64!"},
        {"31 bytes", "k:" + base64(short_key)},
        {"33 bytes", "k:" + base64(long_key)},
        {"not a curve point", "k:" + base64(off_curve)},
        {"the identity", "k:" + base64(identity)},
        {"a point of order two", "k:" + base64(order_two)},
    };
    // The good line is accepted alone, so the refusals below can only come from the line added to
    // it.
    ASSERT_TRUE(update_source_from(address, good.key_line()).has_value());
    for (const auto& c : bad) {
        // The bad line is tried after and before the good one, so reading may neither stop at the
        // first usable key nor skip what it cannot read.
        EXPECT_FALSE(update_source_from(address, good.key_line() + "\n" + c.line).has_value())
            << c.name;
        EXPECT_FALSE(update_source_from(address, c.line + "\n" + good.key_line()).has_value())
            << c.name;
    }
}

TEST(UpdateKeys, NothingWithoutKeysOrAddress) {
    test_update::TestSigner good;
    EXPECT_FALSE(update_source_from(address, "").has_value());
    EXPECT_FALSE(update_source_from(address, "# only\n\n   \n#comments").has_value());
    EXPECT_FALSE(update_source_from(std::nullopt, good.key_line()).has_value());
    EXPECT_FALSE(update_source_from(address, good.key_line() + "\n\xff").has_value());
}

TEST(UpdateKeys, KeyIdMayHoldAnythingButAColon) {
    test_update::TestSigner k;
    // A '#' opens a comment only at the start of a line; inside an id it is an ordinary character.
    auto s = update_source_from(address, "id with spaces/and#hash:" + key_b64(k.public_key));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->keys[0].id, "id with spaces/and#hash");
    EXPECT_FALSE(update_source_from(address, "a:b:" + key_b64(k.public_key)).has_value());
}

TEST(UpdateKeys, BuiltInValues) {
    const std::string text = built_in_key_text();
    EXPECT_EQ(text.size(), 58u);
    // The built-in key text is sound on its own; without a built-in address this build has no
    // update check at all.
    EXPECT_TRUE(update_source_from(std::string("https://x"), text).has_value());
    // Written as an equality so that it holds for builds with an address and for builds without
    // one.
    EXPECT_EQ(update_key_usable(), built_in_update_address().has_value());
    EXPECT_EQ(update_signing_context().size(), 30u);
}

}  // namespace
}  // namespace shell::update
