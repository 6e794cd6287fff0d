// The History tab's handlers on an editor: going to a row and cutting the history short (the
// saved marker goes with its step), the edits a recording keeps as a named action in
// "actions.json", and playing as one step in the background (refusals commit nothing, undo
// brings the selection back). The actions part's own changes are tested without an editor
// (actions_part_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor {
namespace history_handlers_test {
namespace {

namespace fs = std::filesystem;

using test_support::FakeToasts;

// The process id and the object's own address go into the name, so tests run in parallel and two
// folders alive in one test do not collide. The destructor deletes the folder, so pass it by
// reference: a copy would delete it a second time, and too early.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("lumara-history-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// The toasts and the executor are declared before the editor because the editor gets plain
// pointers to them. Members are destroyed in reverse order, so the rig lets go of the editor
// first.
struct Rig {
    FakeToasts toasts;
    tasks::ManualExecutor executor;
    std::shared_ptr<Editor> editor;

    explicit Rig(std::optional<fs::path> data = std::nullopt, bool background = false) {
        EditorServices s;
        s.toasts = &toasts;
        // Without this the editor has no executor at all, and playing must finish inside the call.
        // With it, jobs wait until a test drains them.
        if (background) s.executor = &executor;
        editor = Editor::create(s, EditorStart{{}, std::move(data)});
    }
    // An editor started over a data folder holding `saved`.
    Rig(const TempDir& data, const std::vector<actions::Action>& saved, bool background)
        : Rig(holding(data, saved), background) {}
    // Runs while the delegated constructor's arguments are worked out, so the actions are on disk
    // before the editor starts over the folder. Saving later would be too late for that start.
    static fs::path holding(const TempDir& data, const std::vector<actions::Action>& saved) {
        EXPECT_TRUE(
            actions::ActionsStore(data.path, actions::catalogue_filter_rule()).save(saved).ok());
        return data.path;
    }
    // The opened picture is step 0, so five extra steps give six in all, with step 5 current. The
    // extra steps keep the tab's layer and selection and differ only by label.
    Editor::Tab& picture(std::size_t extra_steps = 0) {
        raster::Document d = ops_test::document(8, 8);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0.2f, 0.4f, 0.6f, 1}));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *editor->current_tab();
        editor->set_active_layer(tab.document().layers.back().id);
        for (std::size_t i = 0; i < extra_steps; ++i)
            editor->commit_document("Step " + std::to_string(i + 1), tab.document().shallow_clone(),
                                    {tab.active_layer, tab.selection}, std::nullopt);
        return *editor->current_tab();
    }
    // Plays as the History tab does: fitting the played picture, with the editor's background.
    void play(std::size_t index) {
        // The callback can sit in a waiting job, so it holds the editor weakly. A strong pointer
        // would keep the editor alive for as long as the job does. If the editor is gone by then,
        // the fit is skipped.
        const std::weak_ptr<Editor> weak = editor;
        handlers::play_action(
            editor->actions_part(),
            {editor->command_roads().document_editing_handle(), editor->step_jobs_handle(),
             editor->canvas_tools(), editor->services().executor, editor->handlers_part(),
             [weak] {
                 if (auto e = weak.lock()) e->canvas_refresh().fit_on_screen(std::nullopt);
             }},
            index);
    }
    void record_auto_tone(int times = 1) {
        for (int i = 0; i < times; ++i) editor->command_roads().auto_correct(0);
    }
};

// The cut begins at the step asked for or at the first undone step, whichever comes first. With 1
// current and 4 asked for, that is step 2, so steps 0 and 1 remain. With 5 current and 3 asked
// for, it is step 3, so three steps remain.
TEST(HistoryRows, DeletingCutsTheHistoryAsTheTableSays) {
    const struct {
        std::size_t current, remove, steps_left, current_after;
        std::optional<std::size_t> saved_before, saved_after;
    } cases[] = {
        // Current 5: deleting 3 goes back to 2; the saved marker on 4 is forgotten.
        {5, 3, 3, 2, 4, std::nullopt},
        // Four steps undone: deleting 4 drops 2 to 5 and leaves 1 current.
        {1, 4, 2, 1, 1, 1},
        // The marker on a kept step stays.
        {5, 3, 3, 2, 1, 1},
        // Step 0 is never deleted.
        {5, 0, 6, 5, 0, 0},
        // An index past the history does nothing.
        {5, 6, 6, 5, 0, 0},
    };
    for (const auto& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture(5);
        // The marker is set by hand, as nothing is written to a file here. Only its place relative
        // to the cut matters: before the cut it stays, and at or after it is cleared.
        tab.saved_step = c.saved_before;
        handlers::go_to_history_row(r.editor->history_tab_roads(), c.current);
        // Stops the row early, since the counts below mean nothing if the starting step was not
        // reached.
        ASSERT_EQ(tab.current_step, c.current);
        handlers::delete_history_steps(r.editor->history_tab_roads(), c.remove);
        EXPECT_EQ(tab.steps.size(), c.steps_left) << c.remove;
        EXPECT_EQ(tab.current_step, c.current_after) << c.remove;
        EXPECT_EQ(tab.saved_step, c.saved_after) << c.remove;
    }
}

TEST(HistoryRows, ClicksWaitForAGestureAndTheLastRowRedoesEverything) {
    Rig r;
    Editor::Tab& tab = r.picture(3);
    // Two undos from step 3 leave step 1 current with steps 2 and 3 still in the list, so the
    // click on row 3 below has something to redo.
    r.editor->undo_redo(true, r.editor->now());
    r.editor->undo_redo(true, r.editor->now());
    ASSERT_EQ(tab.current_step, 1u);
    // Both clicks would be valid at any other time: row 3 exists and step 1 may be deleted. Only
    // the gesture flag can hold them back.
    CanvasToolsTesting::held(r.editor->canvas_tools()).gesture_active = true;
    handlers::go_to_history_row(r.editor->history_tab_roads(), 3);
    handlers::delete_history_steps(r.editor->history_tab_roads(), 1);
    EXPECT_EQ(tab.current_step, 1u);
    EXPECT_EQ(tab.steps.size(), 4u);
    CanvasToolsTesting::held(r.editor->canvas_tools()).gesture_active = false;
    // The same click goes through once the gesture is over. The refused one was dropped and not
    // queued, as the current step was still 1 until now.
    handlers::go_to_history_row(r.editor->history_tab_roads(), 3);
    EXPECT_EQ(tab.current_step, 3u);
    handlers::go_to_history_row(r.editor->history_tab_roads(), 9);  // gone from the list meanwhile
    EXPECT_EQ(tab.current_step, 3u);
}

TEST(HistoryRows, TheHistoryBrushPaintsBackToTheCurrentStep) {
    Rig r;
    Editor::Tab& tab = r.picture(1);
    handlers::set_history_brush_source(r.editor->history_tab_roads(), &r.toasts);
    EXPECT_EQ(r.toasts.last(), "The history brush now paints back to this step.");
    // The source must be kept under this tab's id. Comparing the number of layers shows that a
    // real picture was taken, though not that its pixels match.
    EXPECT_EQ(r.editor->canvas_tools().history_source(tab.id).layers.size(),
              tab.document().layers.size());
}

TEST(RecordedActions, TheEditsOfARecordingAreSavedAsANamedAction) {
    TempDir dir;
    Rig r(dir.path);
    r.picture();
    ActionsPart& part = r.editor->actions_part();
    // The first pass records one edit and the second two, so the saved actions can be told apart
    // by length as well as by number.
    for (int i = 0; i < 2; ++i) {
        part.start_recording();
        r.record_auto_tone(i + 1);
        // Must be read before the recording stops, as it looks through a pointer-like value that
        // is only filled while one runs.
        EXPECT_EQ(part.recording()->size(), std::size_t(i + 1));
        part.stop_recording();
    }
    ASSERT_EQ(part.actions().size(), 2u);
    EXPECT_EQ(part.actions()[1].name, "Action 2");
    EXPECT_EQ(part.actions()[1].steps.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<actions::step::Auto>(part.actions()[1].steps[0]));
    EXPECT_EQ(r.toasts.last(), "Saved “Action 2”.");
    std::ifstream in(dir.path / "actions.json");
    std::stringstream text;
    text << in.rdbuf();
    // The quotes are part of the search, so the name has to stand in the file as a whole JSON
    // string. The first editor is still open, so stopping the recording must have written the file
    // already.
    EXPECT_NE(text.str().find("\"Action 2\""), std::string::npos);
    // A new editor over the same folder reads them back.
    Rig again(dir.path);
    ASSERT_EQ(again.editor->actions_part().actions().size(), 2u);
    EXPECT_EQ(again.editor->actions_part().actions()[0].name, "Action 1");
}

// The selection is made first so that the play has something to drop and the undo something to
// restore. Both must travel in the same history step as the new layer.
TEST(RecordedActions, PlayIsOneBackgroundStepAndUndoBringsTheSelectionBack) {
    TempDir dir;
    Rig r(dir, {{"Tone", {actions::step::Auto{actions::AutoHow::tone}}}}, true);
    Editor::Tab& tab = r.picture();
    r.editor->selection_paths().apply_selection_change("Select",
                                                       ops_test::selection_with({0, 0, 4, 4}, 1));
    const std::size_t steps = tab.steps.size();
    const std::size_t layers = tab.document().layers.size();
    r.play(0);
    // The step's label, "Play Tone", is put into the progress text, so the toast and the history
    // row name the job alike.
    EXPECT_EQ(r.toasts.last(), "Applying Play Tone…");
    EXPECT_EQ(tab.steps.size(), steps);  // nothing until the job ends
    // The job runs here, on the test's own thread, so the checks on either side see the state just
    // before and just after it.
    r.executor.drain();
    ASSERT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.current_history_step().label, "Play Tone");
    EXPECT_GT(tab.document().layers.size(), layers);
    EXPECT_FALSE(tab.selection.has_value());
    r.editor->undo_redo(true, r.editor->now());
    EXPECT_TRUE(tab.selection.has_value());
    EXPECT_EQ(tab.document().layers.size(), layers);
}

TEST(RecordedActions, ARefusedPlayCommitsNothingAndSaysWhy) {
    // Both ways of running must refuse alike: at once inside the call, or later when the job is
    // drained. Without a background nothing is queued, and draining does nothing.
    for (const bool background : {false, true}) {
        TempDir dir;
        // The first step could succeed alone, while the second asks for a size of 0 x 0 and is
        // refused. The unchanged step count then shows that an action is applied whole or not at
        // all.
        Rig r(dir,
              {{"Big",
                {actions::step::Auto{actions::AutoHow::tone},
                 actions::step::ImageSize{0, 0, raster::ResampleFilter::bicubic}}}},
              background);
        Editor::Tab& tab = r.picture();
        r.editor->selection_paths().apply_selection_change(
            "Select", ops_test::selection_with({0, 0, 4, 4}, 1));
        const std::size_t steps = tab.steps.size();
        r.play(0);
        r.executor.drain();
        EXPECT_EQ(tab.steps.size(), steps);
        // A successful play drops the selection, so finding it still here shows that the refusal
        // left the tab's state alone too.
        EXPECT_TRUE(tab.selection.has_value());
        ASSERT_FALSE(r.toasts.shown.empty());
        EXPECT_TRUE(r.toasts.shown.back().sticky);
        EXPECT_EQ(r.toasts.last(), "That is too large.");
    }
}

TEST(RecordedActions, PlayWithoutAPictureOrAnActionDoesNothing) {
    TempDir dir;
    Rig r(dir, {{"A", {actions::step::Flatten{}}}}, true);
    // First there is an action but no picture, then a picture but no action at index 1 of a list
    // of one. Neither may queue a job or show a toast, not even the progress text.
    r.play(0);
    r.picture();
    r.play(1);
    EXPECT_TRUE(r.executor.back.empty());
    EXPECT_TRUE(r.toasts.shown.empty());
}

// The refused value must leave the earlier choice standing. Choosing TIFF first makes that
// visible, as a fall back to some other format would fail the last check.
TEST(RecordedActions, BatchFormatTakesOnlyOfferedFormats) {
    Rig r;
    handlers::set_batch_format(r.editor->files_part(), 3);
    EXPECT_EQ(r.editor->files_part().folder_run_format(), picture_io::ExportFormat::tiff);
    handlers::set_batch_format(r.editor->files_part(), 6);  // GIF is never offered
    EXPECT_EQ(r.editor->files_part().folder_run_format(), picture_io::ExportFormat::tiff);
}

}  // namespace
}  // namespace history_handlers_test
}  // namespace corvel_app::editor
