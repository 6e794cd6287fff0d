// The canvas tools' background work on a manual executor: histograms keyed by tab and picture,
// saved selections read back, the liquify Start over, and the navigator's small picture.
#include "canvas_rig.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::test {
namespace canvas_tasks_test {
namespace {

// Runs the canvas tools' background work by hand and checks what it leaves in shared state, in the
// tab and in the liquify session. A histogram job waits in the manual executor until the test
// drains it, then puts its result and key into the state the test holds. A loaded selection skips
// the reading and goes straight to the finishing function with the id of the tab it was meant for.
// Liquify needs no executor here: it is begun, dragged, reset and cancelled in that order on one
// rig.
TEST(CanvasTasks, HistogramsFollowTheShownTabNotOnlyItsCounter) {
    CanvasRig r;
    tasks::ManualExecutor ex;
    auto state = std::make_shared<tasks::HistogramState>();
    r.white(20, 10);
    const std::uint32_t first = r.tab().id;
    tasks::refresh_histogram(r.editor->shown_tab_reading(), state, ex);
    tasks::refresh_histogram(r.editor->shown_tab_reading(), state, ex);  // one job at a time
    EXPECT_EQ(ex.back.size(), 1u);
    EXPECT_TRUE(ex.posted_low.back()) << "behind the window's own work";
    ex.drain();
    ASSERT_TRUE(state->histograms);
    EXPECT_EQ(state->key, (tasks::HistogramKey{first, r.tab().edit_count}));
    // The picture is 20 by 10 and white throughout, so its 200 pixels fall into the brightest bin.
    EXPECT_EQ(state->histograms->luminosity[255], 200u);

    // A second picture with the same picture counter: its own histogram is computed.
    raster::Document d = ops_test::document(5, 5);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 5, 5}, {0, 0, 0, 1}));
    r.add(std::move(d), std::nullopt);
    // Guards the premise of this half: with equal counters only the tab id in the key can show
    // that the kept histogram is out of date.
    ASSERT_EQ(r.tab().edit_count, r.editor->tabs[0].edit_count);
    tasks::refresh_histogram(r.editor->shown_tab_reading(), state, ex);
    EXPECT_EQ(ex.back.size(), 1u);
    ex.drain();
    EXPECT_EQ(state->key->tab_id, r.tab().id);
    // Here 5 by 5 black pixels give 25 in the darkest bin.
    EXPECT_EQ(state->histograms->luminosity[0], 25u);
    // Up to date: nothing starts.
    tasks::refresh_histogram(r.editor->shown_tab_reading(), state, ex);
    EXPECT_TRUE(ex.back.empty());
}

TEST(CanvasTasks, ALoadedSelectionCombinesOrSaysItCouldNotBeRead) {
    // at_old is expected inside the selection already there, at_new inside the loaded one; steps
    // includes the opening step, so 1 means nothing was committed.
    struct Case {
        const char* name;
        bool has_mask;
        std::uint8_t mode;
        bool other_tab;
        float at_old, at_new;
        std::size_t steps;
        const char* toast;
    };
    const Case cases[] = {
        {"unreadable", false, 0, false, 1, 0, 1, "That saved selection could not be read."},
        {"new", true, 0, false, 0, 1, 2, ""},
        {"add", true, 1, false, 1, 1, 2, ""},
        {"another tab shown", true, 0, true, 1, 0, 1, ""},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 100);
        r.tab().selection = ops_test::selection_with({0, 0, 10, 10}, 1);
        // One past the only tab's id names a tab that is not shown, and the result must then be
        // dropped without a step or a message.
        const std::uint32_t id = r.tab().id + (c.other_tab ? 1 : 0);
        std::optional<Selection> mask;
        // An absent mask is how a failed reading arrives at the finishing function.
        if (c.has_mask) mask = ops_test::selection_with({50, 50, 60, 60}, 1);
        tasks::finish_load_saved_selection(r.editor->selection_paths(), id, c.mode,
                                           std::move(mask));
        // Pixel 5, 5 lies only in the old square and 55, 55 only in the loaded one, so the pair
        // tells replacing (0, 1) from adding (1, 1).
        EXPECT_EQ(r.selected(5, 5), c.at_old) << c.name;
        EXPECT_EQ(r.selected(55, 55), c.at_new) << c.name;
        EXPECT_EQ(r.tab().steps.size(), c.steps) << c.name;
        EXPECT_EQ(r.toasts.last(), c.toast) << c.name;
        if (c.steps == 2) {
            EXPECT_EQ(r.last_label(), "Load selection");
        }
    }
}

TEST(CanvasTasks, LiquifyStartOverGivesAFreshMeshAndThePictureAsItWas) {
    CanvasRig r;
    r.white(1000, 600);
    ASSERT_TRUE(r.editor->canvas_tools().begin_liquify());
    r.drag({{500, 300}, {560, 300}});
    // Makes sure the drag really bent the mesh; on an untouched one the checks after the reset
    // would prove nothing.
    ASSERT_NE(r.editor->canvas_tools_part().liquify->mesh.moved_rect(), (IntRect{}));
    r.editor->canvas_tools().reset_liquify();
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->mesh.cols, 169u);
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->mesh.rows, 102u);
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->mesh.moved_rect(), (IntRect{}));
    // A reset keeps the session open, so there is still a preview document to read; only the
    // cancel below ends it.
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_EQ(
        ops_test::pixel(*r.editor->preview_part().document()->layers[0].content_image(), 560, 300),
        (std::vector<float>{1, 1, 1, 1}));
    r.editor->canvas_tools().cancel_liquify();
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    r.editor->canvas_tools().reset_liquify();  // not running: nothing
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
}

}  // namespace
}  // namespace canvas_tasks_test
}  // namespace corvel_app::editor::test
