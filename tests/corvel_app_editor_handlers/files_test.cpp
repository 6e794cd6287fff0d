// Opening, reverting, the recent files, duplicating and folder runs through the editor with the
// real file tasks (files_rig.h).
#include <gtest/gtest.h>

#include "files_rig.h"
#include "support/file_tasks_fakes.h"

namespace corvel_app::editor {
namespace files_test {
namespace {

using namespace files_rig;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The capitals in the name show that the extension is matched without regard to case and that the
// tab keeps the name as it is on disk.
TEST(EditorOpen, AFileBecomesATabNamedAfterItsFileOnceItIsRead) {
    Fixture f;
    const fs::path jpg = f.dir.path / "PHOTO.JPG";
    write_file(jpg, encoded(picture_io::PictureKind::jpeg, 9, 5));
    f.editor->files_part().open_document_file(jpg);
    // Nothing is read on the UI thread: the status shows until the read comes back.
    EXPECT_EQ(f.editor->files_part().status_text(), "Opening PHOTO.JPG…");
    EXPECT_TRUE(f.editor->tabs.empty());
    // The read is the one job waiting, which the drain then runs together with its answer to the
    // editor.
    ASSERT_EQ(f.executor.back.size(), 1u);
    f.executor.drain();
    EXPECT_FALSE(f.editor->files_part().status_text());
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    const Editor::Tab& tab = f.editor->tabs[0];
    EXPECT_EQ(f.editor->active_tab, 0u);
    EXPECT_EQ(tab.record.name, "PHOTO.JPG");
    EXPECT_EQ(tab.record.path, jpg.string());
    EXPECT_TRUE(tab.record.save_as_required);
    EXPECT_EQ(tab.document().width, 9u);
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(tab.steps[0].label, "Opened");
    // The last layer in the list is the one selected after opening.
    EXPECT_EQ(tab.active_layer, tab.document().layers.back().id);
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_EQ(f.recent, std::vector<fs::path>{jpg});
    EXPECT_TRUE(f.notices.empty());
}

TEST(EditorOpen, TheOpenDialogTakesOnlyOpenableExtensions) {
    Fixture f;
    // Only the last extension counts, so "b.tiff.png" is taken as a PNG.
    const fs::path a = f.picture("a.PNG"), b = f.picture("b.tiff.png");
    // All the files made by picture() hold real PNG bytes, so the names alone decide. Four of the
    // six are refused: "notes.txt" for its extension, and ".png", "noextension" and ".." because
    // std::filesystem finds no extension in them.
    std::vector<fs::path> chosen = {
        a, f.picture("notes.txt"), f.picture(".png"), f.picture("noextension"), f.dir.path / "..",
        b};
    f.editor->files_part().open_files_dialog();
    ASSERT_EQ(f.dialogs.opens.size(), 1u);
    f.dialogs.opens.front()(chosen);
    f.executor.drain();
    ASSERT_EQ(f.editor->tabs.size(), 2u);
    EXPECT_EQ(f.editor->tabs[0].record.name, "a.PNG");
    EXPECT_EQ(f.editor->tabs[1].record.name, "b.tiff.png");
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>(4, unsupported));
    for (const auto& n : f.notices) EXPECT_TRUE(n.sticky);
}

TEST(EditorOpen, APathATabShowsActivatesThatTabWithoutReading) {
    Fixture f;
    const fs::path a = f.picture("a.png"), b = f.picture("b.png");
    f.open(a);
    f.open(b);
    int opened = 0;
    // The same file by another spelling of its path.
    f.editor->files_part().open_document_file(f.dir.path / "." / "a.png", std::nullopt,
                                              [&] { opened += f.editor->active_tab == 0u; });
    // The callback adds 1 only if the first tab is already active when it runs. A count of 1
    // therefore shows both that it ran and that the activation came before it.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.editor->active_tab, 0u);
    // The whole request was answered inside the call: there was no drain, and no job is left
    // waiting.
    EXPECT_TRUE(f.executor.back.empty());
    EXPECT_FALSE(f.editor->files_part().status_text());
    EXPECT_EQ(f.editor->tabs.size(), 2u);
}

TEST(EditorOpen, FailuresShowTheirNoticeAndAddNoTab) {
    Fixture f;
    // A real PNG signature with nonsense behind it, so the file is recognised as a picture and
    // fails later, in the decoding. Its notice differs from that of a file of an unknown kind.
    write_file(f.dir.path / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    write_file(f.dir.path / "notes.txt", "hello");
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"broken.png", "The picture could not be opened."},
        // The second launch hands paths over without the dialog's test.
        {"notes.txt", unsupported},
        {"missing.png", "The picture could not be opened. (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so the notices start empty for each, while the tabs
        // have to stay empty throughout.
        f.notices.clear();
        int opened = 0;
        f.editor->files_part().open_document_file(f.dir.path / c.name, std::nullopt,
                                                  [&] { ++opened; });
        f.executor.drain();
        EXPECT_TRUE(f.editor->tabs.empty());
        EXPECT_FALSE(f.editor->files_part().status_text());
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(f.notices.size(), 1u);
        EXPECT_EQ(f.notices[0].text, c.text);
        EXPECT_TRUE(f.notices[0].sticky);
    }
    // A path enters the recent list only when its file has opened; none of the three did.
    EXPECT_TRUE(f.recent.empty());
}

// Several paths at once: the reads run side by side and may end in any order (a big file first,
// a small one second ends second-first), the tabs still come in the order the paths were given.
TEST(EditorOpen, SeveralPathsBecomeTabsInTheOrderGivenWhicheverReadEndsFirst) {
    struct Case {
        std::vector<std::size_t> ends;  // the order the reads of a, b, c end in
        std::size_t failing;            // the read that fails; 3: none
        std::vector<std::string> tabs;
    } cases[] = {
        {{1, 0, 2}, 3, {"a.jpg", "b.png", "c.png"}}, {{2, 1, 0}, 3, {"a.jpg", "b.png", "c.png"}},
        {{0, 2, 1}, 3, {"a.jpg", "b.png", "c.png"}}, {{2, 0, 1}, 1, {"a.jpg", "c.png"}},
        {{1, 2, 0}, 0, {"b.png", "c.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ends));
        Fixture f;
        // Keeps each read's callback, so the test can end the reads in an order of its choosing.
        test_support::HeldReads reads;
        f.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &reads; });
        const std::vector<fs::path> paths = {f.dir.path / "a.jpg", f.dir.path / "b.png",
                                             f.dir.path / "c.png", f.dir.path / "." / "a.jpg"};
        f.editor->files_part().open_chosen_files(paths);
        // The same file by two spellings is read once.
        EXPECT_EQ(reads.reads.size(), 3u);
        // The lines below index the first three reads, so the test stops here if there are fewer.
        ASSERT_GE(reads.reads.size(), 3u);
        // The reads are all started at once, in the order given. Paths compare by their spelling,
        // so the first entry also shows that the first spelling of a.jpg is the one that was read.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reads.reads[i].first, paths[i]);
        std::vector<bool> ended(3, false);
        for (const std::size_t i : c.ends) {
            // With failing at 3 no index matches, so every read succeeds.
            if (i == c.failing) {
                picture_io::PictureOpenError error;
                error.kind = picture_io::PictureOpenError::Kind::damaged;
                reads.reads[i].second(OpenOutcome(common::err(error)));
            } else {
                reads.reads[i].second(OpenOutcome(OpenedFile{small_document(), std::nullopt}));
            }
            ended[i] = true;
            // A read shows once every read ahead of it has ended, and not before.
            std::size_t shown = 0;
            // Counts the good reads from the front up to the first one still running. For ends {2,
            // 0, 1} with b failing: c alone shows 0 tabs, a then makes it 1, and b's failure lets
            // c through, which makes 2.
            for (std::size_t j = 0; j < 3 && ended[j]; ++j) shown += j != c.failing;
            EXPECT_EQ(f.editor->tabs.size(), shown);
        }
        std::vector<std::string> names;
        for (const auto& t : f.editor->tabs) names.push_back(t.record.name);
        EXPECT_EQ(names, c.tabs);
        // The last tab is the active one at the end, even where its read ended first.
        EXPECT_EQ(f.editor->active_tab, c.tabs.size() - 1);
        // A failed read costs one notice and its own tab; the files after it still open.
        EXPECT_EQ(f.notices.size(), c.failing < 3 ? 1u : 0u);
        // The recent list ends with the last path given on top.
        ASSERT_FALSE(f.recent.empty());
        // The fixture's list grows at the end, so its back is the newest. The second spelling of
        // a.jpg, last among the paths, does not bring that file back to the top.
        EXPECT_EQ(f.recent.back().filename(), "c.png");
        // The held reads were declared after the fixture and are destroyed before it, so the
        // editor must let go of the pointer first.
        f.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = nullptr; });
    }
}

// A path a tab already shows takes its turn too: activated after the paths before it opened.
TEST(EditorOpen, APathATabShowsIsActivatedInItsTurn) {
    Fixture f;
    const fs::path a = f.picture("a.png");
    f.open(a);
    test_support::HeldReads reads;
    f.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &reads; });
    f.editor->files_part().open_chosen_files({f.dir.path / "new.png", a});
    // Only new.png needs reading, as a.png already has its tab.
    ASSERT_EQ(reads.reads.size(), 1u);
    EXPECT_EQ(f.editor->active_tab, 0u);
    reads.reads[0].second(OpenOutcome(OpenedFile{small_document(), std::nullopt}));
    ASSERT_EQ(f.editor->tabs.size(), 2u);
    // The new tab came in at position 1, and a.png's turn then made position 0 active again. Had
    // a.png been activated at once, the new tab would have stayed in front.
    EXPECT_EQ(f.editor->active_tab, 0u);
    // As above, the editor drops its pointer before the held reads are destroyed.
    f.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = nullptr; });
}

TEST(EditorOpen, AReadThatEndsAfterTheEditorWentIsDropped) {
    Fixture f;
    f.editor->files_part().open_document_file(f.picture("a.png"));
    std::weak_ptr<Editor> weak = f.editor;
    f.editor.reset();
    // A waiting read must not keep the editor alive: the fixture held the last owning pointer.
    EXPECT_TRUE(weak.expired());
    // The read still runs and calls back after the editor has gone, and has to end without a
    // notice or a recent entry.
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    EXPECT_TRUE(f.recent.empty());
}

TEST(EditorRevert, AsksThenGivesTheTabAFreshHistoryFromItsFile) {
    Fixture f;
    const fs::path png = f.picture("photo.png");
    Editor::Tab* tab = &f.open(png);
    const std::uint32_t id = tab->id;
    f.edit(*tab);
    f.edit(*tab);
    // Taken before the revert, so it carries the change count of the edited document.
    const tasks::TabSnapshot running = tasks::snapshot_tab(*tab);   // a filter job under way
    // The new size, 12 by 7 against 6 by 4, lets the width below show that the revert read the
    // disk and did not just return to the first step.
    write_file(png, encoded(picture_io::PictureKind::png, 12, 7));  // the file changed on disk

    handlers::revert_command(f.editor->files_part(), f.editor->current_tab());
    ASSERT_EQ(f.prompt.open.size(), 1u);
    const PromptRequest& r = f.prompt.open.front().request;
    EXPECT_EQ(r.message, "Go back to the saved file?");
    EXPECT_EQ(r.detail, "Your changes and the undo steps since the last save will go.");
    EXPECT_EQ(r.answers, (std::vector<std::string>{"Revert", "Cancel"}));
    // The number is a position in the answers: 1 is Cancel, 0 is Revert. After a cancel the opened
    // step and both edits are still there.
    f.prompt.answer(1);
    f.executor.drain();
    EXPECT_EQ(f.editor->tab_by_id(id)->steps.size(), 3u);

    handlers::revert_command(f.editor->files_part(), f.editor->current_tab());
    f.prompt.answer(0);
    f.executor.drain();
    // The tab is looked up again by its id, which the revert keeps.
    tab = f.editor->tab_by_id(id);
    ASSERT_EQ(tab->steps.size(), 1u);
    EXPECT_EQ(tab->steps[0].label, "Opened");
    EXPECT_EQ(tab->document().width, 12u);
    EXPECT_FALSE(tab->has_unsaved_changes());
    EXPECT_TRUE(tab->record.save_as_required);  // still a PNG: its next save asks
    EXPECT_EQ(tab->record.name, "photo.png");
    // The reverted tab has nothing left to recover, so its journal entry goes, once. The cancelled
    // attempt removed none.
    EXPECT_EQ(f.removed_entries, std::vector<std::uint32_t>{id});
    // The job started on the old content is stale and runs again on the reverted one.
    tasks::StepResult result{running.document.shallow_clone(), {}, std::nullopt};
    // The snapshot's change count is from before the revert and no longer fits the tab, so the
    // commit is turned away and adds no step.
    EXPECT_EQ(
        tasks::commit_step_result(tab, running.change_count, "Blur", std::move(result), Instant{})
            .answer,
        tasks::FinishAnswer::stale);
    EXPECT_EQ(tab->steps.size(), 1u);
}

// Every part's record of a tab goes with it: a closed tab leaves none behind in any part, and a
// reverted one starts each afresh but for the canvas's view of it, the history brush painting from
// the picture read back.
TEST(EditorTabRecords, GoWithAClosedTabAndStartAfreshOnARevert) {
    for (const bool revert : {false, true}) {
        SCOPED_TRACE(revert ? "reverted" : "closed");
        Fixture f;
        const fs::path png = f.picture("photo.png");
        Editor& e = *f.editor;
        const std::uint32_t id = f.open(png).id;
        f.edit(*e.current_tab());
        // Each part writes its own record through its own operations.
        ASSERT_TRUE(e.canvas_view().take_first_fit(id));
        // Of all that is written here, the kept view is the one thing that has to survive a
        // revert.
        e.canvas_view().keep_view(id, f.canvas);
        e.selection_paths().view_channel(1);
        e.selection_paths().show_quick_mask(true);
        e.selection_paths().choose_saved_channel(0);
        e.selection_paths().choose_path(0);
        e.layer_queue().toggle_group_fold(7);
        e.layer_queue().set_mask_editing(true);
        // The asserts in this block make sure that there is something to lose. Without them the
        // checks after the close or revert could pass on records that were never made.
        ASSERT_TRUE(e.layer_thumbnails().start_thumbnails_job());
        // The search is left running on purpose, so that it is still under way when the tab closes
        // or reverts.
        ASSERT_TRUE(e.subject_editing().begin_subject_search(id));
        ASSERT_FALSE(e.canvas_tools().history_source(id).layers.empty());
        ASSERT_TRUE(e.canvas_view().tab_views().of(id).viewed_channel);

        if (revert) {
            write_file(png, encoded(picture_io::PictureKind::png, 12, 7));
            handlers::revert_command(e.files_part(), e.current_tab());
            f.prompt.answer(0);
        } else {
            e.remove_document_tab(0);
        }
        f.executor.drain();
        // A revert keeps the tab under the same id, which is why old records could otherwise cling
        // to it.
        ASSERT_EQ(bool(e.tab_by_id(id)), revert);

        EXPECT_EQ(e.canvas_view().tab_views().holds(id), revert);
        // Asking for the view of a closed tab is allowed and gives one with nothing set.
        const TabView& view = e.canvas_view().tab_views().of(id);
        EXPECT_EQ(view.saved_view.has_value(), revert) << "a reverted tab keeps its place";
        EXPECT_FALSE(view.fitted);
        EXPECT_FALSE(view.viewed_channel);
        EXPECT_FALSE(view.quick_mask);
        EXPECT_FALSE(e.layer_queue().layer_rows().holds(id));
        EXPECT_FALSE(e.layer_thumbnails().row_pictures().holds(id));
        EXPECT_FALSE(e.selection_paths().channels_paths_choices().holds(id));
        EXPECT_FALSE(e.subject_editing().subject_search_running(id));
        // After a revert the width is that of the rewritten file, 12. For a closed tab the source
        // is an empty document of width 0.
        EXPECT_EQ(e.canvas_tools().history_source(id).width, revert ? 12u : 0u);
    }
}

TEST(EditorRevert, NeedsAFileAndAReadableOne) {
    Fixture f;
    // This picture never came from a file, so there is nothing to go back to and not even the
    // question appears.
    f.changed_picture("Untitled");
    handlers::revert_command(f.editor->files_part(), f.editor->current_tab());
    EXPECT_TRUE(f.prompt.open.empty());

    const fs::path png = f.picture("photo.png");
    Editor::Tab* tab = &f.open(png);
    f.edit(*tab);
    // The name still ends in ".png", so this time it is the content that gets the file refused.
    write_file(png, "no longer a picture");
    handlers::revert_command(f.editor->files_part(), f.editor->current_tab());
    f.prompt.answer(0);
    f.executor.drain();
    EXPECT_EQ(f.notice_texts(),
              std::vector<std::string>{"This kind of file cannot be opened here."});
    // The old history is replaced only after a good read: the opened step and the edit are both
    // still there.
    EXPECT_EQ(f.editor->current_tab()->steps.size(), 2u);
}

TEST(EditorRecentFiles, OpenedAndSavedFilesComeFirstWithinTheLimit) {
    Fixture f;
    const fs::path a = f.picture("a.png"), b = f.picture("b.png");
    f.open(a);
    f.open(b);
    // While a tab shows a.png, opening it would only activate that tab. Closing it first makes the
    // next open a real one.
    f.editor->remove_document_tab(0);
    f.open(a);  // again: moves to the front, once
    EXPECT_EQ(f.editor->files_part().recent_files(), (std::vector<fs::path>{a, b}));
    EXPECT_EQ(f.published.back(), f.editor->files_part().recent_files());
    // The desktop is told of each opening, so a.png stands here twice, while the editor's own list
    // keeps it once.
    EXPECT_EQ(f.recent, (std::vector<fs::path>{a, b, a}));

    // Open Recent by position; a position past the list (a stale menu) does nothing.
    f.editor->remove_document_tab(*f.editor->active_tab);
    f.editor->files_part().open_recent(5);
    EXPECT_TRUE(f.executor.back.empty());
    // Positions count from 0 at the newest entry, so 1 in {a, b} is b.
    f.editor->files_part().open_recent(1);
    f.executor.drain();
    EXPECT_EQ(f.editor->current_tab()->record.path, b.string());

    // Forgetting one path takes every entry of it; clearing takes all; each is published.
    std::vector<fs::path> twice = f.editor->files_part().recent_files();
    // The list becomes {a, b, b}, and forgetting b has to leave {a}, not {a, b}.
    twice.push_back(b);
    f.editor->files_part().set_recent_files(std::move(twice));
    f.editor->files_part().forget_recent_file(b);
    EXPECT_EQ(f.editor->files_part().recent_files(), (std::vector<fs::path>{a}));
    EXPECT_EQ(f.published.back(), (std::vector<fs::path>{a}));
    f.editor->files_part().clear_recent_files();
    EXPECT_TRUE(f.editor->files_part().recent_files().empty());
    EXPECT_TRUE(f.published.back().empty());

    // With the limit at 0 nothing is recorded, not even on the desktop.
    f.recent.clear();
    // The limit is asked for at each use, so the change works on the editor that is already
    // running.
    f.recent_limit = 0;
    f.open(f.picture("c.png"));
    EXPECT_TRUE(f.editor->files_part().recent_files().empty());
    EXPECT_TRUE(f.recent.empty());
}

TEST(EditorFiles, AFailedOpenNamesAMissingDecoder) {
    using picture_io::HeicDecodeSupport;
    using Kind = picture_io::PictureOpenError::Kind;
    // A missing codec has three texts, chosen by the decoder the error names; without a named one
    // the text is general and suggests no package. Where the system gave a reason, it follows in
    // brackets.
    struct Case {
        picture_io::PictureOpenError error;
        std::string text;
    } cases[] = {
        {{Kind::no_codec, HeicDecodeSupport::heif, {}},
         "To open HEIC photos, this computer needs the HEIF decoder library. Install the "
         "package libheif1, then open the photo again."},
        {{Kind::no_codec, HeicDecodeSupport::hevc, {}},
         "To open HEIC photos, this computer needs an HEVC video decoder. Install the package "
         "libde265-0, then open the photo again."},
        {{Kind::no_codec, HeicDecodeSupport::none, {}},
         "This computer cannot read this kind of picture."},
        {{Kind::too_large, HeicDecodeSupport::none, {}}, "The picture is too large to open."},
        {{Kind::unreadable, HeicDecodeSupport::none, "Permission denied"},
         "The picture could not be opened. (Permission denied)"},
    };
    for (const Case& c : cases) EXPECT_EQ(open_failure_text(c.error), c.text);
    // The notice of a missing decoder also offers the command that installs its package.
    const FileNotice heif = open_failure_notice({Kind::no_codec, HeicDecodeSupport::heif, {}});
    EXPECT_EQ(heif.action_label, "Copy Command");
    EXPECT_EQ(heif.copy_text, "sudo apt install libheif1");
    EXPECT_TRUE(heif.sticky);
    EXPECT_EQ(open_failure_notice({Kind::no_codec, HeicDecodeSupport::hevc, {}}).copy_text,
              "sudo apt install libde265-0");
    // A notice has a button only if there is a command to copy, and no package helps with a
    // picture that is too large.
    EXPECT_TRUE(
        open_failure_notice({Kind::too_large, HeicDecodeSupport::none, {}}).action_label.empty());
}

TEST(EditorFiles, DuplicateStartsANewTabFromTheShownPicture) {
    Fixture f;
    Editor::Tab& source = f.open(f.picture("photo.png"));
    f.edit(source);
    const std::uint32_t source_id = source.id;
    // The id and the resolution are copied out before the duplicate adds a tab. Afterwards the
    // source is found by its id and not through the old reference.
    const double resolution = source.document().resolution;
    handlers::duplicate_command(f.editor->command_roads(), f.editor->current_tab()->record.name);
    ASSERT_EQ(f.editor->tabs.size(), 2u);
    const Editor::Tab& copy = *f.editor->current_tab();
    EXPECT_NE(copy.id, source_id);
    EXPECT_EQ(copy.record.name, "photo.png copy");
    // Without a path the copy is not tied to photo.png.
    EXPECT_FALSE(copy.record.path);
    EXPECT_EQ(copy.steps.size(), 1u);  // nothing to undo in the copy
    // The edit raised the resolution by 1, so equal values show that the copy was taken from the
    // current step and not from the file on disk.
    EXPECT_EQ(copy.document().resolution, resolution);
    EXPECT_EQ(f.editor->tab_by_id(source_id)->steps.size(), 2u);
}

TEST(EditorFolderRun, AsksForBothFoldersThenReports) {
    Fixture f;
    const fs::path pictures = f.dir.path / "in", results = f.dir.path / "out";
    fs::create_directories(pictures);
    fs::create_directories(results);
    write_file(pictures / "one.png", encoded(picture_io::PictureKind::png, 5, 5));
    write_file(pictures / "two.png", encoded(picture_io::PictureKind::png, 6, 4));
    // A second path to the pictures folder, used further down to choose the same folder under
    // another name.
    fs::create_directory_symlink(pictures, f.dir.path / "link");
    f.editor->files_part().set_folder_run_format(picture_io::ExportFormat::jpeg);

    // With no steps given, the run still reads each picture and writes it in the chosen format.
    f.editor->files_part().run_steps_on_folder({});
    ASSERT_EQ(f.dialogs.folders.size(), 1u);
    EXPECT_EQ(f.dialogs.folders.front().first, "Choose the folder with the pictures");
    f.dialogs.answer_folder(pictures);
    // Answering the first question took it off the queue and raised the second within the same
    // call, so the size is 1 again.
    ASSERT_EQ(f.dialogs.folders.size(), 1u);
    EXPECT_EQ(f.dialogs.folders.front().first, "Choose where the results go");
    f.dialogs.answer_folder(results);
    // The start is announced at once, before the executor has run any of the work.
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Working through the folder…"});
    f.executor.drain();
    ASSERT_EQ(f.notices.size(), 2u);
    EXPECT_FALSE(f.notices[1].sticky);
    // The closing report gives the number of pictures done, here 2.
    EXPECT_NE(f.notices[1].text.find("2"), std::string::npos) << f.notices[1].text;
    std::set<std::string> written;
    // A directory is listed in no particular order, so the names are compared as a set. The stems
    // are kept and the extension follows the chosen format.
    for (const auto& e : fs::directory_iterator(results)) written.insert(e.path().filename());
    EXPECT_EQ(written, (std::set<std::string>{"one.jpg", "two.jpg"}));

    // The results folder is the pictures folder by another road: nothing is written.
    f.notices.clear();
    f.editor->files_part().run_steps_on_folder({});
    f.dialogs.answer_folder(pictures);
    // The link has a different path from the pictures folder, so comparing the two as text would
    // not find them equal.
    f.dialogs.answer_folder(f.dir.path / "link");
    f.executor.drain();
    EXPECT_EQ(f.notice_texts(),
              (std::vector<std::string>{
                  "Working through the folder…",
                  "Choose a different folder for the results, so your originals stay as they "
                  "are."}));
    // Still the two PNG files and nothing else: a JPEG written through the link would have shown
    // up here.
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 2);

    // Cancelled at either question: nothing said.
    f.notices.clear();
    f.editor->files_part().run_steps_on_folder({});
    f.dialogs.answer_folder(std::nullopt);
    f.editor->files_part().run_steps_on_folder({});
    f.dialogs.answer_folder(pictures);
    f.dialogs.answer_folder(std::nullopt);
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    // Cancelling the first question never raises the second; otherwise one would still be waiting
    // here.
    EXPECT_TRUE(f.dialogs.folders.empty());
}

}  // namespace
}  // namespace files_test
}  // namespace corvel_app::editor
