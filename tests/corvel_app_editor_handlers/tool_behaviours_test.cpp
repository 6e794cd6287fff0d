// The tool families' behaviours: the press of every tool with one goes to it, a behaviour keeps
// its own drag (so two of them do not share one), and a cancel forgets a drag without a step.
#include <gtest/gtest.h>

#include "canvas_rig.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/tool_behaviour.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace tool_behaviours_test {
namespace {

bool red_eye_oval(const ToolBehaviour& b) {
    CanvasOverlay o;
    b.overlay(o);
    return o.marquee && o.marquee_oval;
}

// Driven on its own, without the canvas's input: the drag is the behaviour's state.
TEST(ToolBehaviours, RedEyeKeepsItsOwnDragUntilReleaseOrCancel) {
    CanvasRig r;
    r.white(200, 100);
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto first = make_tool_behaviour(tools::Press::red_eye);
    auto second = make_tool_behaviour(tools::Press::red_eye);
    ASSERT_TRUE(first && second);

    first->press(c, {{20, 20}, 20, 20, 1, {}});
    first->move(c, {40, 40}, {});
    EXPECT_TRUE(first->dragging());
    EXPECT_FALSE(second->dragging());
    EXPECT_TRUE(red_eye_oval(*first));
    EXPECT_FALSE(red_eye_oval(*second));
    CanvasOverlay o;
    first->overlay(o);
    EXPECT_EQ(*o.marquee, (std::array<double, 4>{20, 20, 40, 40}));

    first->cancel();
    EXPECT_FALSE(first->dragging());
    EXPECT_FALSE(red_eye_oval(*first));
    first->release(c, {});  // nothing left to commit
    EXPECT_EQ(r.tab().steps.size(), 1u);

    second->press(c, {{150, 50}, 150, 50, 1, {}});
    second->release(c, {});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Remove red eye");
    EXPECT_FALSE(second->dragging());
}

// Move on its own: Shift keeps the larger leg of the drag, a move back to the press shows the
// picture again without a step, and the release commits the offset once.
TEST(ToolBehaviours, MoveCarriesTheLayerByItsOwnDrag) {
    CanvasRig r;
    r.white(100, 100);
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto move = make_tool_behaviour(tools::Press::move_layer);
    ASSERT_TRUE(move);

    move->press(c, {{10, 10}, 10, 10, 1, {}});
    EXPECT_TRUE(move->dragging());
    move->move(c, {10.2, 9.8}, {});
    move->release(c, {});  // no whole pixel moved: no step
    EXPECT_FALSE(move->dragging());
    EXPECT_EQ(r.tab().steps.size(), 1u);

    Modifiers shift;
    shift.shift = true;
    move->press(c, {{10, 10}, 10, 10, 1, {}});
    move->move(c, {30, 25}, shift);
    move->release(c, shift);
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Move");
    EXPECT_FLOAT_EQ(r.pixel(10, 5)[3], 0);  // uncovered on the left
    EXPECT_FLOAT_EQ(r.pixel(30, 5)[3], 1);  // the layer came right, not down
    EXPECT_FLOAT_EQ(r.pixel(30, 99)[3], 1);

    move->press(c, {{10, 10}, 10, 10, 1, {}});
    move->move(c, {50, 50}, {});
    move->cancel();
    move->release(c, {});
    EXPECT_EQ(r.tab().steps.size(), 2u);
}

// The selection drags on their own, each from a fresh editor: what the drag made is the
// tab's selection after one step, and a click of the marquee or the lasso deselects.
TEST(ToolBehaviours, SelectionDragsMakeTheirSelectionOnRelease) {
    struct Case {
        const char* name;
        tools::Press family;
        Tool tool;
        std::vector<PicturePoint> drag;
        Modifiers modifiers;
        float inside, outside;  // the selection at (30, 30) and at (90, 90) after it
        std::string label;
        bool all_selected = false;  // before the drag
    } cases[] = {
        {"box",
         tools::Press::marquee,
         Tool::box_select,
         {{10, 10}, {40, 20}, {50, 50}},
         {},
         1,
         0,
         "Select"},
        {"oval",
         tools::Press::marquee,
         Tool::oval_select,
         {{10, 10}, {50, 50}},
         {},
         1,
         0,
         "Select"},
        {"box click",
         tools::Press::marquee,
         Tool::box_select,
         {{10, 10}, {10.5, 10.5}},
         {},
         0,
         0,
         "Deselect",
         true},
        {"lasso",
         tools::Press::lasso,
         Tool::freehand_select,
         {{10, 10}, {60, 10}, {60, 60}, {10, 60}},
         {},
         1,
         0,
         "Select"},
        {"lasso click",
         tools::Press::lasso,
         Tool::freehand_select,
         {{10, 10}},
         {},
         0,
         0,
         "Deselect",
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CanvasRig r;
        r.white(100, 100);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(k.tool);
        if (k.all_selected)
            r.editor->selection_paths().apply_selection_change(
                "Select all", raster::TiledImage::new_mask_filled(r.editor->tile_pool, 1));
        const ToolContext c = r.editor->canvas_tools().tool_context();
        auto b = make_tool_behaviour(k.family);
        ASSERT_TRUE(b);
        b->press(c, {k.drag.front(), k.drag.front().x, k.drag.front().y, 1, k.modifiers});
        for (std::size_t i = 1; i < k.drag.size(); ++i) b->move(c, k.drag[i], k.modifiers);
        EXPECT_TRUE(b->dragging());
        CanvasOverlay o;
        b->overlay(o);
        EXPECT_TRUE(o.marquee || !o.outline_path.empty());
        EXPECT_EQ(r.editor->canvas_tools_part().gesture, std::nullopt);  // its own drag
        b->release(c, k.modifiers);
        EXPECT_FALSE(b->dragging());
        EXPECT_EQ(r.last_label(), k.label);
        EXPECT_NEAR(r.selected(30, 30), k.inside, 0.01);
        EXPECT_NEAR(r.selected(90, 90), k.outside, 0.01);
    }
}

// Select by painting grows the selection from the press on, outlined while it is painted, and
// a cancel drops what was painted without a step.
TEST(ToolBehaviours, PaintSelectionKeepsItsLiveSelection) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::paint_select);
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 20;
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto b = make_tool_behaviour(tools::Press::paint_selection);
    ASSERT_TRUE(b);
    b->press(c, {{30, 30}, 30, 30, 1, {}});
    b->move(c, {40, 30}, {});
    CanvasOverlay o;
    b->overlay(o);
    EXPECT_TRUE(o.selection_outline);
    EXPECT_FALSE(r.tab().selection);  // nothing is the tab's before the release
    b->cancel();
    b->release(c, {});
    EXPECT_EQ(r.tab().steps.size(), 1u);

    b->press(c, {{30, 30}, 30, 30, 1, {}});
    b->release(c, {});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_GT(r.selected(30, 30), 0.5f);
    EXPECT_FLOAT_EQ(r.selected(90, 90), 0);
}

// Crop on its own: a drag of the frame's corner reshapes it, a press outside the frame draws a
// new one from there, and a frame left too small takes the whole picture again.
TEST(ToolBehaviours, CropDragsTheFrameThatStaysWithTheTools) {
    CanvasRig r;
    r.white(100, 80);
    r.editor->canvas_tools().select_tool(Tool::crop);
    r.editor->canvas_tools().set_crop_frame({20, 20, 60, 50, 0});
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto b = make_tool_behaviour(tools::Press::crop);
    ASSERT_TRUE(b);
    const auto frame = [&] { return *r.editor->canvas_tools_part().crop_box; };
    const auto drag = [&](PicturePoint from, PicturePoint to) {
        b->press(c, {from, from.x, from.y, 1, {}});
        EXPECT_TRUE(b->dragging());
        b->move(c, to, {});
        b->release(c, {});
        EXPECT_FALSE(b->dragging());
    };
    drag({60, 50}, {70, 70});  // the bottom-right corner
    EXPECT_EQ(frame(), (CropBox{20, 20, 70, 70, 0}));
    drag({85, 75}, {95, 79});
    EXPECT_EQ(frame(), (CropBox{85, 75, 95, 79, 0}));
    drag({5, 5}, {6, 6});
    EXPECT_EQ(frame(), (CropBox{0, 0, 100, 80, 0}));
    EXPECT_EQ(r.tab().steps.size(), 1u);  // the frame is no step
}

// Through the canvas's input: a behaviour's drag counts as the gesture under way (so an undo
// waits for it), and closing the tools mid-drag drops it: the release then commits nothing.
TEST(ToolBehaviours, ABehavioursDragIsTheGestureUnderWayAndEndsWithTheTools) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::red_eye);
    r.press(30, 30);
    r.move(50, 50);
    EXPECT_TRUE(r.editor->canvas_tools_part().gesture_active);
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture);  // not in the shared gesture
    r.editor->canvas_tools().end_canvas_tools();
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture_active);
    EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging(), nullptr);
    r.release();
    EXPECT_EQ(r.tab().steps.size(), 1u);
    r.drag({{30, 30}, {50, 50}});
    EXPECT_EQ(r.tab().steps.size(), 2u);
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture_active);
}

// Every tool whose family has a behaviour hands its press to it; the click families leave no
// drag of theirs behind, which would hold every later move and undo.
TEST(ToolBehaviours, EveryToolWithABehaviourPressesThroughIt) {
    struct Case {
        Tool tool;
        bool drags;
    } cases[] = {
        {Tool::red_eye, true},
        {Tool::colour_picker, false},
        {Tool::fill, false},
        {Tool::erase_similar, false},
        {Tool::similar_select, false},
        {Tool::text, false},
        {Tool::zoom, false},
        {Tool::point_select, false},
        {Tool::pen, false},
        {Tool::edit_path_points, false},
        {Tool::move, true},
        {Tool::box_select, true},
        {Tool::oval_select, true},
        {Tool::freehand_select, true},
        {Tool::paint_select, true},
        {Tool::crop, true},
        {Tool::gradient, true},
        {Tool::shapes, true},
        {Tool::patch, false},  // without a selection it draws the area with the lasso's drag
        {Tool::hand, false},   // the view's pan, shared with the middle button
        {Tool::brush, true},
        {Tool::eraser, true},
        {Tool::clone, false},  // without a source: its hint, no stroke
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(tool_key(k.tool)));
        CanvasRig r;
        r.white(100, 100);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(k.tool);
        EXPECT_TRUE(r.editor->canvas_tools_part().behaviours.of(tools::traits(k.tool).press));
        r.press(40, 40);
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging() != nullptr, k.drags);
        EXPECT_EQ(r.editor->canvas_tools_part().middle_pan, k.tool == Tool::hand);
        r.release();
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging(), nullptr);
        EXPECT_FALSE(r.editor->canvas_tools_part().middle_pan);
    }
    // Every family has one: none is left to the canvas tools' own switch.
    CanvasRig r;
    for (std::size_t i = 0; i < tools::press_count; ++i)
        EXPECT_TRUE(r.editor->canvas_tools_part().behaviours.of(tools::Press(i))) << i;
}

// The drag families keep their line or box themselves, show it over the picture and lay it on
// the release as one step; a drag shorter than the family's least lays nothing.
TEST(ToolBehaviours, TheDragFamiliesShowTheirDragAndCommitItOnRelease) {
    struct Case {
        tools::Press family;
        PicturePoint to;
        const char* label;  // none: nothing laid
    } cases[] = {
        {tools::Press::gradient, {90, 60}, "Gradient"},
        {tools::Press::gradient, {20.5, 20.5}, nullptr},
        {tools::Press::shape, {90, 60}, "Shape"},
        {tools::Press::shape, {21, 21}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.label ? k.label : "short") + " " + std::to_string(k.to.x));
        CanvasRig r;
        r.white(100, 100);
        const ToolContext c = r.editor->canvas_tools().tool_context();
        auto b = make_tool_behaviour(k.family);
        ASSERT_TRUE(b);
        b->press(c, {{20, 20}, 20, 20, 1, {}});
        b->move(c, {50, 50}, {});
        b->move(c, k.to, {});
        ASSERT_TRUE(b->dragging());
        CanvasOverlay o;
        b->overlay(o);
        if (k.family == tools::Press::gradient) {
            ASSERT_TRUE(o.drag_line);
            EXPECT_EQ((*o.drag_line)[1].x, k.to.x);
        } else {
            ASSERT_TRUE(o.drag_box);
            EXPECT_EQ((*o.drag_box)[2], k.to.x);
        }
        b->release(c, {});
        EXPECT_FALSE(b->dragging());
        CanvasOverlay after;
        b->overlay(after);
        EXPECT_FALSE(after.drag_line || after.drag_box);
        ASSERT_EQ(r.tab().steps.size(), k.label ? 2u : 1u);
        if (k.label) {
            EXPECT_EQ(r.last_label(), k.label);
        }
    }
}

// Patch drags the selection onto its source as its own drag; without a selection the press
// draws the area to patch instead, and nothing is patched.
TEST(ToolBehaviours, PatchDragsTheSelectionOrDrawsTheArea) {
    CanvasRig r;
    r.white(100, 100);
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto patch = make_tool_behaviour(tools::Press::patch);
    ASSERT_TRUE(patch);
    patch->press(c, {{30, 30}, 30, 30, 1, {}});
    EXPECT_FALSE(patch->dragging());
    ASSERT_TRUE(r.editor->canvas_tools_part().gesture);
    EXPECT_TRUE(std::holds_alternative<LassoDrag>(*r.editor->canvas_tools_part().gesture));
    r.editor->canvas_tools().end_canvas_tools();

    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::box_select);
    r.drag({{10, 10}, {30, 30}});
    ASSERT_TRUE(r.tab().selection);
    patch->press(c, {{20, 20}, 20, 20, 1, {}});
    patch->move(c, {60, 60}, {});
    EXPECT_TRUE(patch->dragging());
    CanvasOverlay o;
    patch->overlay(o);
    ASSERT_TRUE(o.drag_line);
    EXPECT_EQ((*o.drag_line)[0].x, 20);
    patch->release(c, {});
    EXPECT_FALSE(patch->dragging());
    ASSERT_EQ(r.tab().steps.size(), 3u);
    EXPECT_EQ(r.last_label(), "Patch");
}

// Clone on its own: Alt and a press set the source and say so without a drag; the next press
// strokes from it, the stroke is the behaviour's until the release commits it as one step, and a
// cancel drops a stroke under way with nothing committed.
TEST(ToolBehaviours, CloneSetsItsSourceThenStrokesFromIt) {
    CanvasRig r;
    r.white(100, 100);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::clone);
    finish_strokes_behind(false);
    const ToolContext c = r.editor->canvas_tools().tool_context();
    auto clone = make_tool_behaviour(tools::Press::clone);
    ASSERT_TRUE(clone);
    Modifiers alt;
    alt.alt = true;
    clone->press(c, {{10.7, 20.2}, 10.7, 20.2, 1, alt});
    EXPECT_FALSE(clone->dragging());
    EXPECT_EQ(r.editor->tool_state().clone_source(), (tools::ToolState::Pixel{10, 20}));
    EXPECT_EQ(r.toasts.last(), "Source set. Now paint where it should go.");

    clone->press(c, {{60, 60}, 60, 60, 1, {}});
    ASSERT_TRUE(clone->dragging());
    clone->move(c, {70, 60}, {});
    clone->cancel();
    EXPECT_FALSE(clone->dragging());
    EXPECT_EQ(r.tab().steps.size(), 1u);

    clone->press(c, {{60, 60}, 60, 60, 1, {}});
    clone->move(c, {70, 60}, {});
    clone->release(c, {});
    EXPECT_FALSE(clone->dragging());
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Clone");
    finish_strokes_behind(true);
}

}  // namespace
}  // namespace tool_behaviours_test
}  // namespace corvel_app::editor::test
