/*
 * Runs document steps as background jobs against a fake editor and an executor turned by hand, so
 * an edit can fall at a chosen moment between a job's snapshot and its commit. A job computes on a
 * snapshot of its tab and hands back the result with the change count it started from. The tab
 * takes it only while that count still holds; otherwise the job runs again on the newer state. The
 * job tests share one multiplying operation, so the final red value tells which state a run
 * started from. The last test calls the commit rule directly.
 */
#include "corvel_app/editor/tasks/step_jobs.h"

#include <gtest/gtest.h>

#include <map>

#include "corvel_app_ops/fixtures.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::tasks {
namespace step_jobs_test {
namespace {

using namespace std::chrono_literals;
using ops_test::add_pixel_layer;
using ops_test::image_with;

// The editor as the jobs see it: tabs by id, committing with the real commit rule.
class FakeEditor : public StepJobHost {
  public:
    // No snapshot for an id without a tab, so a launch on a closed tab has nothing to work on.
    std::optional<TabSnapshot> snapshot_tab(std::uint32_t id) override {
        auto it = tabs.find(id);
        if (it == tabs.end()) return std::nullopt;
        // Qualified, because inside the class this method's own name hides the free function.
        return tasks::snapshot_tab(it->second);
    }
    std::optional<std::uint64_t> tab_change_count(std::uint32_t id) override {
        auto it = tabs.find(id);
        if (it == tabs.end()) return std::nullopt;
        return it->second.change_count;
    }
    // A missing tab goes on as a null pointer, which the commit rule answers with `stale`, as it
    // does a changed tab. Refusals are kept aside because the answer alone does not show them: a
    // refused step and one that changed nothing both end as `done`.
    FinishAnswer finish_step_job(const std::string& label, StepResult result,
                                 std::uint64_t change_count, std::uint32_t id) override {
        auto it = tabs.find(id);
        FinishReport r = commit_step_result(it == tabs.end() ? nullptr : &it->second, change_count,
                                            label, std::move(result), Instant{});
        if (r.refusal) refusals.push_back(*r.refusal);
        return r.answer;
    }

    // The one layer is filled with 1.0, so the red after a single job equals its factor. The
    // reference stays good while other tabs are added or erased, since a map does not move its
    // elements; it ends when this id is erased.
    DocumentTab& add_tab(std::uint32_t id) {
        raster::Document d = ops_test::document(512, 512);
        const auto layer =
            add_pixel_layer(d, image_with(raster::ColourMode::rgb, {0, 0, 512, 512}, {1, 1, 1, 1}));
        DocumentTab& tab = tabs.emplace(id, DocumentTab(std::move(d), "Opened")).first->second;
        tab.id = id;
        tab.active_layer = layer;
        return tab;
    }

    std::map<std::uint32_t, DocumentTab> tabs;
    std::vector<EditRefusal> refusals;
};

// Multiplies the red of the active layer's pixel (0, 0) by `factor`; counts its runs.
StepOperation scale_red(float factor, std::shared_ptr<int> runs = std::make_shared<int>(0)) {
    return std::make_shared<const StepFunction>(
        [factor, runs](raster::Document& d, const StepContext& c) -> ops::EditResult<StepOutcome> {
            // Counted before the layer check, so a run that refuses counts as well.
            ++*runs;
            // The layer comes from the context and not from the tab, which leaves it to the job
            // which layer a rerun works on.
            if (!c.active_layer) return common::err(EditRefusal::choose_layer_first);
            raster::Layer* l = d.layer_by_id_mut(*c.active_layer);
            auto px = l->content_image()->read_rect({0, 0, 1, 1});
            px.data[0] *= factor;
            l->content_image()->write_buffer(0, 0, px);
            return StepOutcome{std::nullopt, {}, IntRect{0, 0, 1, 1}};
        });
}

float red(const DocumentTab& tab, std::uint32_t layer) {
    return raster::find_layer_by_id(tab.document(), layer)
        ->content_image()
        ->read_rect({0, 0, 1, 1})
        .data[0];
}

// A stroke made on the UI thread: one ordinary commit.
void paint(DocumentTab& tab, float value) {
    // Paints on a clone, so the step before keeps its pixels for an undo to come back to.
    raster::Document d = tab.document().shallow_clone();
    d.layer_by_id_mut(*tab.active_layer)
        ->content_image()
        ->write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 4, value));
    tab.coalesce_time.reset();
    tab.push_step("Paint", std::move(d), {}, {});
    // Moves the change count on; a result computed before this stroke is stale from here.
    tab.note_change(IntRect{0, 0, 1, 1}, Instant{});
}

struct Fixture {
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    ManualExecutor exec;
    // Declared last: members are built in order, and this one needs the two above.
    StepJobs jobs{editor, exec};
};

// The first run turns 1.0 into 0.5 but lands on a changed tab and is thrown away. The second
// starts from the painted 0.8 and gives 0.8 x 0.5 = 0.4, hence two runs for one committed step.
TEST(StepJobs, AStrokeDuringAFilterComesFirstAndTheFilterRunsAgainAfterIt) {
    Fixture f;
    DocumentTab& tab = f.editor->add_tab(1);
    const auto layer = *tab.active_layer;
    auto runs = std::make_shared<int>(0);
    f.jobs.launch(1, "Blur", scale_red(0.5f, runs));
    paint(tab, 0.8f);  // while the filter computes
    f.exec.drain();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[1].label, "Paint");
    EXPECT_EQ(tab.steps[2].label, "Blur");
    EXPECT_FLOAT_EQ(red(tab, layer), 0.4f);
    EXPECT_EQ(*runs, 2);
    EXPECT_EQ(f.jobs.pending(1), 0u);
}

// The job is launched on 0.6 and the undo goes back to 1.0, so the rerun gives 0.5 and not 0.3. It
// commits after the first step, where "Paint" was waiting to be redone, and takes its place.
TEST(StepJobs, UndoBeforeTheEndReplacesTheRedoBranch) {
    Fixture f;
    DocumentTab& tab = f.editor->add_tab(1);
    const auto layer = *tab.active_layer;
    paint(tab, 0.6f);
    f.jobs.launch(1, "Blur", scale_red(0.5f));
    tab.undo_step();
    tab.note_change(std::nullopt, Instant{});
    f.exec.drain();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps[1].label, "Blur");
    EXPECT_FLOAT_EQ(red(tab, layer), 0.5f);  // computed on the undone state
}

// 1.0 x 0.5 x 0.25 = 0.125 shows that the second job built on the first one's result. The product
// is the same in either order, so it is the labels that prove the order.
TEST(StepJobs, JobsOfOneTabLandInTheOrderTheyWereApplied) {
    Fixture f;
    DocumentTab& tab = f.editor->add_tab(1);
    const auto layer = *tab.active_layer;
    f.jobs.launch(1, "Slow", scale_red(0.5f));
    f.jobs.launch(1, "Fast", scale_red(0.25f));
    // Only the first has started: the second takes its snapshot when the first has ended.
    EXPECT_EQ(f.exec.back.size(), 1u);
    EXPECT_EQ(f.jobs.pending(1), 2u);
    f.exec.drain();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[1].label, "Slow");
    EXPECT_EQ(tab.steps[2].label, "Fast");
    EXPECT_FLOAT_EQ(red(tab, layer), 0.125f);
}

TEST(StepJobs, TabsAreIndependentAndAClosedTabEndsItsJobsSilently) {
    Fixture f;
    DocumentTab& a = f.editor->add_tab(1);
    f.editor->add_tab(2);
    f.jobs.launch(1, "Blur", scale_red(0.5f));
    f.jobs.launch(2, "Blur", scale_red(0.5f));
    EXPECT_EQ(f.exec.back.size(), 2u);  // one line per tab, both running
    // Erased between the launch and the landing: the job must end without a refusal, since no tab
    // is left to show one for.
    f.editor->tabs.erase(2);
    f.exec.drain();
    EXPECT_EQ(a.steps.size(), 2u);
    EXPECT_TRUE(f.editor->refusals.empty());
    EXPECT_EQ(f.jobs.pending(2), 0u);
    // A launch on a tab that is gone does nothing.
    f.jobs.launch(2, "Blur", scale_red(0.5f));
    EXPECT_TRUE(f.exec.back.empty());
}

TEST(StepJobs, ARerunKeepsTheLayerItWasAppliedToAndRefusesWhenItIsGone) {
    Fixture f;
    DocumentTab& tab = f.editor->add_tab(1);
    const auto first = *tab.active_layer;
    raster::Document two = tab.document().shallow_clone();
    const auto second =
        add_pixel_layer(two, image_with(raster::ColourMode::rgb, {0, 0, 1, 1}, {1, 0, 0, 1}));
    tab.push_step("New Layer", std::move(two), {}, {});
    tab.note_change(std::nullopt, Instant{});
    // The job is to belong to the older layer, so that one is made active before the launch.
    tab.active_layer = first;

    f.jobs.launch(1, "Blur", scale_red(0.5f));
    // The changed count forces a rerun while another layer is active. Had the rerun read the tab's
    // active layer, `second` would end at 0.5 and `first` would stay at 1.0.
    tab.active_layer = second;  // clicked meanwhile
    tab.note_change(std::nullopt, Instant{});
    f.exec.drain();
    EXPECT_FLOAT_EQ(red(tab, first), 0.5f);
    EXPECT_FLOAT_EQ(red(tab, second), 1.0f);

    f.jobs.launch(1, "Blur", scale_red(0.5f));  // on `second`
    raster::Document without = tab.document().shallow_clone();
    // The rerun now finds its layer gone and gets no layer at all, rather than the one active at
    // that time. The operation then refuses, and no step is added to those counted below.
    without.remove_layer(second);
    tab.push_step("Delete Layer", std::move(without), {}, {});
    tab.note_change(std::nullopt, Instant{});
    const auto steps = tab.steps.size();
    f.exec.drain();
    EXPECT_EQ(tab.steps.size(), steps);
    EXPECT_EQ(f.editor->refusals, std::vector<EditRefusal>{EditRefusal::choose_layer_first});
}

TEST(StepJobs, FromTheFourthStaleRunAJobWaitsForTheTabToSettle) {
    Fixture f;
    DocumentTab& tab = f.editor->add_tab(1);
    auto runs = std::make_shared<int>(0);
    f.jobs.launch(1, "Blur", scale_red(0.5f, runs));
    // Every run finds the tab changed: three reruns follow at once, the fourth waits.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f.exec.back.size(), 1u) << i;
        f.exec.run_background();
        // Painted after the computing and before the landing, so each of the four results arrives
        // stale.
        paint(tab, 0.9f);
        f.exec.run_foreground();
    }
    EXPECT_EQ(*runs, 4);
    EXPECT_TRUE(f.exec.back.empty());
    EXPECT_EQ(f.jobs.pending(1), 1u);  // waiting, not dropped

    // Edits keep coming: the wait starts again after each.
    f.exec.advance(600ms);
    paint(tab, 0.9f);
    // 1200 ms have passed since the fourth run, but only 600 ms since the last stroke, so the job
    // still waits.
    f.exec.advance(600ms);
    EXPECT_TRUE(f.exec.back.empty());
    f.exec.advance(1000ms);
    f.exec.drain();
    // The fifth run meets no further edit and commits.
    EXPECT_EQ(*runs, 5);
    EXPECT_EQ(tab.steps.back().label, "Blur");
    EXPECT_EQ(f.jobs.pending(1), 0u);
}

// Only the jobs object goes away; the editor and the executor stay, so the posted work still runs
// and the tab can be checked for having its opening step alone.
TEST(StepJobs, ResultsOfAGoneEditorAreDropped) {
    auto editor = std::make_shared<FakeEditor>();
    ManualExecutor exec;
    auto jobs = std::make_unique<StepJobs>(editor, exec);
    editor->add_tab(1);
    jobs->launch(1, "Blur", scale_red(0.5f));
    jobs.reset();
    exec.drain();
    EXPECT_EQ(editor->tabs.at(1).steps.size(), 1u);
}

TEST(StepCommit, TheCommitRule) {
    FakeEditor e;
    DocumentTab& tab = e.add_tab(1);
    // Each call clones the document as it stands then. The last field is the refusal, none here.
    auto result = [&](std::optional<IntRect> changed, SelectionChange sel = {}) {
        return StepResult{tab.document().shallow_clone(), StepOutcome{std::nullopt, sel, changed},
                          std::nullopt};
    };
    const auto count = tab.change_count;
    EXPECT_EQ(commit_step_result(&tab, count + 1, "X", result({}), Instant{}).answer,
              FinishAnswer::stale);
    EXPECT_EQ(commit_step_result(nullptr, count, "X", result({}), Instant{}).answer,
              FinishAnswer::stale);
    auto refused = commit_step_result(
        &tab, count, "X", StepResult{std::nullopt, {}, EditRefusal::select_area_first}, Instant{});
    EXPECT_EQ(refused.answer, FinishAnswer::done);
    EXPECT_EQ(refused.refusal, EditRefusal::select_area_first);
    // An empty changed rectangle with no selection change means nothing happened: the job is
    // finished, but no step is pushed.
    EXPECT_EQ(commit_step_result(&tab, count, "X", result(IntRect{0, 0, 0, 0}), Instant{}).answer,
              FinishAnswer::done);
    EXPECT_EQ(tab.steps.size(), 1u);

    // A new selection that stores nothing but reads 1.0 everywhere is kept: it selects all.
    SelectionChange all{SelectionChange::Kind::replace,
                        Selection::new_mask_filled(ops_test::pool(), 1.0f)};
    // Set beforehand so the check below shows that a commit clears it.
    tab.coalesce_time = Instant{};
    auto done = commit_step_result(&tab, count, "Select", result(std::nullopt, all), Instant{});
    EXPECT_EQ(done.answer, FinishAnswer::committed);
    EXPECT_TRUE(tab.selection);
    EXPECT_FALSE(tab.coalesce_time);
    SelectionChange empty{SelectionChange::Kind::replace,
                          Selection::new_selection(ops_test::pool())};
    // The count is read afresh, because `count` dates from before the commit above. A selection
    // that selects nothing leaves the tab without one, yet still makes a step: the opening one and
    // two "Select" give three.
    commit_step_result(&tab, tab.change_count, "Select", result(std::nullopt, empty), Instant{});
    EXPECT_FALSE(tab.selection);
    EXPECT_EQ(tab.steps.size(), 3u);
}

}  // namespace
}  // namespace step_jobs_test
}  // namespace corvel_app::editor::tasks
