// Selection tools replayed through the canvas handlers: the shape, the combination with the
// selection there, and the clicks that deselect or change nothing.
#include "canvas_rig.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace selection_gestures_test {
namespace {

Modifiers shift() {
    Modifiers m;
    m.shift = true;
    return m;
}
Modifiers alt() {
    Modifiers m;
    m.alt = true;
    return m;
}

TEST(SelectionGestures, BoxAndOvalDragsSelectTheirShape) {
    CanvasRig r;
    r.white(200, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
    r.drag({{20, 10}, {60, 50}, {80, 60}});
    EXPECT_EQ(r.last_label(), "Select");
    EXPECT_EQ(r.selected(20, 10), 1.0f);
    EXPECT_EQ(r.selected(79, 59), 1.0f);
    EXPECT_EQ(r.selected(81, 30), 0.0f);
    EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{20, 10, 80, 60}));

    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::oval_select);
    r.drag({{100, 0}, {200, 100}});
    EXPECT_EQ(r.selected(150, 50), 1.0f);
    EXPECT_EQ(r.selected(101, 1), 0.0f);  // the corner lies outside the ellipse
}

TEST(SelectionGestures, ModifiersCombineWithTheSelectionByMode) {
    struct Case {
        const char* name;
        Modifiers m;
        float at_old, at_overlap, at_new;
    };
    Modifiers both;
    both.shift = both.alt = true;
    const Case cases[] = {
        {"replace", {}, 0, 1, 1},
        {"Shift adds", shift(), 1, 1, 1},
        {"Alt subtracts", alt(), 1, 0, 0},
        {"Shift and Alt intersect", both, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 100);
        r.tab().selection = ops_test::selection_with({0, 0, 50, 50}, 1);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
        r.drag({{30, 30}, {80, 80}}, c.m);
        EXPECT_EQ(r.selected(10, 10), c.at_old) << c.name;
        EXPECT_EQ(r.selected(40, 40), c.at_overlap) << c.name;
        EXPECT_EQ(r.selected(70, 70), c.at_new) << c.name;
    }
}

TEST(SelectionGestures, AClickDeselectsOnlyInReplaceMode) {
    struct Case {
        Modifiers m;
        std::uint8_t options_mode;
        bool deselects;
    };
    const Case cases[] = {{{}, 0, true}, {shift(), 0, false}, {{}, 1, false}, {alt(), 0, false}};
    for (Tool tool : {Tool::box_select, Tool::freehand_select})
        for (const Case& c : cases) {
            CanvasRig r;
            r.white(100, 100);
            r.tab().selection = ops_test::selection_with({0, 0, 50, 50}, 1);
            CanvasToolsTesting::tool_state(*r.editor).set_tool(tool);
            CanvasToolsTesting::tool_settings(*r.editor).selection_mode = c.options_mode;
            r.press(20, 20, c.m);
            r.release(c.m);
            EXPECT_EQ(r.tab().steps.size(), c.deselects ? 2u : 1u);
            EXPECT_EQ(bool(r.tab().selection), !c.deselects);
            if (c.deselects) {
                EXPECT_EQ(r.last_label(), "Deselect");
            }
        }
    // Nothing selected: the click makes no step at all.
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
    r.press(5, 5);
    r.release();
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

TEST(SelectionGestures, ShiftSquaresAndAltCentresTheMarquee) {
    CanvasRig r;
    r.white(300, 300);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
    // The modifiers count at the release; held at the press they would pick a mode.
    r.press(100, 100);
    r.move(130, 110);
    r.release(shift());
    EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{100, 100, 130, 130}));
    r.press(100, 100);
    r.move(120, 110);
    r.release(alt());
    EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{80, 90, 120, 110}));
    EXPECT_EQ(drag_rect_normalize({10, 10}, {13, 15}, true, true),
              (std::array<double, 4>{5, 5, 15, 15}));
}

TEST(SelectionGestures, LassoAndPolygonCloseTheirOutline) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::freehand_select);
    r.drag({{10, 10}, {90, 10}, {90, 90}, {10, 90}});
    EXPECT_EQ(r.selected(50, 50), 1.0f);
    EXPECT_EQ(r.last_label(), "Select");

    CanvasRig p;
    p.white(100, 100);
    p.editor->canvas_tools().select_tool(Tool::point_select);
    p.press(10, 10);
    p.press(60, 10);
    // Near the first point with only two corners: a third corner, no selection yet.
    p.press(15, 12);
    EXPECT_EQ(p.editor->canvas_tools_part().polygon_points.size(), 3u);
    EXPECT_FALSE(p.tab().selection);
    p.press(60, 60);
    p.press(12, 14);  // closes: within 10 screen pixels of the first corner
    EXPECT_TRUE(p.editor->canvas_tools_part().polygon_points.empty());
    EXPECT_TRUE(p.tab().selection);
    EXPECT_EQ(p.tab().steps.size(), 2u);

    // A double click closes without adding its own point.
    p.press(70, 70);
    p.press(90, 70);
    p.press(90, 90);
    p.press(80, 95, {}, 2);
    EXPECT_TRUE(p.editor->canvas_tools_part().polygon_points.empty());
    EXPECT_EQ(p.tab().selection->content_bounds(), (IntRect{70, 70, 90, 90}));
    // Choosing another tool forgets collected corners.
    p.press(10, 10);
    p.editor->canvas_tools().select_tool(Tool::brush);
    EXPECT_TRUE(p.editor->canvas_tools_part().polygon_points.empty());
}

TEST(SelectionGestures, FeatherSoftensDrawnShapesButNotTheWand) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_settings(*r.editor).feather_radius = 10;
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
    r.drag({{20, 20}, {80, 80}});
    const float edge = r.selected(20, 50);
    EXPECT_GT(edge, 0.05f);
    EXPECT_LT(edge, 0.95f);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::similar_select);
    r.press(50, 50);
    r.release();
    EXPECT_EQ(r.selected(1, 1), 1.0f);  // the whole white picture, hard-edged
    EXPECT_EQ(r.selected(99, 99), 1.0f);
}

TEST(SelectionGestures, SelectByPaintingGrowsOverSimilarColourAndShrinksWithAlt) {
    CanvasRig r;
    raster::Document d = ops_test::document(100, 100);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 100, 100}, {1, 1, 1, 1}));
    d.layers[0].content_image()->write_buffer(50, 0, [] {
        raster::FloatBuffer b = raster::FloatBuffer::filled(50, 100, 4, 0);
        for (std::size_t i = 3; i < b.data.size(); i += 4) b.data[i] = 1;
        return b;
    }());
    r.add(std::move(d), r.layer);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::paint_select);
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 16;  // r 8, reach 32
    r.drag({{40, 50}, {41, 50}});
    EXPECT_EQ(r.last_label(), "Select by painting");
    EXPECT_EQ(r.selected(40, 50), 1.0f);
    EXPECT_EQ(r.selected(10, 50), 1.0f);  // 30 px away on the same white
    EXPECT_EQ(r.selected(60, 50), 0.0f);  // across the edge into black
    EXPECT_EQ(r.selected(5, 50), 0.0f);   // beyond the reach

    r.drag({{40, 50}}, alt());
    EXPECT_EQ(r.selected(40, 50), 0.0f);
    EXPECT_EQ(r.tab().steps.size(), 3u);
}

TEST(SelectionGestures, ASelectionThatCoversNothingIsNone) {
    CanvasRig r;
    r.white(100, 100);
    r.tab().selection = ops_test::selection_with({0, 0, 50, 50}, 1);
    // Stored but all-zero tiles select nothing: the change is a removal.
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 10, 10}, 0));
    EXPECT_FALSE(r.tab().selection);
    // A plane whose default reads 1 selects everything, though it stores no tiles.
    r.editor->selection_paths().apply_selection_change(
        "Select", raster::TiledImage::new_mask_filled(ops_test::pool(), 1));
    ASSERT_TRUE(r.tab().selection);
    EXPECT_EQ(r.selected(99, 99), 1.0f);
}

}  // namespace
}  // namespace selection_gestures_test
}  // namespace corvel_app::editor::test

namespace corvel_app::editor::test {
namespace selection_gestures_test {
namespace {

TEST(QuickMaskStrokes, PaintingTheMaskMakesOnePaintSelectionStep) {
    CanvasRig r;
    r.white(100, 60);
    r.editor->selection_paths().show_quick_mask(true);
    // The eraser clears the red overlay: what it crosses becomes selected.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::eraser);
    CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
    r.drag({{10, 30}, {50, 30}, {90, 30}});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Paint selection");
    EXPECT_NEAR(r.selected(50, 30), 1, 1e-2);
    EXPECT_NEAR(r.selected(50, 5), 0, 1e-2);
    // The picture itself is untouched.
    EXPECT_EQ(r.pixel(50, 30), (std::vector<float>{1, 1, 1, 1}));

    // Only the brush, the pencil and the eraser paint the quick mask.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::clone);
    CanvasToolsTesting::tool_state(*r.editor).set_clone_source({0, 0});
    r.drag({{10, 10}, {20, 10}});
    EXPECT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.toasts.last(), "In quick mask, paint with the brush, the pencil or the eraser.");
}

}  // namespace
}  // namespace selection_gestures_test
}  // namespace corvel_app::editor::test
