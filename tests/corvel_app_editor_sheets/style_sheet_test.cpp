// The layer style sheet: the effect switches and setters, the preview, and Apply as layers of
// their own.
#include "corvel_app/editor/sheets/style_sheet.h"

#include <gtest/gtest.h>

#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace {

using ops::StyleEffect;

TEST(StyleSettings, SwitchingOnSetsTheStartingValuesAndSettersNeedTheEffectOn) {
    ops::StyleEffects e;
    ops::set_style_value(e, StyleEffect::outer_glow, 1, 40);  // glow size while off
    EXPECT_FALSE(e.outer_glow);
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    ASSERT_TRUE(e.drop_shadow);
    const std::pair<std::size_t, float> shown[] = {{0, 55}, {1, 120}, {2, 12}, {3, 16}};
    for (auto [i, v] : shown)
        EXPECT_FLOAT_EQ(*ops::style_value(e, StyleEffect::drop_shadow, i), v) << i;
    ops::set_style_value(e, StyleEffect::drop_shadow, 0, 30);
    EXPECT_FLOAT_EQ(e.drop_shadow->opacity, 0.3f);
    ops::toggle_style_effect(e, StyleEffect::outline);
    ops::set_style_value(e, StyleEffect::outline, 0, 3);
    ops::toggle_style_effect(e, StyleEffect::outline);
    ops::toggle_style_effect(e, StyleEffect::outline);
    EXPECT_FLOAT_EQ(e.outline->width, 6) << "off and on again forgets the width";
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    ops::toggle_style_effect(e, StyleEffect::drop_shadow);
    EXPECT_FLOAT_EQ(e.drop_shadow->opacity, 0.55f);
    EXPECT_FLOAT_EQ(e.drop_shadow->size, 16);
    ops::set_style_value(e, StyleEffect::drop_shadow, 9, 1);  // past the values: nothing
    EXPECT_FLOAT_EQ(e.drop_shadow->size, 16);
}

// A picture with a small opaque square on a see-through layer, the square's layer active.
Editor::Tab& square_picture(SheetRig& r) {
    raster::Document d = ops_test::document(32, 32);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {8, 8, 16, 16}, {1, 0, 0, 1}));
    r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    r.editor->current_tab()->active_layer = r.layer;
    return *r.editor->current_tab();
}

TEST(StyleSheet, PreviewsTheShadowAndApplyAddsItsLayerOnce) {
    SheetRig r;
    Editor::Tab& tab = square_picture(r);
    r.editor->open_style_sheet();
    auto* s = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->effects().drop_shadow) << "on at opening";
    r.settle();
    ASSERT_TRUE(r.editor->preview_document);
    EXPECT_EQ(r.editor->preview_document->layers.size(), 2u);
    EXPECT_EQ(tab.document().layers.size(), 1u);
    r.editor->confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Layer style");
    ASSERT_EQ(tab.document().layers.size(), 2u);
    EXPECT_EQ(tab.document().layers.front().name, "Drop shadow (Layer)");
}

TEST(StyleSheet, AllEffectsOffIsRefusedOnceAndEscapeLeavesNothing) {
    SheetRig r;
    Editor::Tab& tab = square_picture(r);
    r.editor->open_style_sheet();
    r.open_sheet<StyleSheet>()->toggle(StyleEffect::drop_shadow);
    r.settle();
    EXPECT_FALSE(r.editor->preview_document);
    r.editor->confirm_sheet();
    r.settle();
    EXPECT_EQ(r.notices, std::vector<std::string>{"There is nothing to change here."});
    EXPECT_EQ(tab.steps.size(), 1u);
    r.editor->open_style_sheet();
    r.settle();
    ASSERT_TRUE(r.editor->preview_document);
    r.editor->close_sheet();
    r.settle();
    EXPECT_FALSE(r.editor->preview_document);
    EXPECT_EQ(tab.steps.size(), 1u);
}

}  // namespace
}  // namespace corvel_app::editor::sheets
