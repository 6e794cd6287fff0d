// The tool families' behaviours: the press of every tool with one goes to it, a behaviour keeps
// its own drag (so two of them do not share one), and a cancel forgets a drag without a step.
#include <gtest/gtest.h>

#include "canvas_rig.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor::test {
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
    r.editor->tool_settings().brush_size = 10;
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

// Through the canvas's input: a behaviour's drag counts as the gesture under way (so an undo
// waits for it), and closing the tools mid-drag drops it: the release then commits nothing.
TEST(ToolBehaviours, ABehavioursDragIsTheGestureUnderWayAndEndsWithTheTools) {
    CanvasRig r;
    r.white(100, 100);
    r.editor->tool_state().set_tool(Tool::red_eye);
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
        r.editor->tool_state().set_tool(k.tool);
        EXPECT_TRUE(r.editor->canvas_tools_part().behaviours.of(tools::traits(k.tool).press));
        r.press(40, 40);
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging() != nullptr, k.drags);
        EXPECT_EQ(r.editor->canvas_tools_part().middle_pan, k.tool == Tool::hand);
        r.release();
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging(), nullptr);
        EXPECT_FALSE(r.editor->canvas_tools_part().middle_pan);
    }
    // The families still handled by the canvas tools themselves have none.
    CanvasRig r;
    for (Tool t : {Tool::move, Tool::box_select, Tool::crop})
        EXPECT_FALSE(r.editor->canvas_tools_part().behaviours.of(tools::traits(t).press))
            << tool_key(t);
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

    r.editor->tool_state().set_tool(Tool::box_select);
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
    r.editor->tool_state().set_tool(Tool::clone);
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
}  // namespace corvel_app::editor::test
