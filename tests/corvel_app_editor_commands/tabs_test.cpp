/*
 * Drives a whole editor through its tabs: opening, showing, closing, quitting, undo and the choice
 * of a layer. The canvas, the prompts and the save, journal and start screen services are fakes
 * that note what the editor asked of them. Questions stay open until a test answers them, so the
 * state between question and answer can be checked too. Tab ids start at 1 and are never given
 * twice, while indexes shift as tabs close; the recorded lists hold ids, the editor calls mostly
 * take indexes.
 */
#include "corvel_app/editor/editor.h"

#include <gtest/gtest.h>

#include <deque>

#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor {
namespace tabs_test {
namespace {

// One number stands for the whole view, so a test can set it as if the user had zoomed and later
// see whether the editor brought it back. Only states made by `view_state` can be restored: the
// cast throws for a value of another type.
struct FakeCanvas : CanvasPort {
    int view = 0;  // the zoom level the user left the canvas at
    int refreshes = 0;
    void refresh(std::optional<IntRect>) override { ++refreshes; }
    std::any view_state() const override { return view; }
    void restore_view_state(const std::any& s) override { view = std::any_cast<int>(s); }
    void drop_drawn_tiles() override {}
};

// Holds the questions until the test answers them, first asked first.
using test_support::FakePrompt;
// Positions in the question's list of answers; they must follow the order the editor offers them
// in, which the close test checks.
constexpr std::size_t save = 0, dont_save = 1, cancel = 2;

// The services capture `this`, so a fixture must stay where it was built. The editor is declared
// last: it is built after the fakes and lists it reports to and destroyed before them.
struct Fixture {
    FakeCanvas canvas;
    FakePrompt prompt;
    std::vector<std::uint32_t> removed_entries, journalled, saved;
    int start_screens = 0;
    std::shared_ptr<Editor> editor =
        Editor::create(EditorServices{&canvas, &prompt,
                                      [this](std::uint32_t id, std::function<void(bool)> done) {
                                          saved.push_back(id);
                                          Editor::Tab* t = editor->tab_by_id(id);
                                          // Marks the shown step as the saved one, which makes the
                                          // tab clean, before reporting success. `done` may go on
                                          // to close the tab, so `t` must not be used after it.
                                          t->saved_step = t->current_step;
                                          done(true);
                                      },
                                      [this](std::uint32_t id) { journalled.push_back(id); },
                                      [this](std::uint32_t id) { removed_entries.push_back(id); },
                                      [this] { ++start_screens; }, [] {}});

    // Opens a tab at the end of the row and shows it, so with several pictures the last one opened
    // is active.
    void new_picture(const char* name) {
        raster::Document d = ops_test::document(64, 64);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
        editor->add_document_tab(std::move(d), std::string(name), std::nullopt);
    }
    // Pushes a step with the same pixels: a tab counts as changed by its steps, not by comparing
    // pictures.
    void edit(std::size_t index) {
        Editor::Tab& t = editor->tabs[index];
        t.push_step("Paint", t.document().shallow_clone(), {}, {});
        t.note_change(std::nullopt, Instant{});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& t : editor->tabs) out.push_back(t.record.name);
        return out;
    }
};

TEST(DocumentTabs, ANewPictureIsCleanAndClosesWithoutAQuestion) {
    Fixture f;
    f.editor->add_document_tab(ops_test::document(10, 10), std::nullopt, std::nullopt);
    Editor::Tab& tab = f.editor->tabs[0];
    EXPECT_EQ(tab.record.name, "Untitled");
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(tab.steps[0].label, "Opened");
    EXPECT_FALSE(tab.has_unsaved_changes());
    // Opening alone writes no recovery entry, yet closing below still asks for the entry of id 1
    // to be removed.
    EXPECT_TRUE(f.journalled.empty());
    f.editor->close_document_tab(0);
    EXPECT_TRUE(f.prompt.open.empty());
    EXPECT_TRUE(f.editor->tabs.empty());
    EXPECT_FALSE(f.editor->active_tab);
    EXPECT_EQ(f.start_screens, 1);
    EXPECT_EQ(f.removed_entries, std::vector<std::uint32_t>{1});
}

TEST(DocumentTabs, RemovingATabChoosesTheTabToShow) {
    struct Row {
        const char* what;
        std::size_t active, removed;
        // The index after the removal. With "c" active at 2 and "a" removed, it is 1, which is
        // still "c".
        std::optional<std::size_t> shown;
        std::vector<std::string> left;
    } rows[] = {
        {"the active middle tab gives the one after it", 1, 1, 1, {"a", "c"}},
        {"the active last tab gives the new last", 2, 2, 1, {"a", "b"}},
        {"a tab before the active one moves it down", 2, 0, 1, {"b", "c"}},
        {"a tab after the active one keeps it", 0, 2, 0, {"a", "b"}},
    };
    for (const Row& r : rows) {
        Fixture f;
        for (const char* n : {"a", "b", "c"}) f.new_picture(n);
        // Needed because opening the three pictures leaves the last one active.
        f.editor->activate_document_tab(r.active);
        f.editor->remove_document_tab(r.removed);
        EXPECT_EQ(f.editor->active_tab, r.shown) << r.what;
        EXPECT_EQ(f.names(), r.left) << r.what;
    }
    // With the start screen shown, closing a tab keeps the start screen.
    Fixture f;
    f.new_picture("a");
    f.new_picture("b");
    f.editor->show_start_screen();
    f.editor->remove_document_tab(0);
    EXPECT_FALSE(f.editor->active_tab);
    EXPECT_EQ(f.names(), std::vector<std::string>{"b"});
    // An index past the end is ignored.
    f.editor->remove_document_tab(7);  // nothing
    EXPECT_EQ(f.editor->tabs.size(), 1u);
}

TEST(DocumentTabs, IdsKeepGrowingAndEveryTabKeepsItsView) {
    Fixture f;
    // Each tab is drawn (fitted by the canvas area's first frame) before the next one opens.
    f.new_picture("a");
    f.editor->canvas_view().take_first_fit(f.editor->current_tab()->id);
    f.canvas.view = 4;
    f.new_picture("b");
    f.editor->canvas_view().take_first_fit(f.editor->current_tab()->id);
    f.canvas.view = 9;
    f.new_picture("c");
    f.editor->canvas_view().take_first_fit(f.editor->current_tab()->id);
    // Two tabs are left, with ids 1 and 3. An id taken from the number of tabs would now be 3
    // again; the next one must be 4.
    f.editor->remove_document_tab(1);
    f.new_picture("d");
    EXPECT_EQ(f.editor->tabs.back().id, 4u);
    f.editor->activate_document_tab(0);
    // The 4 was on the canvas when "b" opened and was kept for "a" at that moment; the 9 set later
    // belongs to "b".
    EXPECT_EQ(f.canvas.view, 4);
    f.editor->activate_document_tab(2);  // "d", seen again: back to where it was left
    EXPECT_EQ(f.editor->tabs[2].record.name, "d");
}

TEST(DocumentTabs, ATabNeverDrawnKeepsNoViewAndIsFittedWhenFirstShown) {
    Fixture f;
    f.new_picture("behind");  // opened, and another opens before any frame draws it
    f.canvas.view = 7;
    // Opening this tab leaves "behind" without a fit ever taken for it, so the 7 on the canvas
    // must not be stored as its view.
    f.new_picture("front");
    EXPECT_FALSE(f.editor->canvas_view().tab_views().of(f.editor->tabs[0].id).saved_view)
        << "the canvas's view was never this tab's";
    f.editor->canvas_view().take_first_fit(f.editor->current_tab()->id);
    f.editor->activate_document_tab(0);
    EXPECT_TRUE(f.editor->canvas_view().tab_views().of(f.editor->tabs[1].id).saved_view)
        << "a drawn tab keeps its view";
    EXPECT_FALSE(f.editor->canvas_view().tab_views().of(f.editor->tabs[0].id).fitted)
        << "its first frame fits it";
}

TEST(DocumentTabs, CloseAsksForAChangedTabAndFollowsTheAnswer) {
    Fixture f;
    f.new_picture("photo.png");
    f.edit(0);
    ASSERT_TRUE(f.editor->tabs[0].has_unsaved_changes());
    f.editor->close_document_tab(0);
    ASSERT_EQ(f.prompt.open.size(), 1u);
    // Refers into the list of open questions, so it is read before the answer below takes the
    // question away.
    const PromptRequest& q = f.prompt.open.front().request;
    EXPECT_EQ(q.message, "Save the changes to “photo.png”?");
    EXPECT_EQ(q.detail, "Changes you have not saved will be lost.");
    EXPECT_EQ(q.answers, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    EXPECT_EQ(q.default_answer, 0u);
    EXPECT_EQ(q.cancel_answer, 2u);

    f.prompt.answer(cancel);
    EXPECT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_TRUE(f.editor->tabs[0].has_unsaved_changes());

    f.editor->close_document_tab(0);
    // Counts as a cancel: the tab stays open with its changes.
    f.prompt.answer(std::nullopt);  // closed without an answer
    EXPECT_EQ(f.editor->tabs.size(), 1u);

    f.editor->close_document_tab(0);
    f.prompt.answer(dont_save);
    EXPECT_TRUE(f.editor->tabs.empty());
    // Twice for the same tab: once for giving up the changes, once for removing the tab.
    EXPECT_EQ(f.removed_entries, (std::vector<std::uint32_t>{1, 1}));

    Fixture g;
    g.new_picture("a");
    g.edit(0);
    g.editor->close_document_tab(0);
    // The fake save succeeds at once, so the close goes through within this call.
    g.prompt.answer(save);
    EXPECT_EQ(g.saved, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(g.editor->tabs.empty());
}

// Two ways of being clean: standing on the saved step, or having the edit count that was given up.
// The undo reaches the first, and the redo leaves it again.
TEST(DocumentTabs, UndoToTheSavedStepIsCleanAndAnEditAfterDontSaveIsNot) {
    Fixture f;
    f.new_picture("a");
    f.edit(0);
    Editor::Tab& tab = f.editor->tabs[0];
    tab.undo_step();
    EXPECT_FALSE(tab.has_unsaved_changes());
    tab.redo_step();
    // Sets what a "Don’t Save" leaves behind. It covers the edits up to this count only, so the
    // next edit makes the tab unsaved again.
    tab.saved_change_count = tab.edit_count;
    EXPECT_FALSE(tab.has_unsaved_changes());
    f.edit(0);
    EXPECT_TRUE(f.editor->tabs[0].has_unsaved_changes());
}

TEST(QuitPrompts, EveryChangedTabIsAskedInTurnShownFirst) {
    Fixture f;
    for (const char* n : {"a", "b", "c"}) f.new_picture(n);
    for (std::size_t i = 0; i < 3; ++i) f.edit(i);
    bool quit = false;
    f.editor->files_part().prompt_unsaved_on_quit([&] { quit = true; });
    for (std::size_t i = 0; i < 3; ++i) {
        // One question at a time: the next is asked only after the answer to this one.
        ASSERT_EQ(f.prompt.open.size(), 1u) << i;
        EXPECT_EQ(f.editor->active_tab, i);
        EXPECT_EQ(f.prompt.open.front().request.message,
                  "Save the changes to “" + f.names()[i] + "”?");
        f.prompt.answer(i == 1 ? save : dont_save);
    }
    EXPECT_TRUE(quit);
    // Ids are one more than the loop's index, so the save at index 1 is id 2, and the two given up
    // are 1 and 3.
    EXPECT_EQ(f.saved, std::vector<std::uint32_t>{2});
    EXPECT_EQ(f.removed_entries, (std::vector<std::uint32_t>{1, 3}));
}

// Answers are gathered during the walk and take effect only when it reaches its end, so a cancel
// at the second tab also takes back the "Don’t Save" of the first.
TEST(QuitPrompts, ACancelledWalkChangesNoTab) {
    Fixture f;
    for (const char* n : {"a", "b", "c"}) f.new_picture(n);
    for (std::size_t i = 0; i < 3; ++i) f.edit(i);
    bool quit = false;
    f.editor->files_part().prompt_unsaved_on_quit([&] { quit = true; });
    f.prompt.answer(dont_save);
    f.prompt.answer(cancel);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(f.prompt.open.empty());  // the third is not asked
    // The first answer was never applied: the tab still has its changes and its recovery entry.
    EXPECT_TRUE(f.editor->tabs[0].has_unsaved_changes());
    EXPECT_TRUE(f.removed_entries.empty());
    // So closing it later asks again instead of losing the work.
    f.editor->close_document_tab(0);
    EXPECT_EQ(f.prompt.open.size(), 1u);
}

TEST(UndoRedo, MovesTheShownTabAndRestoresItsLayerUnlessAGestureRuns) {
    Fixture f;
    f.new_picture("a");
    Editor::Tab& tab = f.editor->tabs[0];
    const auto first = *tab.active_layer;
    // The first pair is what an undo restores, the second what a redo restores. 77 is the id of no
    // layer, to see what happens when the stored one cannot be found.
    tab.push_step("Paint", tab.document().shallow_clone(), {LayerAndSelection{first, {}}},
                  {LayerAndSelection{77, {}}});
    tab.active_layer = 77;
    CanvasToolsTesting::held(f.editor->canvas_tools()).gesture_active = true;
    f.editor->undo_redo(true, Instant{});
    EXPECT_EQ(tab.current_step, 1u);  // a stroke is under way: nothing happens
    CanvasToolsTesting::held(f.editor->canvas_tools()).gesture_active = false;
    // Shown so that the undo can be seen to clear it; a preview of the step left behind would
    // cover the restored picture.
    f.editor->preview_part().show(tab.document().shallow_clone());
    const auto edits = tab.edit_count;
    f.editor->undo_redo(true, Instant{});
    EXPECT_EQ(tab.current_step, 0u);
    EXPECT_EQ(tab.active_layer, first);
    // An undo is itself an edit, so the count goes up although the step index goes down.
    EXPECT_EQ(tab.edit_count, edits + 1);
    EXPECT_FALSE(tab.dirty_rect);
    EXPECT_FALSE(f.editor->preview_part().document());
    f.editor->undo_redo(true, Instant{});  // nothing before the first step
    // With no step to go back to, the count stays as well.
    EXPECT_EQ(tab.edit_count, edits + 1);
    f.editor->undo_redo(false, Instant{});
    EXPECT_EQ(tab.current_step, 1u);
    // Redo restores the step's after-state; 77 does not exist, so the topmost layer is shown.
    EXPECT_EQ(tab.active_layer, first);
    f.editor->show_start_screen();
    f.editor->undo_redo(true, Instant{});  // no tab shown
    EXPECT_EQ(tab.current_step, 1u);
}

TEST(DocumentTabs, ChoosingALayerCountsAChangeButNoEdit) {
    Fixture f;
    f.new_picture("a");
    Editor::Tab& tab = f.editor->tabs[0];
    raster::Document two = tab.document().shallow_clone();
    const auto second = ops_test::add_pixel_layer(
        two, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 1, 1}, {0, 0, 0, 1}));
    tab.push_step("New Layer", std::move(two), {}, {});
    // Switched on to show that choosing another layer ends mask editing.
    TabRecordsTesting::layer_rows(f.editor->layer_queue()).of(tab.id).mask_editing = true;
    // Read after the push, so the differences below come from the choice alone.
    const auto changes = tab.change_count, edits = tab.edit_count;
    f.editor->set_active_layer(second);
    EXPECT_EQ(tab.active_layer, second);
    // The change count moves, which makes a job's result stale; the edit count stays, so choosing
    // a layer does not make the picture unsaved.
    EXPECT_EQ(tab.change_count, changes + 1);
    EXPECT_EQ(tab.edit_count, edits);
    EXPECT_FALSE(f.editor->layer_queue().layer_rows().of(tab.id).mask_editing);
    // An unknown id is ignored and the layer chosen before stays active.
    f.editor->set_active_layer(999);  // no such layer
    EXPECT_EQ(tab.active_layer, second);
}

}  // namespace
}  // namespace tabs_test
}  // namespace corvel_app::editor
