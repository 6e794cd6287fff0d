// The byte road of the adjustments: tables made once per setting give every byte the float road
// gives, and the kinds that mix channels get no table.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "raster/adjust_u8.h"

namespace adjust_u8_test {

using namespace raster;
using records::Adjustment;
namespace adjust = records::adjust;

namespace {

// One setting to compare on both roads. The name is only a trace label for failures; the refusal
// test below leaves it empty and pairs the label with the case instead.
struct Case {
    const char* name;
    ColourMode mode;
    Adjustment adjustment;
};

// Each entry must satisfy keeps_channels_apart in its mode, since the test asserts that before it
// asks for tables. Threshold, vibrance, hue-saturation and the channel mixer qualify only in gray
// here: with a single colour channel there is nothing to mix, while the same kinds in rgb are in
// the refused list below.
std::vector<Case> channel_wise_cases() {
    using records::LevelsChannel;
    // The values run input black, input white, gamma, output black, output white. `steep` has an
    // input range of zero width (0.3 to 0.3), where dividing by the width would be dividing by
    // zero, and its output runs from 1 down to 0.
    const LevelsChannel crushed{0.1f, 0.8f, 1.4f, 0.05f, 0.95f}, steep{0.3f, 0.3f, 0.5f, 1, 0};
    const LevelsChannel red{0.02f, 0.9f, 0.7f, 0, 1}, blue{0, 0.6f, 2.5f, 0.2f, 1};
    const std::vector<records::CurvePoint> s_curve{{0, 0}, {0.25f, 0.15f}, {0.75f, 0.9f}, {1, 1}};
    // Falls from 0.2 to 0.1 before rising to 0.8, so the tables are also tried on a curve that is
    // not monotonic and does not start at 0.
    const std::vector<records::CurvePoint> dip{{0, 0.2f}, {0.5f, 0.1f}, {1, 0.8f}};
    const ColourMode rgb = ColourMode::rgb, gray = ColourMode::gray, cmyk = ColourMode::cmyk,
                     lab = ColourMode::lab;
    // In levels and curves, slot 0 applies to all channels and slot k to colour channel k - 1; an
    // empty slot keeps its defaults. So {s_curve, {}, dip} in rgb is master plus green, and cmyk
    // takes up to five slots.
    return {
        {"levels master", rgb, adjust::Levels{{crushed}}},
        {"levels per channel", rgb, adjust::Levels{{crushed, red, {}, blue}}},
        {"levels in equal to white, out reversed", rgb, adjust::Levels{{steep}}},
        {"curves master and green", rgb, adjust::Curves{{s_curve, {}, dip}}},
        {"invert", rgb, adjust::Invert{}},
        {"posterize 2", rgb, adjust::Posterize{2}},
        {"posterize 7", rgb, adjust::Posterize{7}},
        {"posterize 255", rgb, adjust::Posterize{255}},
        {"brightness-contrast", rgb, adjust::BrightnessContrast{35, -20, false}},
        {"brightness-contrast full", rgb, adjust::BrightnessContrast{150, 100, false}},
        {"brightness-contrast legacy", rgb, adjust::BrightnessContrast{-60, 70, true}},
        {"exposure", rgb, adjust::Exposure{1.5f, 0.02f, 0.8f}},
        {"exposure down", rgb, adjust::Exposure{-2.5f, -0.04f, 1.9f}},
        {"photo filter", rgb, adjust::PhotoFilter{{1, 0.55f, 0.2f}, 0.6f, false}},
        {"gray levels", gray, adjust::Levels{{crushed, red}}},
        {"gray threshold", gray, adjust::Threshold{0.43f}},
        {"gray vibrance", gray, adjust::Vibrance{40, -30}},
        {"gray hue-saturation", gray, adjust::HueSaturation{30, 20, -40, false, {}}},
        {"gray channel mixer", gray, adjust::ChannelMixer{{{{40, 40, 20, 5}}}, false}},
        {"cmyk levels", cmyk, adjust::Levels{{crushed, {}, red, {}, blue}}},
        {"cmyk brightness-contrast", cmyk, adjust::BrightnessContrast{20, 40, false}},
        {"lab curves", lab, adjust::Curves{{s_curve, dip}}},
        {"lab levels", lab, adjust::Levels{{crushed, {}, blue}}},
    };
}

// Every byte in each channel, with other bytes in the other channels: the table's float is the
// float road's bit for bit, and its byte is that float stored, whatever the other channels hold.
TEST(ByteTables, EveryByteOfEveryChannelIsTheFloatRoads) {
    for (const Case& c : channel_wise_cases()) {
        SCOPED_TRACE(c.name);
        const unsigned n = colour_channels(c.mode);
        const CompiledAdjustment compiled = compile_adjustment(c.adjustment, c.mode);
        // A failed ASSERT leaves the whole test, so later cases do not run; the one on `t` below
        // also guards the dereferences that follow it.
        ASSERT_TRUE(keeps_channels_apart(c.adjustment, c.mode));
        const std::optional<ByteTables> t = byte_tables(compiled, c.mode, n);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->channels, n);
        // Three different backgrounds for the channels not under test: a table indexed by one byte
        // can only be right if the result stays the same for all of them.
        for (unsigned others : {0u, 77u, 255u})
            for (unsigned ch = 0; ch < n; ++ch)
                for (unsigned b = 0; b < 256; ++b) {
                    // Room for four inks and one value more. The other slots get bytes 53 apart,
                    // so they differ from each other: with others = 255, slot 1 holds (255 + 53) %
                    // 256 = 52.
                    float px[5];
                    for (unsigned k = 0; k < 5; ++k)
                        px[k] = u8_to_float(std::uint8_t(k == ch ? b : (others + 53 * k) % 256));
                    // Works in place, so px has to be filled afresh for each byte.
                    apply_compiled_adjustment(px, n, compiled, c.mode);
                    // Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as
                    // different, and a NaN matches only the same NaN.
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(t->value[ch][b]),
                              std::bit_cast<std::uint32_t>(px[ch]))
                        << "channel " << ch << " byte " << b << " others " << others;
                    ASSERT_EQ(t->byte[ch][b], float_to_u8(px[ch]));
                }
        // The channels it leaves (alpha) come back as they were.
        for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(t->byte[n][b], b);
    }
}

// The refusal depends on mode and settings, not on the kind alone: brightness-contrast is refused
// in lab but taken in rgb and cmyk, and the photo filter is refused only when it keeps luminosity.
// Shadows-highlights is refused even in gray, where there is just one channel.
TEST(ByteTables, KindsThatMixChannelsGetNone) {
    const std::pair<const char*, Case> refused[] = {
        {"hue-saturation", {"", ColourMode::rgb, adjust::HueSaturation{30, 20, 0, false, {}}}},
        {"vibrance", {"", ColourMode::rgb, adjust::Vibrance{40, 10}}},
        {"colour balance", {"", ColourMode::rgb, adjust::ColorBalance{}}},
        {"black and white", {"", ColourMode::rgb, adjust::BlackWhite{}}},
        {"threshold", {"", ColourMode::rgb, adjust::Threshold{0.5f}}},
        {"gradient map", {"", ColourMode::rgb, adjust::GradientMap{}}},
        {"photo filter keeping luminosity",
         {"", ColourMode::rgb, adjust::PhotoFilter{{1, 0.5f, 0.2f}, 0.5f, true}}},
        {"channel mixer", {"", ColourMode::rgb, adjust::ChannelMixer{}}},
        {"selective colour", {"", ColourMode::rgb, adjust::SelectiveColor{}}},
        {"replace colour", {"", ColourMode::rgb, adjust::ReplaceColor{}}},
        {"shadows-highlights", {"", ColourMode::rgb, adjust::ShadowsHighlights{50, 20}}},
        {"shadows-highlights on gray", {"", ColourMode::gray, adjust::ShadowsHighlights{50, 20}}},
        {"brightness-contrast in lab", {"", ColourMode::lab, adjust::BrightnessContrast{20, 10}}},
    };
    for (const auto& [name, c] : refused) {
        SCOPED_TRACE(name);
        // EXPECT lets the remaining rows run after a failure, so one run shows every kind that is
        // wrongly accepted.
        EXPECT_FALSE(keeps_channels_apart(c.adjustment, c.mode));
        const CompiledAdjustment compiled = compile_adjustment(c.adjustment, c.mode);
        // The builder must refuse by itself, even when its caller has not asked
        // keeps_channels_apart first.
        EXPECT_FALSE(byte_tables(compiled, c.mode, colour_channels(c.mode)));
    }
}

}  // namespace
}  // namespace adjust_u8_test
