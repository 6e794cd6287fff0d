// The one-click tools and the drag commits on a real editor: where Fill and Erase similar
// colour reach, what the colour picker takes, and the steps the repair tools make.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/composite.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"
#include "ui/core/recent_colors.h"

namespace corvel_app::editor {
namespace fill_tools_test {
namespace {

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;

// Two colour areas: red on the left half of 100 x 40, blue on the right.
struct Rig : test_support::EditorRig {
    std::uint32_t layer = 0;

    Editor::Tab& picture() {
        raster::Document d = ops_test::document(100, 40);
        auto img = ops_test::image_with(raster::ColourMode::rgb, {0, 0, 50, 40}, {1, 0, 0, 1});
        img.write_buffer(50, 0, raster::FloatBuffer::filled(50, 40, 4, 0));
        raster::FloatBuffer blue = raster::FloatBuffer::filled(50, 40, 4, 0);
        for (std::size_t i = 0; i < 2000; ++i) blue.data[i * 4 + 2] = blue.data[i * 4 + 3] = 1;
        img.write_buffer(50, 0, blue);
        layer = ops_test::add_pixel_layer(d, img);
        return open(std::move(d), layer);
    }
    std::vector<float> at(int x, int y) {
        return ops_test::pixel(*editor->current_tab()->document().layers.back().content_image(), x,
                               y);
    }
};

const std::vector<float> kRed = {1, 0, 0, 1}, kBlue = {0, 0, 1, 1}, kGreen = {0, 1, 0, 1};

TEST(FillTools, FillMeetsTheSelectionEraseIgnoresIt) {
    struct Case {
        const char* what;
        bool erase;
        std::optional<raster::Rect> selection;
        std::vector<float> at_10, at_40, at_60;  // pixels (10, 5), (40, 5), (60, 5) after
        std::optional<std::string> toast;
    } cases[] = {
        {"fill without a selection: the red area", false, std::nullopt, kGreen, kGreen, kBlue, {}},
        {"fill inside a selection", false, raster::Rect{0, 0, 30, 40}, kGreen, kRed, kBlue, {}},
        {"fill whose region misses the selection", false, raster::Rect{60, 0, 100, 40}, kRed, kRed,
         kBlue, "Select an area first."},
        {"erase ignores the selection",
         true,
         raster::Rect{0, 0, 30, 40},
         {1, 0, 0, 0},  // see-through; the colour is kept
         {1, 0, 0, 0},
         kBlue,
         {}},
    };
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture();
        if (c.selection) tab.selection = ops_test::selection_with(*c.selection, 1.0f);
        CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 1, 0});
        if (c.erase)
            r.editor->canvas_tools().erase_similar_colour(10.7, 5.2);
        else
            r.editor->canvas_tools().fill_at(10.7, 5.2);
        EXPECT_EQ(r.at(10, 5), c.at_10) << c.what;
        EXPECT_EQ(r.at(40, 5), c.at_40) << c.what;
        EXPECT_EQ(r.at(60, 5), c.at_60) << c.what;
        EXPECT_EQ(tab.steps.size(), c.toast ? 1u : 2u) << c.what;
        if (!c.toast) {
            EXPECT_EQ(tab.steps.back().label, c.erase ? "Erase" : "Fill") << c.what;
        }
        EXPECT_EQ(r.toasts.texts(),
                  c.toast ? std::vector<std::string>{*c.toast} : std::vector<std::string>{})
            << c.what;
    }
}

TEST(FillTools, PickerTakesTheStraightColour) {
    ui::RecentColorSlots slots{};
    ui::install_recent_colors(ui::RecentColorsStore{
        [&] { return slots; }, [&](const ui::RecentColorSlots& s) { slots = s; }});
    Rig r;
    r.picture();
    // Half-transparent red over nothing: the picture pixel is (1, 0, 0) at alpha 0.5.
    raster::Document d = r.editor->current_tab()->document().shallow_clone();
    d.layers.back().content_image()->write_buffer(5, 5, [] {
        auto b = raster::FloatBuffer::filled(1, 1, 4, 0);
        b.data = {1, 0, 0, 0.5f};
        return b;
    }());
    r.editor->commit_document("seed", std::move(d), {r.layer, std::nullopt}, std::nullopt);
    r.editor->canvas_tools().pick_colour_at(5.5, 5.5, true);
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1, 0, 0}));
    ASSERT_FALSE(ui::recent_colors().empty());
    EXPECT_EQ(ui::recent_colors().front(), (ui::Rgb{255, 0, 0}));  // 0x0000FF, red in the low byte
    r.editor->canvas_tools().pick_colour_at(70, 20, false);
    EXPECT_EQ(r.editor->tool_state().second_colour(), (RgbColour{0, 0, 1}));
    // Outside the picture (x = -0.2 reads column -1): nothing changes.
    r.editor->canvas_tools().pick_colour_at(-0.2, 3, true);
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1, 0, 0}));
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 2u);  // picking makes no step
    ui::install_recent_colors(std::nullopt);
}

TEST(FillTools, RepairDragsCommitOneStepOrRefuse) {
    Rig r;
    Editor::Tab& tab = r.picture();
    r.editor->canvas_tools().remove_red_eye("Remove red eye", {0, 0, 20, 20}, r.layer);
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Remove red eye");
    EXPECT_NE(r.at(9, 9), kRed);
    r.editor->canvas_tools().remove_red_eye("Remove red eye", {200, 0, 220, 20}, r.layer);
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(r.toasts.texts().back(), "There is nothing to change here.");

    r.editor->canvas_tools().commit_patch_drag(
        "Patch", ops_test::selection_with({60, 10, 70, 20}, 1.0f), r.layer, -40, 0);
    EXPECT_EQ(tab.steps.size(), 3u);
    // The red from 40 px to the left, shifted by what the edge shows (blue minus red): the
    // patch meets its blue surroundings.
    EXPECT_EQ(r.at(65, 15), kBlue);

    ops::GradientSpec g;
    g.main = {1, 1, 1};
    g.second = {0, 0, 0};
    g.x1 = 100;
    g.layer_id = 77;  // no such layer
    r.editor->canvas_tools().commit_gradient_drag("Gradient", g);
    EXPECT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(r.toasts.texts().back(), "Choose a layer first.");
    g.layer_id = r.layer;
    r.editor->canvas_tools().commit_gradient_drag("Gradient", g);
    EXPECT_EQ(tab.steps.size(), 4u);
    EXPECT_EQ(tab.steps.back().label, "Gradient");
}

TEST(FillTools, NewFillLayersGoAboveTheActiveLayerAsOneStep) {
    struct Case {
        std::uint8_t kind;
        const char* name;
        std::size_t variant;  // SolidFill, Gradient, PatternFill
    } cases[] = {{0, "Solid colour", 0}, {1, "Gradient", 1}, {2, "Pattern", 2}};
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture();
        CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 1, 0});
        r.editor->command_roads().add_fill_layer(c.kind);
        ASSERT_EQ(tab.steps.size(), 2u) << c.name;
        EXPECT_EQ(tab.steps.back().label, c.name);
        const raster::Layer& top = tab.document().layers.back();
        EXPECT_EQ(top.name, c.name);
        EXPECT_EQ(tab.active_layer, top.id);
        const auto* fill = std::get_if<raster::FillContent>(&top.kind);
        ASSERT_TRUE(fill && fill->fill) << c.name;
        EXPECT_EQ(fill->fill->index(), c.variant) << c.name;
        // The main colour shows at the top-left in every kind: solid, the pattern's first
        // square, and the gradient's bottom stop... at the bottom.
        const std::int32_t y = c.kind == 1 ? 39 : 0;
        const raster::FloatBuffer px = raster::composite_rect(tab.document(), {0, y, 1, y + 1});
        EXPECT_NEAR(px.data[1], 1.0f, 0.03f) << c.name;
        EXPECT_NEAR(px.data[0], 0.0f, 0.03f) << c.name;
    }
    Rig r;
    r.editor->command_roads().add_fill_layer(0);  // no tab: nothing, and no crash
    Editor::Tab& tab = r.picture();
    r.editor->command_roads().add_fill_layer(3);  // no such kind
    EXPECT_EQ(tab.steps.size(), 1u);
}

}  // namespace
}  // namespace fill_tools_test
}  // namespace corvel_app::editor
