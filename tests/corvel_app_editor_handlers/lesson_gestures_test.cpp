// The guide steps the canvas gestures and the commands report to a running Learn guide: each
// finished gesture or command marks its own step and no other.
#include <set>

#include "canvas_rig.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "shell/learn/lesson_events.h"
#include "support/canvas_tools_testing.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor::test {
namespace lesson_gestures_test {
namespace {

shell::RunningGuide every_step() {
    shell::RunningGuide g{{}, "all", "All", {}};
    for (const char* s : {"select", "spots", "shape", "arrange", "mask", "smooth", "text", "tone"})
        g.steps.push_back({s, s});
    return g;
}

TEST(LessonGestures, EachGestureMarksItsStep) {
    struct Case {
        const char* what;
        Tool tool;
        bool mask_editing;
        bool with_selection;
        std::vector<std::pair<double, double>> drag;
        std::set<std::string> done;
    } cases[] = {
        {"select by painting", Tool::paint_select, false, false, {{10, 10}, {30, 10}}, {"select"}},
        {"move", Tool::move, false, false, {{10, 10}, {30, 10}}, {"arrange"}},
        {"a move by nothing", Tool::move, false, false, {{10, 10}, {10, 10}}, {}},
        {"shape", Tool::shapes, false, false, {{10, 10}, {30, 30}}, {"shape"}},
        {"red eye", Tool::red_eye, false, false, {{10, 10}}, {"spots"}},
        {"patch", Tool::patch, false, true, {{30, 30}, {50, 30}}, {"spots"}},
        {"clone", Tool::clone, false, false, {{60, 60}, {70, 60}}, {"spots"}},
        // The one spot tool of the simple mode, the tool the guides pick for their spot step.
        {"remove spots", Tool::remove_spots, false, false, {{40, 40}, {50, 40}}, {"spots"}},
        {"brush on the mask", Tool::brush, true, false, {{10, 10}, {30, 10}}, {"mask"}},
        {"brush on the pixels", Tool::brush, false, false, {{10, 10}, {30, 10}}, {}},
        {"soften", Tool::soften, false, false, {{10, 10}, {30, 10}}, {"smooth"}},
        {"text", Tool::text, false, false, {{10, 50}}, {"text"}},
        {"gradient reports nothing", Tool::gradient, false, false, {{0, 10}, {90, 10}}, {}},
    };
    for (const Case& c : cases) {
        shell::learn::lesson_progress().set_active_guide(every_step());
        CanvasRig r;
        raster::Document d = ops_test::document(100, 100);
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 100, 100}, {1, 1, 1, 1}));
        if (c.mask_editing) d.layers.back().mask = raster::Mask::create(d.pool, true);
        r.add(std::move(d), r.layer);
        TabRecordsTesting::layer_rows(r.editor->layer_queue()).of(r.tab().id).mask_editing =
            c.mask_editing;
        if (c.with_selection) r.tab().selection = ops_test::selection_with({20, 20, 40, 40}, 1);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        if (c.tool == Tool::clone)
            CanvasToolsTesting::tool_state(*r.editor).set_clone_source({10, 10});
        r.drag(c.drag);
        const shell::RunningGuide* g = shell::learn::lesson_progress().running();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->done, c.done) << c.what;
    }
    shell::learn::lesson_progress().set_active_guide(std::nullopt);
}

// The steps of commands and sheets reach the guide through the editor's hook, which a new
// editor sets to the guide itself: an automatic correction is the "tone" step.
TEST(LessonGestures, ACommandMarksItsStepInARealEditor) {
    shell::learn::lesson_progress().set_active_guide(every_step());
    CanvasRig r;
    raster::Document d = ops_test::document(40, 40);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 40, 40}, {0.2f, 0.4f, 0.6f, 1}));
    r.add(std::move(d), r.layer);
    r.editor->command_roads().auto_correct(0);  // Auto Tone
    const shell::RunningGuide* g = shell::learn::lesson_progress().running();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->done, std::set<std::string>{"tone"});
    shell::learn::lesson_progress().set_active_guide(std::nullopt);
}

}  // namespace
}  // namespace lesson_gestures_test
}  // namespace corvel_app::editor::test
