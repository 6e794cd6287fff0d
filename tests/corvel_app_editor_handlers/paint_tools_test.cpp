// Paint strokes of the small tools replayed through the canvas press, move and release: the
// step each tool makes, the pixels it changes, and the presses and releases that make no step.
#include "canvas_rig.h"
#include "corvel_app/editor/canvas_tools.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace paint_tools_test {
namespace {

// Each tool gets a fresh rig, so no step, setting or pixel carries over from the tool before it.
TEST(PaintStrokes, EachToolMakesOneStepWithItsLabelAndChangesTheStrokePixels) {
    struct Case {
        Tool tool;
        const char* label;
        std::vector<float> at_stroke;  // the pixel on the stroke afterwards
    };
    const Case cases[] = {
        {Tool::brush, "Paint", {0, 0, 0, 1}},
        {Tool::pencil, "Paint", {0, 0, 0, 1}},
        {Tool::eraser, "Erase", {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 60);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
        // A width of 10 around y = 30 reaches about y = 25 to 35, so the pixel at (50, 5) checked
        // below must stay white.
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
        r.drag({{10, 30}, {50, 30}, {90, 30}});
        // The count is the opened picture plus one for the whole three-point stroke. A step for
        // each move would give more than 2.
        ASSERT_EQ(r.tab().steps.size(), 2u) << c.label;
        EXPECT_EQ(r.last_label(), c.label);
        const std::vector<float> on = r.pixel(50, 30);
        // The eraser's expected {1, 1, 1, 0} means that the colour stays white and alpha alone
        // falls to 0.
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(on[k], c.at_stroke[k], 1e-3) << c.label;
        EXPECT_EQ(r.pixel(50, 5), (std::vector<float>{1, 1, 1, 1})) << c.label;
        // The release has to clear both the gesture and its active flag, or the next press would
        // start with a stroke still open.
        EXPECT_FALSE(r.editor->canvas_tools_part().gesture);
        EXPECT_FALSE(r.editor->canvas_tools_part().gesture_active);
        // The first step still holds the untouched picture.
        r.editor->undo_redo(true, r.clock.at);
        EXPECT_EQ(r.pixel(50, 30), (std::vector<float>{1, 1, 1, 1})) << c.label;
    }
}

TEST(PaintStrokes, PenPressureScalesTheDab) {
    // Makes one dab at (100, 50) and returns its width: the number of pixels in row 50 whose red
    // is under 0.5. With nullopt no pressure source is set, which gives the full-size reference.
    auto painted_width = [](std::optional<float> pressure) {
        CanvasRig r;
        r.white(200, 100);
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 40;
        if (pressure) r.editor->set_pen_pressure([p = *pressure] { return p; });
        r.drag({{100, 50}});
        int w = 0;
        for (int x = 0; x < 200; ++x) w += r.pixel(x, 50)[0] < 0.5f;
        return w;
    };
    const int full = painted_width(std::nullopt), half = painted_width(0.5f);
    // The slack of 2 allows for edge pixels on either side. A pressure of 0.5 on a brush of 40
    // should give 40 * 0.5 = 20.
    EXPECT_NEAR(full, 40, 2);
    EXPECT_NEAR(half, 20, 2);
}

TEST(PaintStrokes, StrokesThatPaintNothingMakeNoStepAndSayWhy) {
    struct Case {
        const char* name;
        std::optional<raster::Rect> selection;
        std::vector<std::pair<double, double>> path;
        const char* toast;
    };
    const Case cases[] = {
        {"outside the picture",
         std::nullopt,
         {{-80, -80}, {-60, -70}},
         "Nothing was painted because the stroke was outside the picture."},
        {"outside the selection's box",
         raster::Rect{0, 0, 20, 20},
         {{70, 40}, {90, 40}},
         "Nothing was painted because the stroke was outside the selected area. Paint inside "
         "it, or clear the selection."},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 60);
        // The selection is put straight onto the tab, which adds no step, so the count below stays
        // at 1 unless the stroke adds one.
        if (c.selection) r.tab().selection = ops_test::selection_with(*c.selection, 1);
        // A brush of 6 reaches 3 pixels from its path. The second stroke starts at x = 70, so it
        // gets no nearer than x = 67 to a selection that ends at x = 20.
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 6;
        r.drag(c.path);
        EXPECT_EQ(r.tab().steps.size(), 1u) << c.name;
        EXPECT_EQ(r.toasts.last(), c.toast) << c.name;
    }
}

TEST(PaintStrokes, BrushOnAGroupPaintsItsNewMaskAndATextLayerRefuses) {
    CanvasRig r;
    raster::Document d = ops_test::document(80, 80);
    // Taking the id with a post-increment keeps next_layer_id ahead of the ids in use, so the text
    // layer below gets a different one.
    const std::uint32_t group = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(group, "Group", raster::GroupContent{}));
    const std::uint32_t text = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(
        text, "Text",
        raster::TextContent{
            raster::TiledImage::new_layer_image(ops_test::pool(), raster::ColourMode::rgb,
                                                raster::SampleDepth::f32),
            "hello",
            {}}));
    r.add(std::move(d), group);
    CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
    r.drag({{40, 40}, {41, 40}});
    // The group starts with no mask. Making the mask and painting into it count as one step, so
    // one undo takes back both.
    ASSERT_EQ(r.tab().steps.size(), 2u);
    const raster::Layer* g = raster::find_layer_by_id(r.tab().document(), group);
    ASSERT_TRUE(g->mask);
    // Black paints 0 into the revealing mask: hidden on the stroke, still shown elsewhere.
    EXPECT_NEAR(ops_test::pixel(g->mask->image, 40, 40)[0], 0, 1e-3);
    EXPECT_NEAR(ops_test::pixel(g->mask->image, 5, 5)[0], 1, 1e-3);

    // Changing the active layer directly adds no step, so the count of 2 still stands when the
    // text layer refuses the stroke.
    r.tab().active_layer = text;
    r.drag({{40, 40}, {41, 40}});
    EXPECT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.toasts.last(),
              "This layer is drawn from its settings. Turn it into pixels first (Layer menu).");
    EXPECT_TRUE(r.toasts.shown.back().sticky);
}

TEST(PaintStrokes, RemoveSpotsFillsTheSpotAndLeavesNoMarkLayer) {
    CanvasRig r;
    Editor::Tab& tab = r.white(120, 120);
    raster::Document d = tab.document().shallow_clone();
    raster::FloatBuffer spot = raster::FloatBuffer::filled(4, 4, 4, 0);
    // The buffer has four values to a pixel, so indices 3, 7, 11 and so on are the alphas. The
    // colours stay 0.
    for (std::size_t i = 3; i < spot.data.size(); i += 4) spot.data[i] = 1;  // opaque black
    // The 4 by 4 spot covers 58 to 61 both ways, so the pixel read at (60, 60) starts out black.
    d.layers[0].content_image()->write_buffer(58, 58, spot);
    // Replacing the first step's document makes the spot part of the opened picture. The stroke's
    // own step is then the second one.
    tab.steps[0].document = std::move(d);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::remove_spots);
    // A brush of 12 reaches about 6 pixels from (60, 60), which takes in the whole spot and some
    // white around it.
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 12;
    r.drag({{60, 60}, {61, 60}});
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Remove spots");
    // Both steps are searched, because a mark layer left in either one would come back through
    // undo or redo.
    for (const HistoryStep& s : tab.steps) {
        EXPECT_EQ(s.document.layers.size(), 1u);
        for (const raster::Layer& l : s.document.layers) EXPECT_NE(l.name, "heal");
    }
    EXPECT_GT(r.pixel(60, 60)[0], 0.9f);
}

TEST(PaintStrokes, CloneNeedsItsSourceAndAltClickSetsIt) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::clone);
    r.drag({{50, 50}, {51, 50}});
    EXPECT_EQ(r.tab().steps.size(), 1u);
    EXPECT_EQ(r.toasts.last(),
              "Hold Alt and click a good area first to choose where to copy from.");
    EXPECT_FALSE(r.toasts.shown.back().sticky);

    Modifiers alt;
    alt.alt = true;
    // The source is kept in whole pixels with the fraction dropped: (10.7, 20.2) becomes (10, 20).
    r.press(10.7, 20.2, alt);
    r.release(alt);
    EXPECT_EQ(r.editor->tool_state().clone_source(),
              (std::pair<std::int32_t, std::int32_t>{10, 20}));
    EXPECT_EQ(r.toasts.last(), "Source set. Now paint where it should go.");
    r.drag({{50, 50}, {51, 50}});
    EXPECT_EQ(r.last_label(), "Clone");
    // The offset is the source less the stroke's first point: 10 - 50 = -40 and 20 - 50 = -30.
    EXPECT_EQ(r.editor->tool_state().clone_offset(),
              (std::pair<std::int32_t, std::int32_t>{-40, -30}));
}

TEST(PaintStrokes, HiddenAndCoveredLayersAreNamedAfterTheStep) {
    CanvasRig r;
    raster::Document d = ops_test::document(60, 60);
    const std::uint32_t below = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 60, 60}, {1, 1, 1, 1}), "Below");
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 60, 60}, {0, 0, 1, 1}), "Cover");
    // The lower layer is the active one, so the stroke lands beneath an opaque blue layer that
    // covers the whole picture.
    r.add(std::move(d), below);
    r.drag({{30, 30}, {32, 30}});
    EXPECT_EQ(r.last_label(), "Paint");
    EXPECT_EQ(
        r.toasts.last(),
        "“Cover” sits on top and covers what you painted. Hide it, or pick a layer above it.");

    raster::Document h = r.tab().document().shallow_clone();
    h.layers[1].opacity = 0.99f;  // no longer covers
    h.layers[0].visible = false;
    // The changed copy replaces the last step's document without adding a step. With the cover no
    // longer opaque, the next toast has to come from the painted layer being hidden.
    r.tab().steps.back().document = std::move(h);
    r.drag({{30, 30}, {32, 30}});
    EXPECT_EQ(r.toasts.last(),
              "You painted on a layer that is turned off. Turn it on in Layers to see the paint.");
}

}  // namespace
}  // namespace paint_tools_test
}  // namespace corvel_app::editor::test
