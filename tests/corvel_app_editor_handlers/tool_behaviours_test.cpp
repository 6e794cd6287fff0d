// The tool families' behaviours: the press of every tool with one goes to it, a behaviour keeps
// its own drag (so two of them do not share one), and a cancel forgets a drag without a step.
#include <gtest/gtest.h>

#include "canvas_rig.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/tool_behaviour.h"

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
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(tool_key(k.tool)));
        CanvasRig r;
        r.white(100, 100);
        r.editor->tool_state().set_tool(k.tool);
        EXPECT_TRUE(r.editor->canvas_tools_part().behaviours.of(tools::traits(k.tool).press));
        r.press(40, 40);
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging() != nullptr, k.drags);
        r.release();
        EXPECT_EQ(r.editor->canvas_tools_part().behaviours.dragging(), nullptr);
    }
    // The families still handled by the canvas tools themselves have none.
    CanvasRig r;
    for (Tool t : {Tool::brush, Tool::move, Tool::box_select, Tool::crop, Tool::hand})
        EXPECT_FALSE(r.editor->canvas_tools_part().behaviours.of(tools::traits(t).press))
            << tool_key(t);
}

}  // namespace
}  // namespace tool_behaviours_test
}  // namespace corvel_app::editor::test
