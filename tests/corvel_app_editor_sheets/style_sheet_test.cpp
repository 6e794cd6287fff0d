// The layer style sheet: the effect switches and setters, the preview, and Apply as layers of
// their own.
#include "corvel_app/editor/sheets/style_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace style_sheet_test {
namespace {

using ops::StyleEffect;

TEST(StyleSettings, SwitchingOnSetsTheStartingValuesAndSettersNeedTheEffectOn) {
    ops::StyleEffects e;
    // An effect that is off has no values to change, and setting one must not switch it on.
    ops::set_style_value(e, StyleEffect::outer_glow, 1, 40);  // glow size while off
    EXPECT_FALSE(e.outer_glow);
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    ASSERT_TRUE(e.drop_shadow);
    // Pairs of a value's index and what its slider shows: opacity in percent, angle in degrees,
    // then distance and softness in pixels.
    const std::pair<std::size_t, float> shown[] = {{0, 55}, {1, 120}, {2, 12}, {3, 16}};
    for (auto [i, v] : shown)
        EXPECT_FLOAT_EQ(*ops::style_value(e, StyleEffect::drop_shadow, i), v) << i;
    // Opacity is set in percent and stored as a fraction, so 30 becomes 0.3.
    ops::set_style_value(e, StyleEffect::drop_shadow, 0, 30);
    EXPECT_FLOAT_EQ(e.drop_shadow->opacity, 0.3f);
    ops::toggle_style_effect(e, StyleEffect::outline);
    // The width is moved off its starting 6 first, so that the 6 read after switching off and on
    // can only be the starting value set anew.
    ops::set_style_value(e, StyleEffect::outline, 0, 3);
    ops::toggle_style_effect(e, StyleEffect::outline);
    ops::toggle_style_effect(e, StyleEffect::outline);
    EXPECT_FLOAT_EQ(e.outline->width, 6) << "off and on again forgets the width";
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    EXPECT_FLOAT_EQ(e.drop_shadow->opacity, 0.55f);
    EXPECT_FLOAT_EQ(e.drop_shadow->size, 16);
    // The shadow has four values, 0 to 3; a higher index leaves them all as they were.
    ops::set_style_value(e, StyleEffect::drop_shadow, 9, 1);  // past the values: nothing
    EXPECT_FLOAT_EQ(e.drop_shadow->size, 16);
}

// A picture with a small opaque square on a see-through layer, the square's layer active.
Editor::Tab& square_picture(SheetRig& r) {
    // The square takes pixels 8 to 15 of 32, which leaves see-through room on every side for a
    // shadow to show in.
    raster::Document d = ops_test::document(32, 32);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {8, 8, 16, 16}, {1, 0, 0, 1}));
    r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    // The style sheet works on the active layer, so the square's layer has to be active before the
    // sheet is opened.
    r.editor->current_tab()->active_layer = r.layer;
    return *r.editor->current_tab();
}

TEST(StyleSheet, PreviewsTheShadowAndApplyAddsItsLayerOnce) {
    SheetRig r;
    Editor::Tab& tab = square_picture(r);
    r.editor->sheets_host().open_style_sheet();
    auto* s = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->effects().drop_shadow) << "on at opening";
    // The preview is worked out in the background and is not there until the waiting jobs have
    // run.
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document());
    // The added layer is in the preview's document only; the tab's own document keeps its single
    // layer until Apply.
    EXPECT_EQ(r.editor->preview_part().document()->layers.size(), 2u);
    EXPECT_EQ(tab.document().layers.size(), 1u);
    // The step and the new layer are there as soon as this returns, since the preview had already
    // been settled.
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Layer style");
    ASSERT_EQ(tab.document().layers.size(), 2u);
    // The shadow stands before the square's layer in the list and takes that layer's name in
    // brackets.
    EXPECT_EQ(tab.document().layers.front().name, "Drop shadow (Layer)");
}

TEST(StyleSheet, AllEffectsOffIsRefusedOnceAndEscapeLeavesNothing) {
    SheetRig r;
    Editor::Tab& tab = square_picture(r);
    r.editor->sheets_host().open_style_sheet();
    // The shadow is the one effect on at opening, so this leaves none on and there is nothing to
    // preview.
    r.open_sheet<StyleSheet>()->toggle(StyleEffect::drop_shadow);
    r.settle();
    EXPECT_FALSE(r.editor->preview_part().document());
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    // The whole list is compared, so a second notice for the same refusal would fail here. The
    // refusal adds no step either.
    EXPECT_EQ(r.notices, std::vector<std::string>{"There is nothing to change here."});
    EXPECT_EQ(tab.steps.size(), 1u);
    // A newly opened sheet starts with the shadow on again, whatever the last one was left at, so
    // a preview appears.
    r.editor->sheets_host().open_style_sheet();
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document());
    r.editor->sheets_host().close_sheet();
    // Run after closing to show that no late job brings the preview back.
    r.settle();
    EXPECT_FALSE(r.editor->preview_part().document());
    EXPECT_EQ(tab.steps.size(), 1u);
}

TEST(StyleSheet, EachSectionHasItsColoursLabelsAndResetValues) {
    using E = StyleEffect;
    EXPECT_EQ(std::vector<E>(style_section_order().begin(), style_section_order().end()),
              (std::vector<E>{E::drop_shadow, E::inner_shadow, E::outer_glow, E::outline,
                              E::raised_edge, E::colour_over, E::gradient_over}));
    // Labels, resets and ranges are listed by value index, the order used by the style values,
    // which need not be the order of the sliders on the sheet.
    struct Case {
        E which;
        std::vector<std::string> colours;
        std::vector<std::string> labels;
        std::vector<float> resets;
        std::vector<std::pair<float, float>> ranges;
    };
    // Sizes and widths start at 1 where 0 would leave nothing to draw, while opacities, depths and
    // distances may be 0. The raised edge has no colour of its own and the gradient has two.
    const Case cases[] = {
        {E::drop_shadow,
         {"fx-shadow-colour"},
         {"Opacity", "Angle", "Distance", "Softness"},
         {55, 120, 12, 16},
         {{0, 100}, {-180, 180}, {0, 300}, {0, 250}}},
        {E::inner_shadow,
         {"fx-inner-colour"},
         {"Opacity", "Angle", "Distance", "Softness"},
         {50, 120, 6, 10},
         {{0, 100}, {-180, 180}, {0, 100}, {0, 100}}},
        {E::outer_glow, {"fx-glow-colour"}, {"Opacity", "Size"}, {80, 20}, {{0, 100}, {1, 250}}},
        {E::outline, {"fx-outline-colour"}, {"Width"}, {6}, {{1, 100}}},
        {E::raised_edge,
         {},
         {"Size", "Depth", "Angle"},
         {10, 60, 120},
         {{1, 100}, {0, 100}, {-180, 180}}},
        {E::colour_over, {"fx-colour-colour"}, {"Opacity"}, {100}, {{0, 100}}},
        {E::gradient_over,
         {"fx-gradient-a", "fx-gradient-b"},
         {"Angle", "Opacity"},
         {90, 100},
         {{-180, 180}, {0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(style_effect_id(c.which));
        std::vector<std::string> colours;
        for (const StyleColourControl& cc : style_colour_controls(c.which))
            colours.emplace_back(cc.id);
        EXPECT_EQ(colours, c.colours);
        std::vector<std::string> labels;
        std::vector<float> resets;
        std::vector<std::pair<float, float>> ranges;
        // The loop runs over the values the effect really has, so one added or removed makes the
        // lists differ in length from those expected.
        for (std::size_t i = 0; i < ops::style_values(c.which).size(); ++i) {
            labels.emplace_back(style_value_label(c.which, i));
            resets.push_back(style_reset_value(c.which, i));
            const StyleRange range = style_slider_range(c.which, i);
            ranges.emplace_back(range.minimum, range.maximum);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(ranges, c.ranges);
        std::vector<std::size_t> order(style_slider_order(c.which).begin(),
                                       style_slider_order(c.which).end());
        // Sorting brings equal indices together, so a value given two sliders shows up as
        // neighbours that match.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order.size(), labels.size()) << "every value has one slider";
        EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end());
    }
    // The inner shadow's sliders stand angle first.
    std::vector<std::string> inner;
    // The order gives value indices: the first slider is value 1, the angle, and the second is
    // value 0, the opacity.
    for (const std::size_t i : style_slider_order(E::inner_shadow))
        inner.emplace_back(style_value_label(E::inner_shadow, i));
    EXPECT_EQ(inner, (std::vector<std::string>{"Angle", "Opacity", "Distance", "Softness"}));
}

// A value from past a slider's end (a typed one) is kept to the slider's range: a shadow may
// lie 300 px away and turn to -180°, a glow is never thinner than 1 px.
TEST(StyleSheet, ValuesKeepToTheirSlidersRanges) {
    SheetRig r;
    square_picture(r);
    r.editor->sheets_host().open_style_sheet();
    auto* s = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(s);
    // The glow is off at opening and would ignore its value; switching it on lets the glow row
    // below take effect.
    s->toggle(StyleEffect::outer_glow);
    struct Case {
        StyleEffect which;
        std::size_t index;
        double typed;
        float kept;
    };
    // Pairs of rows try an end of a range and then a number beyond it: 300 is kept, 5000 comes
    // back to 300, -180 is kept and -400 comes back to -180.
    const Case cases[] = {
        {StyleEffect::drop_shadow, 2, 300, 300},   {StyleEffect::drop_shadow, 2, 5000, 300},
        {StyleEffect::drop_shadow, 1, -180, -180}, {StyleEffect::drop_shadow, 1, -400, -180},
        {StyleEffect::drop_shadow, 3, 250, 250},   {StyleEffect::outer_glow, 1, 0, 1},
        {StyleEffect::drop_shadow, 0, 140, 100},
    };
    for (const Case& c : cases) {
        s->set_value(c.which, c.index, c.typed);
        // The -1 stands in when the effect is off. No row expects it, so a missing effect fails
        // instead of passing for a value.
        EXPECT_FLOAT_EQ(ops::style_value(s->effects(), c.which, c.index).value_or(-1), c.kept)
            << style_effect_id(c.which) << " #" << c.index << " typed " << c.typed;
    }
    r.editor->sheets_host().close_sheet();
    r.settle();
}

TEST(StyleSheet, AChosenColourIsPreviewedAndAppliedInOneStep) {
    SheetRig r;
    Editor::Tab& tab = square_picture(r);
    r.editor->sheets_host().open_style_sheet();
    auto* s = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(s);
    // Finishes the opening preview, so that the working state seen further down comes from the
    // colour chosen there.
    r.settle();
    EXPECT_EQ(s->colour(StyleEffect::drop_shadow), (ui::Rgb{0, 0, 0}));
    EXPECT_EQ(s->colour(StyleEffect::outer_glow), std::nullopt) << "off: no colour to show";
    s->choose_colour(StyleEffect::outer_glow, {1, 2, 3});
    EXPECT_FALSE(s->effects().outer_glow) << "an effect that is off takes no colour";
    s->choose_colour(StyleEffect::drop_shadow, {0, 0, 255});
    // The sheet takes and shows colours in bytes, while the effect holds fractions: 255 becomes 1.
    EXPECT_EQ(s->effects().drop_shadow->colour, (ops::Rgb{0, 0, 1}));
    // True between a change and the end of its preview. The note says so meanwhile and goes back
    // to the usual text once the jobs have run.
    EXPECT_TRUE(s->working());
    EXPECT_EQ(s->note(), "Working out the preview…");
    r.settle();
    EXPECT_EQ(s->note(),
              "Each effect is added as a layer next to this one, so you can change or remove it "
              "later.");
    // The shadow falls down and to the left of the square (120°, 12 px): blue there now.
    ASSERT_TRUE(r.editor->preview_part().document());
    // Refers into the preview's own document, so it is read here, before the next settle can put
    // another document in its place.
    const raster::Layer& shadow = r.editor->preview_part().document()->layers.front();
    float blue = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const auto px =
                ops_test::pixel(std::get<raster::PixelContent>(shadow.kind).image, x, y);
            // Pixels with almost no opacity are passed over, as their colour cannot be seen. Every
            // other one must have next to no red, and the bluest must be close to full.
            if (px[3] > 0.01f) {
                EXPECT_LT(px[0], 0.01f) << x << "," << y;
                blue = std::max(blue, px[2]);
            }
        }
    EXPECT_GT(blue, 0.99f);
    // The gradient's two colours are set apart; a float colour shows as its nearest byte.
    s->toggle(StyleEffect::gradient_over);
    // True picks the gradient's second colour. The first keeps its starting value, which is
    // checked two lines on.
    s->choose_colour(StyleEffect::gradient_over, {10, 20, 30}, true);
    EXPECT_EQ(s->colour(StyleEffect::gradient_over, true), (ui::Rgb{10, 20, 30}));
    EXPECT_EQ(s->colour(StyleEffect::gradient_over, false), (ui::Rgb{255, 199, 115}));
    // Switched off again so that Apply adds only the shadow; a gradient layer would spoil the
    // layer count after the undo.
    s->toggle(StyleEffect::gradient_over);
    r.settle();
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    // Refers into the tab's document and is read before the undo below, which takes this layer
    // away.
    const auto& applied = std::get<raster::PixelContent>(tab.document().layers.front().kind).image;
    EXPECT_EQ(tab.document().layers.front().name, "Drop shadow (Layer)");
    bool any_blue = false;
    // A find ends the search at the close of its row, because only the outer loop looks at the
    // flag.
    for (int y = 0; y < 32 && !any_blue; ++y)
        for (int x = 0; x < 32; ++x)
            if (const auto px = ops_test::pixel(applied, x, y); px[3] > 0.01f && px[2] > 0.99f)
                any_blue = true;
    EXPECT_TRUE(any_blue) << "the applied shadow has the chosen colour";
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_EQ(tab.document().layers.size(), 1u) << "one undo takes the styled shadow away";
}

}  // namespace
}  // namespace style_sheet_test
}  // namespace corvel_app::editor::sheets
