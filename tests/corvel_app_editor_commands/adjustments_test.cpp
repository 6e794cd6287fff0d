/*
 * Checks the settings each adjustment menu entry starts with and the name it shows. A menu choice
 * is a position in the list, not an adjustment kind: two choices can share a kind and differ only
 * in their values. The tests go from choice to default settings, then open the variant to read the
 * fields of that kind. The gradient map's colours are also compared with values worked out by
 * hand. The UI language is shared state, so the test that switches it sets it back.
 */
#include "corvel_app/editor/adjustments.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"

namespace corvel_app::editor {
namespace adjustments_test {
namespace {

namespace adj = records::adjust;
using records::AdjustmentKind;

TEST(AdjustmentMenu, EveryEntryStartsNeutralInItsKind) {
    // Indexed by menu choice, so the order matters. Choices 5 and 17 are both hue_saturation.
    const AdjustmentKind kinds[adjustment_choice_count] = {
        AdjustmentKind::brightness_contrast,
        AdjustmentKind::levels,
        AdjustmentKind::curves,
        AdjustmentKind::exposure,
        AdjustmentKind::vibrance,
        AdjustmentKind::hue_saturation,
        AdjustmentKind::color_balance,
        AdjustmentKind::black_white,
        AdjustmentKind::photo_filter,
        AdjustmentKind::channel_mixer,
        AdjustmentKind::invert,
        AdjustmentKind::posterize,
        AdjustmentKind::threshold,
        AdjustmentKind::gradient_map,
        AdjustmentKind::selective_color,
        AdjustmentKind::shadows_highlights,
        AdjustmentKind::replace_color,
        AdjustmentKind::hue_saturation,
    };
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c)
        EXPECT_EQ(records::kind_of(adjustment_default_for_kind(c)), kinds[c]) << int(c);
    // A choice past the end falls back to the first entry.
    EXPECT_EQ(adjustment_default_for_kind(200), adjustment_default_for_kind(0));

    // "Hue and saturation" and "Remove colour" differ in saturation alone.
    auto hs = std::get<adj::HueSaturation>(adjustment_default_for_kind(5).variant());
    // std::get throws if the variant holds another type, so this also checks the kind.
    auto remove = std::get<adj::HueSaturation>(adjustment_default_for_kind(17).variant());
    EXPECT_EQ(hs.saturation, 0.0f);
    EXPECT_EQ(remove.saturation, -100.0f);
    remove.saturation = 0;
    EXPECT_EQ(hs, remove);

    EXPECT_TRUE(
        std::get<adj::ColorBalance>(adjustment_default_for_kind(6).variant()).preserve_luminosity);
    EXPECT_EQ(std::get<adj::ShadowsHighlights>(adjustment_default_for_kind(15).variant()).shadows,
              35.0f);
    const auto curves = std::get<adj::Curves>(adjustment_default_for_kind(2).variant());
    ASSERT_EQ(curves.curves.size(), 1u);
    EXPECT_EQ(curves.curves[0].size(), 2u);
}

TEST(AdjustmentMenu, ColourByBrightnessStartsFromItsFourSettings) {
    // Dark: hue 230 at 60 % gives sector 3 with chroma 0.6 and X 0.1, lifted by 0.4, a quarter of
    // that, times 0.6. Light: hue 40 at 50 %, sector 0, X 1/3, lifted by 0.5.
    const auto g = std::get<adj::GradientMap>(adjustment_default_for_kind(13).variant());
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0].position, 0.0f);
    EXPECT_EQ(g.stops[1].position, 1.0f);
    // Dark runs (0, 0.1, 0.6), lifted to (0.4, 0.5, 1), quartered to (0.1, 0.125, 0.25), then
    // times 0.6. Light runs (0.5, 1/3, 0), lifted to (1, 0.833, 0.5).
    const records::Triple dark{0.06f, 0.075f, 0.15f}, light{1.0f, 0.5f + 1.0f / 3.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g.stops[0].color[i], dark[i], 1e-6) << i;
        EXPECT_NEAR(g.stops[1].color[i], light[i], 1e-6) << i;
    }
    EXPECT_FALSE(g.reverse);
    // Hues wrap and strengths beyond 100 % keep the colour's chroma at full.
    const auto wrapped = gradient_map_from_settings({230.0f - 720.0f, 60, 400, 150}, true);
    // 230 - 720 is -490, two full turns below 230, so blue must match the dark stop above.
    EXPECT_NEAR(wrapped.stops[0].color[2], 0.15f, 1e-5);
    EXPECT_TRUE(wrapped.reverse);
}

TEST(AdjustmentMenu, NamesFollowTheLanguage) {
    EXPECT_EQ(adjustment_display_name(13), "Colour by brightness");
    // The name goes by choice, not kind: 17 has its own although it shares its kind with 5.
    EXPECT_EQ(adjustment_display_name(17), "Remove colour");
    l10n::set_ui_language(1);
    EXPECT_EQ(adjustment_display_name(1), "Tonwerte");
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace adjustments_test
}  // namespace corvel_app::editor
