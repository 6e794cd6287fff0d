// Adjustment layer blocks and fill descriptors: the byte forms that matter, and every kind
// written and read back by our own reader.
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "psd/import.h"
#include "psd/layer_data.h"
#include "psd/writer_adjust.h"
#include "psd/writer_descriptor.h"
#include "psd/writer_fill.h"

namespace adjust_fill_test {

namespace {

using Row = std::vector<std::uint8_t>;
namespace ra = records::adjust;

// Keys are compared as text so that a failed check prints the four letters rather than a list of
// character codes.
std::string key_text(const std::array<char, 4>& k) {
    return std::string(k.begin(), k.end());
}

// Turns the writer's blocks into the type the reader takes and keeps their order, which
// DocumentColoursSurviveTheImport relies on when it picks the gradient block by index.
std::vector<psd::PsdBlock> as_read_blocks(const std::vector<psd::PsdWriteBlock>& blocks) {
    std::vector<psd::PsdBlock> out;
    for (const auto& b : blocks) out.push_back({b.key, psd::Bytes(b.data)});
    return out;
}

// The one block an adjustment gives (all kinds but brightness-contrast).
Row single_block(const records::Adjustment& a, const char* key) {
    // These are EXPECT checks because a function that returns a value cannot use ASSERT. The early
    // return keeps blocks[0] from being touched on an empty list, and the failed count has already
    // marked the test as failed.
    auto blocks = psd::adjustment_layer_blocks(a);
    EXPECT_EQ(blocks.size(), 1u);
    if (blocks.empty()) return {};
    EXPECT_EQ(key_text(blocks[0].key), key);
    return blocks[0].data;
}

// Reads two bytes, high byte first: 0x01 0x24 gives 292. The at() calls throw on a block that is
// too short, so the test fails instead of reading past its end.
unsigned be16(const Row& b, std::size_t at) {
    return unsigned(b.at(at)) << 8 | b.at(at + 1);
}
// The same two bytes as a signed number: 0xFFEC gives -20.
std::int16_t s16(const Row& b, std::size_t at) {
    return std::int16_t(be16(b, at));
}
// The high half is widened to 32 bits before the shift, and the shift binds tighter than the "|".
std::uint32_t be32(const Row& b, std::size_t at) {
    return std::uint32_t(be16(b, at)) << 16 | be16(b, at + 2);
}

// Keeps the order in which the items are stored, so comparing the result checks order as well as
// presence. The tests that then reach items by index depend on that order.
std::vector<std::string> item_keys(const psd::Descriptor& d) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.items) keys.push_back(k);
    return keys;
}

// What our own import makes of the blocks, in the order it tries them.
std::optional<records::Adjustment> read_back(const records::Adjustment& a) {
    // The written blocks stay in a named variable for the whole function because the read blocks
    // are built from their data.
    const auto written = psd::adjustment_layer_blocks(a);
    const auto blocks = as_read_blocks(written);
    // Only the "qvaj" kinds are expected to answer here. The others fall through to the reader of
    // the standard keys.
    if (auto own = psd::read_own_adjustment(blocks)) return own;
    auto data = psd::read_psd_adjustment_data(blocks);
    // Any other answer, or a missing adjustment, becomes an empty result, which callers must check
    // before they use it.
    if (data.answer != psd::AdjustmentData::Answer::read || !data.adjustment) return std::nullopt;
    return psd::convert_psd_adjustment(*data.adjustment);
}

// ---- byte forms ----

TEST(PsdAdjustBlocks, LevelsPadTo29RecordsAndLimitGamma) {
    // A channel is given as black in, white in, gamma, black out, white out, while the file puts
    // gamma last. The expected rows below are therefore in another order than these values.
    ra::Levels l;
    l.channels.push_back({0.5f, 1.0f, 20.0f, 0.0f, 0.25f});
    l.channels.push_back({-1.0f, 2.0f, 0.0f, 0.0f, 1.0f});
    l.channels.push_back({0, 1, std::numeric_limits<float>::quiet_NaN(), 0, 1});
    const Row b = single_block(l, "levl");
    // 2 bytes of version and 29 records of 10 bytes: 2 + 290 = 292. Records 0, 1 and 2 start at
    // bytes 2, 12 and 22.
    ASSERT_EQ(b.size(), 292u);
    EXPECT_EQ(be16(b, 0), 2u);
    // Levels are scaled by 255: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so 64. Gamma is
    // held in hundredths and limited to 999, so 20.0 becomes 9.99.
    const unsigned first[5] = {128, 255, 0, 64, 999};  // halves away from zero
    // The lower limits: a level of -1 becomes 0, a level of 2 becomes 255, and a gamma of 0
    // becomes 10, which is 0.1.
    const unsigned second[5] = {0, 255, 0, 255, 10};
    const unsigned third[5] = {0, 255, 0, 255, 100};  // a gamma that is no number: no change
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(be16(b, 2 + 2 * k), first[k]) << k;
        EXPECT_EQ(be16(b, 12 + 2 * k), second[k]) << k;
        EXPECT_EQ(be16(b, 22 + 2 * k), third[k]) << k;
    }
    // A record with no channel behind it must change nothing: full range in, full range out, gamma
    // 1.00. Zeros here would squash the channel to black.
    const unsigned pad[5] = {0, 255, 0, 255, 100};
    for (std::size_t r = 3; r < 29; ++r)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(be16(b, 2 + r * 10 + 2 * k), pad[k]) << r;

    // The block has a fixed size, so 40 channels still give 292 bytes and those past the 29th have
    // no place in it.
    ra::Levels many;
    many.channels.assign(40, {0.2f, 0.8f, 1.5f, 0.0f, 1.0f});
    EXPECT_EQ(single_block(many, "levl").size(), 292u);
}

TEST(PsdAdjustBlocks, CurvesSetHoldsOnlyCurvesWithTwoPoints) {
    ra::Curves c;
    // The middle curve has one point and is left out, so the set has bits 0 and 2: 1 + 4 = 5. Each
    // point is stored output first: (0, 0.25) becomes 64, 0, as 0.25 * 255 = 63.75.
    c.curves = {{{0, 0.25f}, {1, 0.75f}}, {{0.5f, 0.5f}}, {{0, 1}, {0.5f, 0.5f}, {1, 0}}};
    const Row b = single_block(c, "curv");
    const Row want = {0, 0, 1, 0,   0, 0, 5,                              // map flag, version, set
                      0, 2, 0, 64,  0, 0, 0, 191, 0, 255,                 // composite, (y, x)
                      0, 3, 0, 255, 0, 0, 0, 128, 0, 128, 0, 0, 0, 255};  // index 2
    EXPECT_EQ(b, want);

    ra::Curves none;
    // With no curve of two points the block is still written, as its seven header bytes with an
    // empty set.
    none.curves = {{{0.1f, 0.1f}}, {}};
    EXPECT_EQ(single_block(none, "curv"), (Row{0, 0, 1, 0, 0, 0, 0}));
}

TEST(PsdAdjustBlocks, BrightnessContrastWritesBritThenCgEd) {
    const auto blocks = psd::adjustment_layer_blocks(ra::BrightnessContrast{40, -20, false});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(key_text(blocks[0].key), "brit");
    // Signed 16-bit fields: 0x0028 is 40, 0xFFEC is -20 and 0x007F is the mean of 127, which the
    // descriptor repeats under "means".
    EXPECT_EQ(blocks[0].data, (Row{0x00, 0x28, 0xFF, 0xEC, 0x00, 0x7F, 0x00, 0x00}));
    EXPECT_EQ(key_text(blocks[1].key), "CgEd");
    auto d = psd::read_versioned_descriptor(blocks[1].data);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->class_id, "null");
    EXPECT_EQ(d->class_name, "");
    // The lookups by index below count on this order. "Lab " is written with its trailing space,
    // since keys of this kind are four characters long.
    EXPECT_EQ(item_keys(*d), (std::vector<std::string>{"Vrsn", "Brgh", "Cntr", "means", "Lab ",
                                                       "useLegacy", "Auto"}));
    // std::get throws when the item holds another type, so these lines also check that the numbers
    // are stored as 32-bit integers and not as doubles.
    EXPECT_EQ(std::get<std::int32_t>(d->items[1].second.v), 40);
    EXPECT_EQ(std::get<std::int32_t>(d->items[2].second.v), -20);
    EXPECT_EQ(std::get<std::int32_t>(d->items[3].second.v), 127);
    EXPECT_EQ(psd::descriptor_bool(d->items, "useLegacy"), false);

    // Saturated to 32 bits first; "brit" keeps the low 16 bits of that.
    const auto big = psd::adjustment_layer_blocks(ra::BrightnessContrast{1e12f, 70000.4f, true});
    // 1e12 saturates to 2147483647, or 0x7FFFFFFF, whose low half is 0xFFFF. 70000 is 0x11170, so
    // "brit" holds 0x1170, or 4464. Only the descriptor keeps the full value.
    EXPECT_EQ(be16(big[0].data, 0), 0xFFFFu);
    EXPECT_EQ(be16(big[0].data, 2), 70000u & 0xFFFF);
    auto bd = psd::read_versioned_descriptor(big[1].data);
    ASSERT_TRUE(bd.ok());
    EXPECT_EQ(std::get<std::int32_t>(bd->items[1].second.v), 2147483647);
    EXPECT_EQ(std::get<std::int32_t>(bd->items[2].second.v), 70000);
}

TEST(PsdAdjustBlocks, HueSaturationFieldsAndRangesModulo360) {
    ra::HueSaturation h;
    h.hue = -25;
    h.saturation = 40.6f;
    h.lightness = -10;
    h.ranges.push_back({{-30, 400, 15.4f, 720}, 5, -7, 3});
    Row b = single_block(h, "hue2");
    // 4 bytes of version and flags, two triples of 16-bit values (12 bytes) and six ranges of 14
    // bytes: 4 + 12 + 84 = 100.
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(be16(b, 0), 2u);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    // The first triple belongs to colorize and holds 0, 25, 0 while that is off. The adjustment's
    // own values go into the second triple, with 40.6 rounded to 41.
    const std::int16_t plain[6] = {0, 25, 0, -25, 41, -10};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(s16(b, 4 + 2 * k), plain[k]) << k;
    // The four edges are brought into 0 to 359: -30 becomes 330, 400 becomes 40, 15.4 rounds to 15
    // and 720 becomes 0. The three shifts after them are not wrapped.
    const std::int16_t first[7] = {330, 40, 15, 0, 5, -7, 3};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(s16(b, 16 + 2 * k), first[k]) << k;
    // Only one range was given, so the sixth slot, at byte 16 + 5 * 14 = 86, gets its standard
    // edges and no shift.
    const std::int16_t magentas[7] = {255, 285, 315, 345, 0, 0, 0};  // no entry: the default
    for (int k = 0; k < 7; ++k) EXPECT_EQ(s16(b, 16 + 5 * 14 + 2 * k), magentas[k]) << k;

    h.colorize = true;
    b = single_block(h, "hue2");
    EXPECT_EQ(b[2], 1);
    // With colorize on, the same three values move to the first triple and the second is zero. The
    // flag and the place must change together, or a reader would take the values from the wrong
    // triple.
    const std::int16_t colorized[6] = {-25, 41, -10, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(s16(b, 4 + 2 * k), colorized[k]) << k;
}

TEST(PsdAdjustBlocks, ThresholdAndPosterizeLimits) {
    struct Case {
        records::Adjustment a;
        const char* key;
        unsigned value;
    };
    // Threshold is a fraction scaled by 255 and kept in 1 to 255: 0.5 gives 127.5 and so 128, and
    // 7 is far over 1 and stops at 255. Posterize is a plain count kept in 2 to 255.
    const Case cases[] = {
        {ra::Threshold{0}, "thrs", 1},      {ra::Threshold{-3}, "thrs", 1},
        {ra::Threshold{0.5f}, "thrs", 128}, {ra::Threshold{7}, "thrs", 255},
        {ra::Posterize{1}, "post", 2},      {ra::Posterize{0}, "post", 2},
        {ra::Posterize{1000}, "post", 255}, {ra::Posterize{9}, "post", 9},
    };
    for (const auto& c : cases) {
        const Row b = single_block(c.a, c.key);
        ASSERT_EQ(b.size(), 4u);
        EXPECT_EQ(be16(b, 0), c.value) << c.key;
        // The value takes two of the four bytes. The other two are padding and must be zero.
        EXPECT_EQ(be16(b, 2), 0u);
    }
}

// Sizes for default-made adjustments. The "qvaj" ones follow from their layout: two leading bytes
// and five floats give 22, two floats give 10, and selective colour has one more byte and four
// floats, 3 + 16 = 19.
TEST(PsdAdjustBlocks, BlockSizes) {
    struct Case {
        records::Adjustment a;
        const char* key;
        std::size_t size;
    };
    const Case cases[] = {
        {ra::ColorBalance{}, "blnc", 20},
        {ra::Exposure{}, "expA", 14},
        {ra::Invert{}, "nvrt", 0},
        {ra::PhotoFilter{}, "phfl", 18},
        {ra::ChannelMixer{}, "mixr", 34},
        {ra::ReplaceColor{}, "qvaj", 22},
        {ra::ShadowsHighlights{}, "qvaj", 10},
        {ra::SelectiveColor{}, "qvaj", 19},
    };
    // "nvrt" has no data because the key alone says it all. A missing block would also come back
    // empty, but single_block has then already failed on the count.
    for (const auto& c : cases) EXPECT_EQ(single_block(c.a, c.key).size(), c.size) << c.key;
}

TEST(PsdAdjustBlocks, GradientMapWithoutStopsKeepsTransparencyStops) {
    const Row b = single_block(ra::GradientMap{{}, true}, "grdm");
    Row want = {0, 1, 1, 0};
    // The name is built with the writer's own string function, so this test fixes which name is
    // written, not how a string is encoded.
    psd::write_psd_unicode_string(want, "Custom");
    const Row tail = {0, 0,                                     // no colour stops
                      0, 2,                                     // two transparency stops
                      0, 0, 0,  0, 0, 0,  0, 50, 0, 255,        // 0, 50, 255
                      0, 0, 16, 0, 0, 0,  0, 50, 0, 255,        // 4096, 50, 255
                      0, 2, 16, 0, 0, 32, 0, 0,  0, 0,   0, 0,  // expansion .. random seed
                      0, 0, 0,  0, 0, 0,  8, 0,  0, 0,          // flags, roughness, model
                      0, 0, 0,  0, 0, 0,  0, 0,  0, 0,   0, 0, 0, 0, 0, 0, 0, 0};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(b, want);

    ra::GradientMap one{{{0.5f, {1.0f, 0.5f, -2.0f}}}, false};
    const Row s = single_block(one, "grdm");
    // The first colour stop starts after 4 header bytes, 18 bytes of name and the 2-byte stop
    // count, so at byte 24.
    const std::size_t at = 4 + 18 + 2;
    EXPECT_EQ(be16(s, at - 2), 1u);
    // Positions run from 0 to 4096, so 0.5 is 2048. Colours run from 0 to 65535: 1.0 is the
    // maximum, 0.5 gives 32767.5 and so 32768, and -2 is limited to 0.
    EXPECT_EQ(be32(s, at), 2048u);
    EXPECT_EQ(be32(s, at + 4), 50u);
    EXPECT_EQ(be16(s, at + 8), 0u);
    EXPECT_EQ(be16(s, at + 10), 65535u);
    EXPECT_EQ(be16(s, at + 12), 32768u);
    EXPECT_EQ(be16(s, at + 14), 0u);
    // The two blocks differ by one colour stop and the reverse flag, so the extra length is the
    // size of one stop.
    EXPECT_EQ(s.size(), b.size() + 20);
}

TEST(PsdAdjustBlocks, BlackWhiteWithoutTint) {
    const Row b = single_block(ra::BlackWhite{{40, 60, 40, 60, 20, 80}, std::nullopt}, "blwh");
    auto d = psd::read_versioned_descriptor(b);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->class_id, "null");
    EXPECT_EQ(item_keys(*d),
              (std::vector<std::string>{"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt", "useTint",
                                        "tintColor", "bwPresetKind"}));
    EXPECT_EQ(psd::descriptor_bool(d->items, "useTint"), false);
    // The tint colour is written even when the tint is off, with a default of 225, 211, 179. Only
    // "useTint" tells a reader to ignore it.
    const psd::Descriptor* tint = psd::descriptor_object(d->items, "tintColor");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->class_id, "RGBC");
    EXPECT_EQ(psd::descriptor_rgb(tint->items), (std::array<double, 3>{225, 211, 179}));
    EXPECT_EQ(std::get<std::int32_t>(d->items[8].second.v), 1);
}

TEST(PsdAdjustBlocks, ExposureBitForBit) {
    // These values are compared as bytes because float comparison cannot check them: -0.0 equals
    // 0.0, and a NaN does not equal itself. 1e-40 is below the smallest normal float and would be
    // lost if it were flushed to zero.
    const float nan_payload = std::bit_cast<float>(0x7FC01234u);
    const Row b = single_block(ra::Exposure{-0.0f, 1e-40f, nan_payload}, "expA");
    Row want = {0, 1, 0x80, 0, 0, 0};
    const std::uint32_t denormal = std::bit_cast<std::uint32_t>(1e-40f);
    // Pushes the high byte first, as the file stores it.
    for (int s = 24; s >= 0; s -= 8) want.push_back(std::uint8_t(denormal >> s));
    for (std::uint8_t x : {0x7F, 0xC0, 0x12, 0x34}) want.push_back(x);
    EXPECT_EQ(b, want);

    auto back = read_back(ra::Exposure{-0.0f, 0.25f, 2.2f});
    ASSERT_TRUE(back);
    const auto& e = std::get<ra::Exposure>(*back);
    // A plain comparison with 0 would also pass for +0.0, so the sign bit is checked on its own.
    EXPECT_TRUE(std::signbit(e.exposure) && e.exposure == 0);
    EXPECT_EQ(e.gamma, 2.2f);
}

TEST(PsdAdjustBlocks, OwnBlockLayout) {
    const Row sc = single_block(ra::SelectiveColor{12, {150, -150, 0, 20}}, "qvaj");
    // The first byte is 1 in all three kinds checked here and the second tells them apart: 1, 2 or
    // 3. Selective colour has its range byte next, so its floats start at byte 3, while those of
    // the other two start at byte 2.
    EXPECT_EQ(Row(sc.begin(), sc.begin() + 3), (Row{1, 1, 12}));
    EXPECT_EQ(be32(sc, 3), std::bit_cast<std::uint32_t>(150.0f));
    // Written as stored; the reader limits the values.
    auto back = read_back(ra::SelectiveColor{12, {150, -150, 0, 20}});
    ASSERT_TRUE(back);
    // The range 12 comes back as 8, and 150 and -150 come back as 100 and -100.
    EXPECT_EQ(std::get<ra::SelectiveColor>(*back), (ra::SelectiveColor{8, {100, -100, 0, 20}}));

    const Row rc = single_block(ra::ReplaceColor{-30, 1, 0, 0, 0}, "qvaj");
    EXPECT_EQ(Row(rc.begin(), rc.begin() + 2), (Row{1, 2}));
    EXPECT_EQ(be32(rc, 2), std::bit_cast<std::uint32_t>(-30.0f));
    const Row sh = single_block(ra::ShadowsHighlights{120, -5}, "qvaj");
    EXPECT_EQ(Row(sh.begin(), sh.begin() + 2), (Row{1, 3}));
    // The second float, after two leading bytes and one float of four: 2 + 4 = 6.
    EXPECT_EQ(be32(sh, 6), std::bit_cast<std::uint32_t>(-5.0f));
}

TEST(PsdAdjustBlocks, PhotoFilterAndChannelMixerFields) {
    const Row p = single_block(ra::PhotoFilter{{1.0f, 0.5f, -1.0f}, 0.26f, true}, "phfl");
    // The colour is scaled by 65535 with a fourth component of 0: 0.5 becomes 0x8000 and -1
    // becomes 0. The density follows as 32-bit whole percent, 26, then the luminosity flag and a
    // zero byte.
    const Row want = {0, 2, 0, 0, 0xFF, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 26, 1, 0};
    EXPECT_EQ(p, want);

    ra::ChannelMixer m;
    m.monochrome = true;
    m.rows = {{{100.4f, -20.5f, 0, 7}, {0, 100, 0, 0}, {1, 2, 3, 40000}}};
    const Row b = single_block(m, "mixr");
    EXPECT_EQ(be16(b, 2), 1u);
    // Each row of four becomes five numbers, with a 0 before the constant: 100, -21, 0, 0, 7.
    // -20.5 rounds away from zero and 40000 is limited to 32767. All three rows are written even
    // when monochrome is set.
    const std::int16_t rows[15] = {100, -21, 0, 0, 7, 0, 100, 0, 0, 0, 1, 2, 3, 0, 32767};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(s16(b, 4 + 2 * k), rows[k]) << k;
}

// ---- every kind written and read back ----

// Where the file holds the value (integers, floats, flags) the adjustment comes back equal;
// where the file quantises (levels and curves to 1/255, threshold to 1/255, gradient map
// positions to 1/4096 and colours to 1/65535, photo filter colour to 1/65535 and density to
// whole percent), it comes back within half a step.
TEST(PsdAdjustRoundTrip, EveryKindReadsBack) {
    // The 1e-6 added to each half step leaves room for float error when a value falls right
    // between two steps.
    const float q255 = 0.5f / 255 + 1e-6f, q4096 = 0.5f / 4096 + 1e-6f,
                q65535 = 0.5f / 65535 + 1e-6f;
    struct Case {
        // Takes the adjustment written and then the one read back. An ASSERT inside a check leaves
        // only that check, so the loop goes on to the next kind.
        records::Adjustment in;
        std::function<void(const records::Adjustment&, const records::Adjustment&)> check;
    };
    auto exact = [](const records::Adjustment& in, const records::Adjustment& out) {
        EXPECT_TRUE(in.variant() == out.variant())
            << common::write_json(records::adjustment_to_json(out));
    };

    ra::Levels levels;
    levels.channels = {
        {0.1f, 0.9f, 1.37f, 0.05f, 0.95f}, {0.2f, 0.7f, 0.5f, 0, 1}, {0, 1, 9.0f, 0.3f, 0.6f}};
    auto check_levels = [&](const records::Adjustment& in, const records::Adjustment& out) {
        const auto& a = std::get<ra::Levels>(in);
        const auto& b = std::get<ra::Levels>(out);
        ASSERT_EQ(b.channels.size(), 5u);  // the composite and four channels are always there
        for (std::size_t i = 0; i < 5; ++i) {
            // Channels that were not given must come back as the default channel, which is what
            // the padding records stand for.
            const records::LevelsChannel want =
                i < a.channels.size() ? a.channels[i] : records::LevelsChannel{};
            const auto& got = b.channels[i];
            EXPECT_NEAR(got.in_black, want.in_black, q255) << i;
            EXPECT_NEAR(got.in_white, want.in_white, q255) << i;
            EXPECT_NEAR(got.out_black, want.out_black, q255) << i;
            EXPECT_NEAR(got.out_white, want.out_white, q255) << i;
            // Gamma is stored in hundredths, so half a step is 0.005.
            EXPECT_NEAR(got.gamma, want.gamma, 0.005f + 1e-6f) << i;
        }
    };

    ra::Curves curves;
    // The empty third curve is not in the set, which is 1 + 2 + 8 = 11. It must still come back as
    // an empty curve, or the fourth would move into its place.
    curves.curves = {{{0, 0.02f}, {0.4f, 0.6f}, {1, 0.97f}},
                     {{0, 0}, {1, 0.8f}},
                     {},
                     {{0.1f, 0}, {0.3f, 0.5f}, {0.6f, 0.55f}, {0.9f, 1}}};
    auto check_curves = [&](const records::Adjustment& in, const records::Adjustment& out) {
        const auto& a = std::get<ra::Curves>(in).curves;
        const auto& b = std::get<ra::Curves>(out).curves;
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t c = 0; c < a.size(); ++c) {
            ASSERT_EQ(b[c].size(), a[c].size()) << c;
            for (std::size_t i = 0; i < a[c].size(); ++i) {
                EXPECT_NEAR(b[c][i].x, a[c][i].x, q255) << c << "/" << i;
                EXPECT_NEAR(b[c][i].y, a[c][i].y, q255) << c << "/" << i;
            }
        }
    };

    ra::HueSaturation hue;
    hue.hue = -25;
    hue.saturation = 40;
    hue.lightness = -10;
    // All six ranges are given, with whole numbers and edges already within 0 to 359, so nothing
    // is rounded or wrapped and an exact comparison holds. The first range runs across 0 degrees.
    hue.ranges = {{{300, 330, 10, 40}, 12, -30, 5}, {{15, 45, 75, 105}, 0, 0, 0},
                  {{75, 105, 135, 165}, 0, 0, 0},   {{135, 165, 195, 225}, 0, 20, 0},
                  {{195, 225, 255, 285}, 0, 0, 0},  {{255, 285, 315, 345}, -180, 0, 0}};
    ra::HueSaturation colorized{200, 60, 5, true, {}};

    // 0.37 * 4096 = 1515.52 is stored as 1516 and comes back as 0.37012, just within half a step.
    ra::GradientMap map{{{0, {0.1f, 0.2f, 0.3f}}, {0.37f, {1, 0.5f, 0}}, {1, {0.9f, 0.9f, 0.9f}}},
                        true};
    auto check_map = [&](const records::Adjustment& in, const records::Adjustment& out) {
        const auto& a = std::get<ra::GradientMap>(in);
        const auto& b = std::get<ra::GradientMap>(out);
        EXPECT_EQ(b.reverse, a.reverse);
        ASSERT_EQ(b.stops.size(), a.stops.size());
        for (std::size_t i = 0; i < a.stops.size(); ++i) {
            EXPECT_NEAR(b.stops[i].position, a.stops[i].position, q4096) << i;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(b.stops[i].color[k], a.stops[i].color[k], q65535) << i;
        }
    };

    ra::PhotoFilter photo{{0.9f, 0.55f, 0.1f}, 0.43f, true};
    auto check_photo = [&](const records::Adjustment& in, const records::Adjustment& out) {
        const auto& a = std::get<ra::PhotoFilter>(in);
        const auto& b = std::get<ra::PhotoFilter>(out);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.color[k], a.color[k], q65535) << k;
        EXPECT_NEAR(b.density, a.density, 0.005f + 1e-6f);
        EXPECT_EQ(b.preserve_luminosity, a.preserve_luminosity);
    };

    auto check_threshold = [&](const records::Adjustment& in, const records::Adjustment& out) {
        // 0.3 * 255 is 76.5, midway between two steps, so this case uses the full tolerance.
        EXPECT_NEAR(std::get<ra::Threshold>(out).level, std::get<ra::Threshold>(in).level, q255);
    };

    ra::ChannelMixer mixer;
    mixer.monochrome = true;
    // Whole numbers in the 16-bit range, so the mixer can be compared exactly, unlike the
    // fractions in the field test.
    mixer.rows = {{{80, 20, 0, -5}, {10, 90, 0, 0}, {0, -30, 130, 12}}};

    const std::vector<Case> cases = {
        {levels, check_levels},
        {curves, check_curves},
        {ra::BrightnessContrast{37, -64, false}, exact},
        {ra::BrightnessContrast{-150, 100, true}, exact},
        {hue, exact},
        {colorized, exact},
        {ra::Vibrance{33, -12}, exact},
        {ra::ColorBalance{{10, -20, 30}, {-100, 0, 5}, {1, 2, -3}, true}, exact},
        {ra::BlackWhite{{40, 65, -20, 120, 0, 300}, records::Triple{0.8f, 0.6f, 0.3f}}, exact},
        {ra::Exposure{1.25f, -0.0625f, 0.8f}, exact},
        {ra::Invert{}, exact},
        {ra::Threshold{0.3f}, check_threshold},
        {ra::Posterize{7}, exact},
        {map, check_map},
        {photo, check_photo},
        {mixer, exact},
        {ra::SelectiveColor{6, {12.5f, -40.25f, 0, 99.5f}}, exact},
        {ra::ReplaceColor{123.5f, 40, -90, 20, -35.5f}, exact},
        {ra::ShadowsHighlights{35.5f, 12}, exact},
    };
    // Collects the variant index of each input. Brightness-contrast and hue-saturation have two
    // cases but count once.
    std::set<std::size_t> kinds;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(records::adjustment_kind_name(records::kind_of(c.in))));
        kinds.insert(c.in.index());
        auto out = read_back(c.in);
        ASSERT_TRUE(out);
        // The kind must match before the check runs, because the checks call std::get, which
        // throws on another kind.
        ASSERT_EQ(out->index(), c.in.index());
        c.check(c.in, *out);
    }
    // A kind added to the variant and its count fails here until it has a case in the list above.
    EXPECT_EQ(kinds.size(), std::size_t(records::adjustment_kind_count));
}

// ---- fills ----

const psd::PsdColour sample_colours[] = {
    {psd::PsdColour::Space::rgb, {0.1, 0.55, 1.0, 0}},
    {psd::PsdColour::Space::cmyk, {0.2, 0.0, 0.73, 0.05}},
    {psd::PsdColour::Space::gray, {0.35, 0, 0, 0}},
    {psd::PsdColour::Space::lab, {62.5, -40.25, 17.0, 0}},
};

// All four components are compared, even for spaces that use fewer, so the unused ones must come
// back as 0. The tolerance covers the change of units, such as fractions to percent, not any loss
// in the file.
void expect_colour(const psd::PsdColour& got, const psd::PsdColour& want) {
    EXPECT_EQ(got.space, want.space);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.c[k], want.c[k], 1e-12) << k;
}

TEST(PsdFillWrite, SolidFillReadsBackInEverySpace) {
    for (const auto& colour : sample_colours) {
        SCOPED_TRACE(int(colour.space));
        const Row bytes = psd::write_versioned_descriptor(psd::solid_fill_descriptor(colour));
        auto back = psd::read_solid_fill(bytes);
        ASSERT_TRUE(back);
        expect_colour(*back, colour);
    }
    const psd::Descriptor d = psd::solid_fill_descriptor(sample_colours[1]);
    EXPECT_EQ(d.class_id, "null");
    ASSERT_EQ(item_keys(d), std::vector<std::string>{"Clr "});
    const psd::Descriptor* clr = d.items[0].second.object();
    EXPECT_EQ(clr->class_id, "CMYC");
    // Yellow is "Ylw " in a colour but "Yllw" in the black and white block, so the two keys cannot
    // be shared.
    EXPECT_EQ(item_keys(*clr), (std::vector<std::string>{"Cyn ", "Mgnt", "Ylw ", "Blck"}));
    // Ink is stored in percent: 0.73 becomes 73.
    EXPECT_DOUBLE_EQ(*psd::descriptor_number(clr->items, "Ylw "), 73);
}

TEST(PsdFillWrite, GradientFillReadsBackInEverySpace) {
    // Five gradient kinds share four sample colours, so kind 4 starts again at the first. The
    // middle stop takes the next colour, so each gradient mixes two colour spaces and each stop
    // must carry its own.
    for (std::uint8_t kind = 0; kind < 5; ++kind) {
        const auto& colour = sample_colours[kind % 4];
        SCOPED_TRACE(int(kind));
        psd::PsdGradient g;
        g.stops = {{0.0, colour}, {0.3, sample_colours[(kind + 1) % 4]}, {1.0, colour}};
        g.opacity = {{0.25, 0.5}, {0.8, 1.0}};
        g.angle = -30.5;
        g.scale = 150;
        g.reverse = kind % 2 == 1;
        g.kind = kind;
        const Row bytes = psd::write_versioned_descriptor(psd::gradient_fill_descriptor(g));
        auto back = psd::read_gradient_fill(bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->stops.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            // Positions are stored as whole steps of 4096: 0.3 is 1228.8, is written as 1229 and
            // comes back as about 0.30005.
            EXPECT_NEAR(back->stops[i].position, g.stops[i].position, 0.5 / 4096);
            expect_colour(back->stops[i].colour, g.stops[i].colour);
        }
        // The opacity stops are optional in what is read, so their presence is asserted before
        // they are used.
        ASSERT_TRUE(back->opacity);
        ASSERT_EQ(back->opacity->size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR((*back->opacity)[i].position, g.opacity[i].position, 0.5 / 4096);
            EXPECT_NEAR((*back->opacity)[i].opacity, g.opacity[i].opacity, 1e-12);
        }
        EXPECT_EQ(back->angle, g.angle);
        EXPECT_EQ(back->scale, g.scale);
        EXPECT_EQ(back->reverse, g.reverse);
        EXPECT_EQ(back->kind, g.kind);
    }
}

TEST(PsdFillWrite, GradientItemsAndDefaultOpacityStops) {
    psd::PsdGradient g;
    // Positions outside 0 to 1 are limited, and the stops stay in the order given rather than
    // being sorted: 0.5, 1.2 and -1 give 2048, 4096 and 0. No opacity stops are set, which tests
    // the default ones.
    g.stops = {{0.5, sample_colours[0]}, {1.2, sample_colours[0]}, {-1, sample_colours[0]}};
    const psd::Descriptor d = psd::gradient_fill_descriptor(g);
    EXPECT_EQ(d.class_id, "null");
    EXPECT_EQ(item_keys(d), (std::vector<std::string>{"Angl", "Type", "Rvrs", "Scl ", "Grad"}));
    // The unit is part of the value: the angle is in degrees and the scale, further down, in
    // percent.
    EXPECT_EQ(std::get<psd::UnitFloat>(d.items[0].second.v).unit, psd::key_of("#Ang"));
    EXPECT_EQ(std::get<psd::EnumValue>(d.items[1].second.v).type, "GrdT");
    EXPECT_EQ(std::get<psd::EnumValue>(d.items[1].second.v).value, "Lnr ");
    EXPECT_EQ(std::get<psd::UnitFloat>(d.items[3].second.v).unit, psd::key_of("#Prc"));
    const psd::Descriptor* grad = d.items[4].second.object();
    EXPECT_EQ(grad->class_id, "Grdn");
    EXPECT_EQ(item_keys(*grad), (std::vector<std::string>{"Nm  ", "GrdF", "Intr", "Clrs", "Trns"}));
    EXPECT_EQ(psd::descriptor_text(grad->items, "Nm  "), "Custom");
    EXPECT_EQ(psd::descriptor_enum(grad->items, "GrdF")->value, "CstS");

    const auto& clrs = *psd::descriptor_list(grad->items, "Clrs");
    const std::int32_t locations[3] = {2048, 4096, 0};
    for (int i = 0; i < 3; ++i) {
        const psd::Descriptor* stop = clrs[i].object();
        EXPECT_EQ(stop->class_id, "Clrt");
        EXPECT_EQ(item_keys(*stop), (std::vector<std::string>{"Clr ", "Type", "Lctn", "Mdpn"}));
        EXPECT_EQ(std::get<std::int32_t>(stop->items[2].second.v), locations[i]);
        EXPECT_EQ(std::get<std::int32_t>(stop->items[3].second.v), 50);
    }
    const auto& trns = *psd::descriptor_list(grad->items, "Trns");
    // A gradient without opacity stops gets two, at both ends and fully opaque, rather than an
    // empty list.
    ASSERT_EQ(trns.size(), 2u);
    const std::int32_t ends[2] = {0, 4096};
    for (int i = 0; i < 2; ++i) {
        const psd::Descriptor* stop = trns[i].object();
        EXPECT_EQ(stop->class_id, "TrnS");
        EXPECT_EQ(item_keys(*stop), (std::vector<std::string>{"Opct", "Lctn", "Mdpn"}));
        EXPECT_EQ(std::get<psd::UnitFloat>(stop->items[0].second.v).value, 100);
        EXPECT_EQ(std::get<std::int32_t>(stop->items[1].second.v), ends[i]);
    }
}

// A document colour written as a fill and read by the import into the same mode comes back.
TEST(PsdFillWrite, DocumentColoursSurviveTheImport) {
    struct Case {
        raster::ColourMode mode;
        std::vector<float> samples;
    };
    const Case cases[] = {
        {raster::ColourMode::rgb, {0.2f, 0.6f, 0.95f}},
        {raster::ColourMode::cmyk, {0.9f, 0.1f, 0.0f, 1.0f}},
        {raster::ColourMode::gray, {0.25f}},
        {raster::ColourMode::lab, {0.5f, 0.3f, 0.8f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const psd::PsdColour colour = psd::psd_colour_from_mode(c.mode, c.samples);
        psd::PsdGradient g;
        g.stops = {{0.25, colour}};
        // With the 400 x 200 canvas used below, 12.5 percent of the width is 50 pixels and -50
        // percent of the height is -100.
        g.offset_x = 12.5;  // percent of the canvas
        g.offset_y = -50;
        const std::vector<psd::PsdWriteBlock> written = {
            {{'S', 'o', 'C', 'o'},
             psd::write_versioned_descriptor(psd::solid_fill_descriptor(colour))},
            {{'G', 'd', 'F', 'l'},
             psd::write_versioned_descriptor(psd::gradient_fill_descriptor(g))}};
        const auto blocks = as_read_blocks(written);

        // Both blocks are passed and the solid fill is the one expected back. The gradient is then
        // read from a list that holds its block alone.
        auto solid = psd::read_fill(blocks, c.mode, 400, 200);
        ASSERT_TRUE(solid);
        const auto& got = std::get<raster::SolidFill>(*solid).color;
        ASSERT_EQ(got.size(), c.samples.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.samples[k], 1e-6f) << k;

        auto grad = psd::read_fill({blocks[1]}, c.mode, 400, 200);
        ASSERT_TRUE(grad);
        const auto& gr = std::get<raster::Gradient>(*grad);
        ASSERT_EQ(gr.stops.size(), 1u);
        // 0.25 * 4096 is exactly 1024, so this position comes back without any rounding and can be
        // compared for equality.
        EXPECT_EQ(gr.stops[0].position, 0.25f);
        for (std::size_t k = 0; k < c.samples.size(); ++k)
            EXPECT_NEAR(gr.stops[0].color[k], c.samples[k], 1e-6f) << k;
        // The gradient was written with no opacity stops, so these two are the defaults the writer
        // adds.
        ASSERT_EQ(gr.opacity.size(), 2u);
        EXPECT_EQ(gr.opacity[1].position, 1.0f);
        EXPECT_EQ(gr.opacity[1].opacity, 1.0f);
        // Pixels from the canvas centre in the document.
        EXPECT_FLOAT_EQ(gr.offset_x, 50);
        EXPECT_FLOAT_EQ(gr.offset_y, -100);
    }

    // Components a colour lacks count as a stored 0: full ink, a and b at -128.
    const auto cmyk = psd::psd_colour_from_mode(raster::ColourMode::cmyk, {});
    // An ink sample of 0 means full ink, the reverse of the 0 to 1 ink amount in PsdColour, so an
    // empty list gives 1 in all four.
    EXPECT_EQ(cmyk.c, (std::array<double, 4>{1, 1, 1, 1}));
    const float l_only[] = {1.0f};
    const auto lab = psd::psd_colour_from_mode(raster::ColourMode::lab, l_only);
    // Lightness 1.0 becomes 100. The fourth component is not used by Lab and stays 0 instead of
    // getting a fill value.
    EXPECT_EQ(lab.c, (std::array<double, 4>{100, -128, -128, 0}));
}

}  // namespace
}  // namespace adjust_fill_test
