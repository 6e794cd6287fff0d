// Replayed canvas gestures of the fill, repair and path tools: what each press, drag and
// release makes of the picture and the history.
#include "canvas_rig.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/ops_live/live_layers.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace draw_gestures_test {
namespace {

using Kind = raster::PathElement::Kind;

TEST(DrawGestures, GradientNeedsAPixelOfDragAndAnActiveLayer) {
    struct Case {
        const char* what;
        bool active;
        std::vector<std::pair<double, double>> drag;
        // The opening state is step 1, so 2 means a gradient was made. The short drag moves 0.6 on
        // each axis, a length of about 0.85, which is under the one pixel needed.
        std::size_t steps;
    } cases[] = {
        {"a drag across", true, {{0, 5}, {50, 5}, {100, 5}}, 2},
        {"under a pixel", true, {{10, 5}, {10.6, 5.6}}, 1},
        {"no active layer", false, {{0, 5}, {100, 5}}, 1},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 10);
        if (!c.active) r.tab().active_layer.reset();
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::gradient);
        r.drag(c.drag);
        EXPECT_EQ(r.tab().steps.size(), c.steps) << c.what;
        // The gesture must also be gone after a refused drag, or it would still be held when the
        // next press comes.
        EXPECT_FALSE(r.editor->canvas_tools_part().gesture) << c.what;
        if (c.steps == 2) {
            EXPECT_EQ(r.tab().steps.back().label, "Gradient");
            // The middle of pixel 50 is at 50.5 of 100, hence 0.505 and not 0.5; the tolerance is
            // one 8-bit level.
            EXPECT_NEAR(r.pixel(50, 5)[0], 0.505f, 1.0f / 255);  // black to white, t = 0.505
        }
    }
}

TEST(DrawGestures, RedEyeClickOrBoxAndPatchDrag) {
    CanvasRig r;
    raster::Document d = ops_test::document(200, 100);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 200, 100}, {0.9f, 0.2f, 0.2f, 1}));
    r.add(std::move(d), r.layer);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::red_eye);
    // The brush size is the click's half side: a press at (50, 50) gives the box (40, 40)-(60,
    // 60), so x = 61 keeps its red.
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
    // 2.9 px of movement is still a click: the box is the press point +- the brush size.
    r.drag({{50, 50}, {52.9, 50}});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().steps.back().label, "Remove red eye");
    // The red falls from 0.9 to near the 0.2 of the other two channels.
    EXPECT_LT(r.pixel(50, 50)[0], 0.3f);
    EXPECT_EQ(r.pixel(61, 50)[0], 0.9f);  // beyond the 10 px
    // A longer drag spans the box it draws.
    r.drag({{100, 20}, {130, 40}});
    // (115, 30) is the middle of the dragged box (100, 20)-(130, 40) and far outside the first
    // click's box, so only this drag can have changed it; x = 99 lies just outside.
    EXPECT_LT(r.pixel(115, 30)[0], 0.3f);
    EXPECT_EQ(r.pixel(99, 30)[0], 0.9f);

    // Patch: without a selection the drag draws one; with it the drag patches.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::patch);
    r.drag({{150, 60}, {170, 60}, {170, 80}, {150, 80}});
    ASSERT_TRUE(r.tab().selection);
    // The count is taken after the selection is drawn, so a step made by the selection does not
    // blur what the patch drags add.
    const std::size_t steps = r.tab().steps.size();
    // The press is in the middle of the selection drawn above, where a drag patches instead of
    // drawing a new selection. Without any movement there is no source to take pixels from.
    r.drag({{160, 70}, {160, 70}});  // released where it began: nothing
    EXPECT_EQ(r.tab().steps.size(), steps);
    r.drag({{160, 70}, {140, 70}, {110, 70}});  // 50 px left: the source 50 px right
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Patch");
}

TEST(DrawGestures, PenClicksDragsAndFinish) {
    CanvasRig r;
    r.white(200, 200);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::pen);
    // A click and a drag pull out the point's handle; FinishTool stores the open path.
    r.drag({{10, 10}, {30, 10}});
    r.drag({{100, 10}});
    // The points live in the tool's state until the path is finished. The handle is kept as the
    // picture position where the drag ended, not as an offset from its point.
    EXPECT_EQ(r.editor->canvas_tools_part().pen_points.size(), 2u);
    EXPECT_TRUE(r.editor->canvas_tools_part().pen_points[0].has_handle);
    EXPECT_EQ(r.editor->canvas_tools_part().pen_points[0].handle, (raster::PointF{30, 10}));
    finish_tool(*r.editor);
    EXPECT_TRUE(r.editor->canvas_tools_part().pen_points.empty());
    EXPECT_EQ(r.tab().steps.back().label, "Draw path");
    const auto path = document_path_by_index(r.tab().document(), false, 0);
    ASSERT_TRUE(path);
    // Two points give two elements, the start and one segment. The segment is a cubic because the
    // first point has a handle, although the second was a plain click.
    ASSERT_EQ(path->size(), 2u);
    EXPECT_EQ((*path)[1].kind, Kind::cubic);

    // Edit path points: a drag of the end point moves it, one step.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::edit_path_points);
    // The press has to land on a point of the stored path; (100, 10) is the end point set by the
    // pen's second click.
    r.drag({{100, 10}, {120, 40}});
    EXPECT_EQ(r.tab().steps.back().label, "Move points");
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture_active);
    // The end point of a cubic is the last of its three points, after the two control points.
    EXPECT_EQ(document_path_by_index(r.tab().document(), false, 0)->back().pts[2],
              (raster::PointF{120, 40}));
    // Cancel drops a pen path in progress.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::pen);
    r.drag({{5, 150}});
    cancel_tool(*r.editor);
    EXPECT_TRUE(r.editor->canvas_tools_part().pen_points.empty());
}

// Reads the text settings from the blocks kept with the layer. A missing layer or one without a
// text record gives a default spec, so a caller's comparison fails instead of the test crashing.
records::TextSpec text_spec_of(const raster::Document& doc, std::uint32_t id) {
    const raster::Layer* l = raster::find_layer_by_id(doc, id);
    if (!l) return {};
    const auto extra = records::read_layer_extra(l->kept_blocks);
    return extra && extra->text ? *extra->text : records::TextSpec{};
}

TEST(TextTool, AClickNewTextOrEditsTheTextLayerWithinFourPixels) {
    CanvasRig r;
    r.white(400, 300);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::text);
    // The inspector starts on another tab, so the check for tab 1 below proves that the click
    // switched it.
    r.editor->panels_view_part().select_inspector_tab(2);
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1, 0, 0});
    r.press(100, 200);
    r.release();
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Text");
    // The new layer becomes the active one, which is how the test learns its id.
    const std::uint32_t first = *r.tab().active_layer;
    EXPECT_NE(first, r.layer);
    const records::TextSpec spec = text_spec_of(r.tab().document(), first);
    EXPECT_EQ(spec.text, "Your text");
    EXPECT_EQ(spec.x, 100);
    EXPECT_EQ(spec.y, 164);  // size 72: half of it above the click
    EXPECT_EQ(spec.color, (records::Rgb{1, 0, 0}));
    EXPECT_EQ(r.editor->panels_view_part().side_panel_tab(), 1);
    // The new layer's placeholder is selected, so the first key typed replaces it.
    EXPECT_EQ(r.editor->panels_view_part().focus_text_box(),
              corvel_app::panels_view::TextBoxFocus::select_all);
    EXPECT_EQ(r.tab().document().layers.back().id, first);

    // The box comes from the pixels the text was drawn with, so the cases below are measured from
    // its real edges and hold whatever the glyphs' size.
    const raster::Rect b =
        raster::find_layer_by_id(r.tab().document(), first)->content_image()->content_bounds();
    ASSERT_FALSE(b.empty());
    // The text's box is grown by 4 pixels and excludes its right and bottom limits: 3 to the left
    // and 3.5 below are hits, 5 to the left is a miss, and so is x1 + 4, which lies exactly on the
    // excluded limit.
    struct Case {
        const char* what;
        double x, y;
        bool edits;
    } cases[] = {
        {"3 px left of the text", b.x0 - 3.0, (b.y0 + b.y1) / 2.0, true},
        {"4 px below the text, inside the grown edge", (b.x0 + b.x1) / 2.0, b.y1 + 3.5, true},
        {"5 px left of the text", b.x0 - 5.0, (b.y0 + b.y1) / 2.0, false},
        {"4 px right: the grown edge excludes its far side", b.x1 + 4.0, (b.y0 + b.y1) / 2.0,
         false},
    };
    for (const Case& c : cases) {
        // The current step is compared and not the number of steps, because the misses are undone
        // at the end of their pass.
        const std::size_t steps = r.tab().current_step;
        // The background is made active first, so a hit has to make the text layer active by
        // itself.
        r.tab().active_layer = r.layer;
        // Taking the focus request clears the one left by the click before; a stale request could
        // otherwise pass for this click's.
        r.editor->panels_view_part().take_text_box_focus();
        r.press(c.x, c.y);
        r.release();
        if (c.edits) {
            EXPECT_EQ(r.tab().current_step, steps) << c.what;
            EXPECT_EQ(r.tab().active_layer, first) << c.what;
            // An existing layer's text is kept: the caret goes after it.
            EXPECT_EQ(r.editor->panels_view_part().focus_text_box(),
                      corvel_app::panels_view::TextBoxFocus::caret_at_end)
                << c.what;
        } else {
            ASSERT_EQ(r.tab().current_step, steps + 1) << c.what;
            EXPECT_NE(r.tab().active_layer, first) << c.what;
            // The miss added a text layer of its own, which would lie in the way of the next
            // case's click, so it is undone.
            r.editor->undo_redo(true, r.clock.now());
        }
    }
}

TEST(TextTool, HiddenTextAndTextInClosedGroupsAreNotHit) {
    for (const bool hidden : {true, false}) {
        CanvasRig r;
        raster::Document d = ops_test::document(400, 300);
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 400, 300}, {1, 1, 1, 1}));
        records::TextSpec spec;
        spec.text = "Hello";
        spec.size = 40;
        spec.x = 50, spec.y = 50;
        // The text layer is made the normal way, so it has real pixels, and is then taken off the
        // top of the list to be put back either hidden or inside a closed group.
        const auto id = ops::add_text_layer(d, r.layer, spec);
        ASSERT_TRUE(id);
        raster::Layer text = std::move(d.layers.back());
        d.layers.pop_back();
        if (hidden) {
            text.visible = false;
            d.layers.push_back(std::move(text));
        } else {
            raster::GroupContent g;
            g.open = false;
            g.children.push_back(std::move(text));
            // The group takes the next free id and moves the counter on, so the layer made by the
            // click cannot get the same one.
            d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Group", std::move(g)));
        }
        r.add(std::move(d), r.layer);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::text);
        // The lookup also finds the text inside the closed group, so both cases can aim at the
        // middle of its pixels.
        const raster::Layer* l = raster::find_layer_by_id(r.tab().document(), *id);
        const raster::Rect b = l->content_image()->content_bounds();
        r.press((b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0);
        r.release();
        // A click right on the text makes a new layer, since a hit would have left the one opening
        // step and made the old text active.
        EXPECT_EQ(r.tab().steps.size(), 2u) << "a new layer, hidden " << hidden;
        EXPECT_NE(r.tab().active_layer, *id);
    }
}

TEST(ShapeTool, TheDragMakesOneShapeLayerOverItsBox) {
    struct Case {
        const char* what;
        std::uint8_t kind;
        std::pair<double, double> from, to;
        Modifiers m;
        bool made;
        std::array<double, 4> box;  // x0, y0, x1, y1 of the spec
    } cases[] = {
        {"a rectangle", 0, {10, 20}, {60, 40}, {}, true, {10, 20, 60, 40}},
        {"dragged up and left", 2, {60, 40}, {10, 20}, {}, true, {10, 20, 60, 40}},
        {"Shift: a square of the larger side",
         0,
         {10, 20},
         {60, 40},
         {.shift = true},
         true,
         {10, 20, 60, 70}},
        {"Alt: about the press point",
         0,
         {50, 50},
         {60, 55},
         {.alt = true},
         true,
         {40, 45, 60, 55}},
        {"a line keeps its direction",
         4,
         {90, 80},
         {10, 20},
         {.shift = true},
         true,
         {90, 80, 10, 20}},
        {"a 1 x 1 drag makes nothing", 0, {10, 10}, {11, 11}, {}, false, {}},
        {"2 px wide and flat is enough", 0, {10, 10}, {12, 10}, {}, true, {10, 10, 12, 10}},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 100);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::shapes);
        CanvasToolsTesting::tool_settings(*r.editor).shape_kind = c.kind;
        CanvasToolsTesting::tool_settings(*r.editor).shape_stroke = true;
        CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 1, 0});
        r.drag({c.from, c.to}, c.m);
        // The gesture ends with the release whether or not a shape was made.
        EXPECT_FALSE(r.editor->canvas_tools_part().gesture) << c.what;
        if (!c.made) {
            EXPECT_EQ(r.tab().steps.size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(r.tab().steps.size(), 2u) << c.what;
        EXPECT_EQ(r.last_label(), "Shape");
        const std::uint32_t id = *r.tab().active_layer;
        EXPECT_EQ(r.tab().document().layers.back().id, id) << c.what;
        // The box is read from the shape's stored settings and not from its pixels, so neither the
        // stroke nor smoothed edges can shift the numbers.
        const auto extra = records::read_layer_extra(
            raster::find_layer_by_id(r.tab().document(), id)->kept_blocks);
        ASSERT_TRUE(extra && extra->shape) << c.what;
        const records::ShapeSpec& s = *extra->shape;
        EXPECT_EQ((std::array{s.x0, s.y0, s.x1, s.y1}), c.box) << c.what;
        EXPECT_EQ(s.kind, records::ShapeKind(c.kind));
        EXPECT_EQ(s.fill, (records::Rgb{0, 1, 0}));
        // The fill is the main colour set above. The test sets no stroke colour or width, so white
        // and 4 are what a fresh editor gives.
        EXPECT_EQ(s.stroke, (records::Rgb{1, 1, 1}));
        EXPECT_EQ(s.stroke_width, 4.0);
    }
}

}  // namespace
}  // namespace draw_gestures_test
}  // namespace corvel_app::editor::test
