// Opening and saving through the editor with the real file tasks on a manual executor: real
// files in a temporary folder, fake dialogs, prompts and toasts.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/file_commands.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/editor/unsaved_prompts.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/file_task_texts.h"
#include "picture_io/export.h"
#include "picture_io/tasks/file_tasks.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

const char* const unsupported = "This kind of file cannot be opened here.";

std::string encoded(picture_io::PictureKind kind, std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    auto& s = p.samples.u8();
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint8_t(i * 37 % 251);
    auto b = picture_io::encode_export_picture(p, kind, {});
    EXPECT_TRUE(b.ok());
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

raster::Document small_document() {
    raster::Document d = ops_test::document(40, 30);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
    return d;
}

using FakeCanvas = test_support::NullCanvas;

using test_support::FakePrompt;

// Records each dialog and answers it when the test says so.
struct FakeDialogs : FileDialogs {
    struct SaveAsked {
        std::optional<fs::path> start;
        std::string name, suffix;
        std::function<void(std::optional<ChosenSavePath>)> done;
    };
    std::deque<std::function<void(std::vector<fs::path>)>> opens;
    std::deque<SaveAsked> saves;
    void choose_files_to_open(std::function<void(std::vector<fs::path>)> done) override {
        opens.push_back(std::move(done));
    }
    void choose_save_path(std::optional<fs::path> start, std::string name, std::string suffix,
                          std::function<void(std::optional<ChosenSavePath>)> done) override {
        saves.push_back({std::move(start), std::move(name), std::move(suffix), std::move(done)});
    }
    std::deque<std::pair<std::string, std::function<void(std::optional<fs::path>)>>> folders;
    void choose_folder(std::string title,
                       std::function<void(std::optional<fs::path>)> done) override {
        folders.emplace_back(std::move(title), std::move(done));
    }
    void answer_folder(std::optional<fs::path> p) {
        auto a = std::move(folders.front());
        folders.pop_front();
        a.second(std::move(p));
    }
    void answer_save(std::optional<ChosenSavePath> p) {
        SaveAsked a = std::move(saves.front());
        saves.pop_front();
        a.done(std::move(p));
    }
};

struct Fixture {
    TempFolder dir;
    tasks::ManualExecutor executor;
    handlers::BackgroundFileTasks file_tasks{executor,
                                             raster::TilePool::create(raster::TilePool::unlimited)};
    FakeCanvas canvas;
    FakePrompt prompt;
    FakeDialogs dialogs;
    std::vector<FileNotice> notices;
    std::vector<fs::path> recent;  // the desktop's list
    std::uint64_t recent_limit = 10;
    bool backup = false;
    std::vector<std::vector<fs::path>> published;  // the editor's list at each change
    std::vector<std::uint32_t> removed_entries;
    std::shared_ptr<Editor> editor;

    Fixture() {
        EditorServices s;
        FileServices file_services;
        s.canvas = &canvas;
        s.prompt = &prompt;
        s.remove_journal_entry = [this](std::uint32_t id) { removed_entries.push_back(id); };
        file_services.tasks = &file_tasks;
        file_services.dialogs = &dialogs;
        file_services.notice = [this](FileNotice n) { notices.push_back(std::move(n)); };
        file_services.known_folder = [this](KnownFolderKind k) -> std::optional<fs::path> {
            return dir.path / (k == KnownFolderKind::pictures ? "Pictures" : "Documents");
        };
        file_services.note_recent = [this](const fs::path& p) { recent.push_back(p); };
        file_services.recent_limit = [this] { return recent_limit; };
        file_services.recent_files_changed = [this](const std::vector<fs::path>& l) {
            published.push_back(l);
        };
        file_services.backup_on_save = [this] { return backup; };
        s.save_document = [this](std::uint32_t id, std::function<void(bool)> done) {
            save_document(*editor, id, false, [done](Editor&) { done(true); });
        };
        editor = Editor::create(std::move(s));
        editor->files_part().file_services = std::move(file_services);
    }

    fs::path picture(const std::string& name) {
        const fs::path p = dir.path / name;
        write_file(p, encoded(picture_io::PictureKind::png, 6, 4));
        return p;
    }
    // A tab of a new picture with one change on it.
    Editor::Tab& changed_picture(std::optional<std::string> name) {
        editor->add_document_tab(small_document(), std::move(name), std::nullopt);
        edit(*editor->current_tab());
        return *editor->current_tab();
    }
    Editor::Tab& open(const fs::path& p) {
        open_document_file(*editor, p);
        executor.drain();
        EXPECT_TRUE(editor->current_tab());
        return *editor->current_tab();
    }
    // A changed clone of the current step, as an edit commits it.
    void edit(Editor::Tab& tab) {
        raster::Document d = tab.document().shallow_clone();
        d.resolution += 1;
        tab.push_step("Edit", std::move(d), {tab.active_layer, {}}, {tab.active_layer, {}});
        tab.note_change(std::nullopt, Instant{});
    }
    std::vector<std::string> notice_texts() const {
        std::vector<std::string> out;
        for (const auto& n : notices) out.push_back(n.text);
        return out;
    }
};

bool is_psd(const fs::path& p) {
    return read_file(p).substr(0, 4) == "8BPS";
}

TEST(EditorOpen, AFileBecomesATabNamedAfterItsFileOnceItIsRead) {
    Fixture f;
    const fs::path jpg = f.dir.path / "PHOTO.JPG";
    write_file(jpg, encoded(picture_io::PictureKind::jpeg, 9, 5));
    open_document_file(*f.editor, jpg);
    // Nothing is read on the UI thread: the status shows until the read comes back.
    EXPECT_EQ(f.editor->files_part().status_text, "Opening PHOTO.JPG…");
    EXPECT_TRUE(f.editor->tabs.empty());
    ASSERT_EQ(f.executor.back.size(), 1u);
    f.executor.drain();
    EXPECT_FALSE(f.editor->files_part().status_text);
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    const Editor::Tab& tab = f.editor->tabs[0];
    EXPECT_EQ(f.editor->active_tab, 0u);
    EXPECT_EQ(tab.record.name, "PHOTO.JPG");
    EXPECT_EQ(tab.record.path, jpg.string());
    EXPECT_TRUE(tab.record.save_as_required);
    EXPECT_EQ(tab.document().width, 9u);
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(tab.steps[0].label, "Opened");
    EXPECT_EQ(tab.active_layer, tab.document().layers.back().id);
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_EQ(f.recent, std::vector<fs::path>{jpg});
    EXPECT_TRUE(f.notices.empty());
}

TEST(EditorOpen, TheOpenDialogTakesOnlyOpenableExtensions) {
    Fixture f;
    const fs::path a = f.picture("a.PNG"), b = f.picture("b.tiff.png");
    std::vector<fs::path> chosen = {
        a, f.picture("notes.txt"), f.picture(".png"), f.picture("noextension"), f.dir.path / "..",
        b};
    open_files_dialog(*f.editor);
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
    open_document_file(*f.editor, f.dir.path / "." / "a.png", std::nullopt,
                       [&](Editor& e) { opened += e.active_tab == 0u; });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.editor->active_tab, 0u);
    EXPECT_TRUE(f.executor.back.empty());
    EXPECT_FALSE(f.editor->files_part().status_text);
    EXPECT_EQ(f.editor->tabs.size(), 2u);
}

TEST(EditorOpen, FailuresShowTheirNoticeAndAddNoTab) {
    Fixture f;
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
        f.notices.clear();
        int opened = 0;
        open_document_file(*f.editor, f.dir.path / c.name, std::nullopt,
                           [&](Editor&) { ++opened; });
        f.executor.drain();
        EXPECT_TRUE(f.editor->tabs.empty());
        EXPECT_FALSE(f.editor->files_part().status_text);
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(f.notices.size(), 1u);
        EXPECT_EQ(f.notices[0].text, c.text);
        EXPECT_TRUE(f.notices[0].sticky);
    }
    EXPECT_TRUE(f.recent.empty());
}

TEST(EditorOpen, AReadThatEndsAfterTheEditorWentIsDropped) {
    Fixture f;
    open_document_file(*f.editor, f.picture("a.png"));
    std::weak_ptr<Editor> weak = f.editor;
    f.editor.reset();
    EXPECT_TRUE(weak.expired());
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    EXPECT_TRUE(f.recent.empty());
}

TEST(EditorSave, AFlatPictureAsksInItsFolderOnceThenSavesInPlace) {
    Fixture f;
    Editor::Tab& tab = f.open(f.picture("photo.png"));
    const std::uint32_t id = tab.id;
    f.edit(tab);
    save_document(*f.editor, id, false);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path);
    EXPECT_EQ(f.dialogs.saves[0].name, "photo.psd");
    EXPECT_EQ(f.dialogs.saves[0].suffix, "psd");
    f.dialogs.answer_save(f.dir.path / "photo.psd");
    f.executor.drain();
    Editor::Tab& saved = *f.editor->tab_by_id(id);
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_EQ(saved.record.name, "photo.psd");
    EXPECT_EQ(saved.record.path, (f.dir.path / "photo.psd").string());
    EXPECT_FALSE(saved.record.save_as_required);
    EXPECT_FALSE(saved.has_unsaved_changes());
    EXPECT_FALSE(saved.first_change_time);
    EXPECT_TRUE(f.editor->journal_part()
                    .of(id)
                    .last_write_time);  // the journal's next interval counts from the save
    EXPECT_EQ(f.removed_entries, std::vector<std::uint32_t>{id});
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0], (FileNotice{"Saved photo.psd.", false, {}, {}}));

    // From now on Save writes the PSD without asking.
    f.edit(saved);
    fs::remove(f.dir.path / "photo.psd");
    save_document(*f.editor, id, false);
    EXPECT_TRUE(f.dialogs.saves.empty());
    f.executor.drain();
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_FALSE(f.editor->tab_by_id(id)->has_unsaved_changes());
    // Save As still asks, in the same folder.
    save_document(*f.editor, id, true);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path);
}

TEST(EditorSave, AnUntitledPictureStartsInPictures) {
    Fixture f;
    save_document(*f.editor, f.changed_picture(std::nullopt).id, false);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path / "Pictures");
    EXPECT_EQ(f.dialogs.saves[0].name, "Untitled.psd");
    // Cancelled: nothing written, nothing said.
    f.dialogs.answer_save(std::nullopt);
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    EXPECT_TRUE(f.editor->current_tab()->has_unsaved_changes());
}

TEST(EditorSave, TheChosenNameGetsADocumentExtensionAndAnExistingOneIsAskedAbout) {
    struct Case {
        const char* chosen;
        const char* written;
        bool exists_before;              // a file is at `written` before the save
        bool chooser_confirmed = false;  // the desktop's chooser asked about replacing
        bool asked = exists_before;
    } cases[] = {
        {"copy.PSB", "copy.PSB", false},
        {"copy.png", "copy.psd", false},
        {"copy", "copy.psd", false},
        {"copy.png", "copy.psd", true},
        {"copy.psd", "copy.psd", true},  // the chosen file itself is asked about too
        // The desktop's chooser asked already; a corrected extension names another file.
        {"copy.psd", "copy.psd", true, true, false},
        {"copy.png", "copy.psd", true, true, true},
    };
    for (const Case& c : cases) {
        for (std::size_t answer : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.chosen) + " answer " + std::to_string(answer));
            Fixture f;
            f.changed_picture("photo.png");
            const fs::path written = f.dir.path / c.written;
            if (c.exists_before) write_file(written, "the user's other file");
            save_document(*f.editor, f.editor->current_tab()->id, true);
            f.dialogs.answer_save(ChosenSavePath{f.dir.path / c.chosen, c.chooser_confirmed});
            if (c.asked) {
                ASSERT_EQ(f.prompt.open.size(), 1u);
                const PromptRequest& r = f.prompt.open.front().request;
                EXPECT_EQ(r.message, "“copy.psd” already exists. Replace it?");
                EXPECT_EQ(r.answers, (std::vector<std::string>{"Replace", "Cancel"}));
                f.prompt.answer(answer);
            } else {
                EXPECT_TRUE(f.prompt.open.empty());
            }
            f.executor.drain();
            const bool replaced = !c.asked || answer == 0;
            EXPECT_EQ(is_psd(written), replaced);
            if (!replaced) {
                EXPECT_EQ(read_file(written), "the user's other file");
            }
            EXPECT_EQ(f.editor->current_tab()->has_unsaved_changes(), !replaced);
            EXPECT_EQ(f.editor->current_tab()->record.name, replaced ? c.written : "photo.png");
            if (std::string(c.chosen) != c.written) {
                EXPECT_FALSE(fs::exists(f.dir.path / c.chosen));
            }
        }
    }
}

TEST(EditorSave, AnEditDuringTheWriteKeepsTheTabUnsavedAndUndoFindsTheWrittenStep) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("a.psd"), std::nullopt);
    Editor::Tab* tab = f.editor->current_tab();
    const std::uint32_t id = tab->id;
    tab->record.path = (f.dir.path / "a.psd").string();
    f.edit(*tab);
    save_document(*f.editor, id, false);  // writes step 1
    f.edit(*tab);                         // step 2, made while the file is written
    f.executor.drain();
    tab = f.editor->tab_by_id(id);
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Saved a.psd."});
    EXPECT_TRUE(tab->has_unsaved_changes());
    EXPECT_TRUE(f.removed_entries.empty());  // the recovery entry keeps the newer work
    // The file holds step 1, not the opened state.
    f.editor->undo_redo(true, Instant{});
    EXPECT_FALSE(tab->has_unsaved_changes());
    f.editor->undo_redo(true, Instant{});
    EXPECT_TRUE(tab->has_unsaved_changes());

    // Undone and replaced by another edit while written: no step matches the file any more.
    f.editor->undo_redo(false, Instant{});  // back on step 1
    f.edit(*tab);                           // step 2 again
    save_document(*f.editor, id, false);
    f.editor->undo_redo(true, Instant{});
    f.edit(*tab);  // replaces the written step 2
    f.executor.drain();
    tab = f.editor->tab_by_id(id);
    EXPECT_FALSE(tab->saved_step);
    EXPECT_TRUE(tab->has_unsaved_changes());
    f.editor->undo_redo(true, Instant{});
    EXPECT_TRUE(tab->has_unsaved_changes());
}

TEST(EditorSave, AFailedWriteSaysWhyAndChangesNothing) {
    Fixture f;
    Editor::Tab* tab = &f.changed_picture("photo.png");
    int saved = 0;
    save_document(*f.editor, tab->id, true, [&](Editor&) { ++saved; });
    f.dialogs.answer_save(f.dir.path / "no such folder" / "photo.psd");
    f.executor.drain();
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_TRUE(f.notices[0].sticky);
    EXPECT_EQ(f.notices[0].text.rfind("The picture could not be saved: ", 0), 0u)
        << f.notices[0].text;
    // The user's file and the reason in words, not the temporary the writer tried to make.
    EXPECT_EQ(f.notices[0].text,
              "The picture could not be saved: the folder of photo.psd does not exist");
    EXPECT_EQ(tab->record.name, "photo.png");
    EXPECT_FALSE(tab->record.path);
    EXPECT_TRUE(tab->has_unsaved_changes());
    EXPECT_TRUE(f.recent.empty());
}

// Saving over a file that has a second name (a hard link) writes a new file under the first
// name; the second keeps the former picture, and the save says so until dismissed.
TEST(EditorSave, SavingOverAHardLinkedFileSaysTheOtherNameKeepsTheFormerPicture) {
    Fixture f;
    Editor::Tab* tab = &f.changed_picture("photo.psd");
    save_document(*f.editor, tab->id, true);
    f.dialogs.answer_save(f.dir.path / "photo.psd");
    f.executor.drain();
    ASSERT_EQ(f.notice_texts(), (std::vector<std::string>{"Saved photo.psd."}));
    const std::string first = read_file(f.dir.path / "photo.psd");
    fs::create_hard_link(f.dir.path / "photo.psd", f.dir.path / "other.psd");
    f.edit(*f.editor->current_tab());
    save_document(*f.editor, f.editor->current_tab()->id, false);
    f.executor.drain();
    ASSERT_EQ(f.notices.size(), 2u);
    EXPECT_EQ(f.notices[1].text,
              "Saved photo.psd. Its other names (hard links) still show the former picture.");
    EXPECT_TRUE(f.notices[1].sticky);
    EXPECT_FALSE(f.editor->current_tab()->has_unsaved_changes());
    EXPECT_EQ(read_file(f.dir.path / "other.psd"), first);
    EXPECT_NE(read_file(f.dir.path / "photo.psd"), first);
}

TEST(EditorSave, KeepsTheOldFileWhenAskedAndFinishesForAClosedTab) {
    Fixture f;
    const fs::path psd = f.dir.path / "a.psd";
    Editor::Tab& tab = f.changed_picture("a.psd");
    tab.record.path = psd.string();
    write_file(psd, "the previous file");
    f.backup = true;
    save_document(*f.editor, tab.id, false);
    // The tab goes while its file is written: the file is still finished and reported.
    f.editor->remove_document_tab(0);
    f.executor.drain();
    EXPECT_TRUE(is_psd(psd));
    EXPECT_EQ(read_file(f.dir.path / "a.bak.psd"), "the previous file");
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Saved a.psd."});
    EXPECT_EQ(f.recent, std::vector<fs::path>{psd});
}

// The prompt's Save wired as the app wires it: the close waits for the file, and a cancelled
// dialog or a failed write never lets it go on.
TEST(EditorSave, TheUnsavedChangesPromptsSaveClosesOnlyOnceWritten) {
    Fixture f;
    const std::uint32_t id = f.changed_picture("photo.png").id;
    int closed = 0;
    for (std::optional<fs::path> chosen :
         {std::optional<fs::path>{}, std::optional(f.dir.path / "gone" / "photo.psd"),
          std::optional(f.dir.path / "photo.psd")}) {
        prompt_save_changes(*f.editor, id, [&] { ++closed; });
        f.prompt.answer(0);
        ASSERT_EQ(f.dialogs.saves.size(), 1u);
        f.dialogs.answer_save(chosen);
        EXPECT_EQ(closed, 0);
        f.executor.drain();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_FALSE(f.editor->current_tab()->has_unsaved_changes());
}

// The assistant's side of an export: every answer it got.
struct Answers {
    std::shared_ptr<std::vector<ExportAnswer>> got = std::make_shared<std::vector<ExportAnswer>>();
    std::shared_ptr<ExportReply> reply() {
        auto g = got;
        return std::make_shared<ExportReply>([g](ExportAnswer a) { g->push_back(std::move(a)); });
    }
};

TEST(EditorExport, QuickExportAsPngWritesAPngWhateverExtensionWasTyped) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"out.jpg", "out.png"}, {"out.PNG", "out.PNG"}, {"out", "out.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Fixture f;
        f.editor->add_document_tab(small_document(), std::nullopt, std::nullopt);
        Answers answers;
        export_document(*f.editor, ExportOptions{}, answers.reply());
        ASSERT_EQ(f.dialogs.saves.size(), 1u);
        EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path / "Pictures");
        EXPECT_EQ(f.dialogs.saves[0].name, "Untitled.png");
        EXPECT_EQ(f.dialogs.saves[0].suffix, "png");
        f.dialogs.answer_save(f.dir.path / c.chosen);
        f.executor.drain();
        const fs::path written = f.dir.path / c.written;
        const std::string bytes = read_file(written);
        EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(fs::exists(f.dir.path / c.chosen));
        }
        EXPECT_EQ(
            f.notices,
            (std::vector<FileNotice>{{"Exported " + std::string(c.written) + ".", false, {}, {}}}));
        EXPECT_EQ(*answers.got,
                  (std::vector<ExportAnswer>{{ExportAnswer::Kind::output,
                                              "Exported " + std::string(c.written) + " (" +
                                                  std::to_string(bytes.size()) + " bytes)."}}));
        // An export leaves the tab as it was.
        EXPECT_FALSE(f.editor->current_tab()->record.path);
    }
}

TEST(EditorExport, TheAssistantHearsOfEveryEnd) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("photo.psd"), std::nullopt);
    write_file(f.dir.path / "taken.png", "the user's other file");
    struct Case {
        const char* what;
        std::optional<fs::path> chosen;
        std::optional<std::size_t> replace_answer;
        ExportAnswer::Kind kind;
        std::string text_start;
    } cases[] = {
        {"cancelled dialog", std::nullopt, std::nullopt, ExportAnswer::Kind::cancelled,
         "The user closed it without finishing."},
        {"failed write", f.dir.path / "gone" / "x.png", std::nullopt, ExportAnswer::Kind::failed,
         "The export failed: "},
        {"corrected onto an existing file, kept", f.dir.path / "taken.jpg", 1u,
         ExportAnswer::Kind::cancelled, "The user closed it without finishing."},
        {"corrected onto an existing file, replaced", f.dir.path / "taken.jpg", 0u,
         ExportAnswer::Kind::output, "Exported taken.png ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers;
        f.notices.clear();
        export_document(*f.editor, ExportOptions{}, answers.reply());
        EXPECT_EQ(f.dialogs.saves.front().name, "photo.png");
        f.dialogs.answer_save(c.chosen);
        if (c.replace_answer) {
            ASSERT_EQ(f.prompt.open.size(), 1u);
            EXPECT_EQ(f.prompt.open.front().request.message,
                      "“taken.png” already exists. Replace it?");
            f.prompt.answer(*c.replace_answer);
        }
        f.executor.drain();
        ASSERT_EQ(answers.got->size(), 1u);
        EXPECT_EQ((*answers.got)[0].kind, c.kind);
        EXPECT_EQ((*answers.got)[0].text.rfind(c.text_start, 0), 0u) << (*answers.got)[0].text;
        if (c.kind == ExportAnswer::Kind::failed) {
            ASSERT_EQ(f.notices.size(), 1u);
            EXPECT_TRUE(f.notices[0].sticky);
            EXPECT_EQ(f.notices[0].text.rfind("The export failed: ", 0), 0u);
        }
    }
    EXPECT_EQ(read_file(f.dir.path / "taken.png").substr(0, 4), "\x89PNG");
    // The editor gone while the file is written: the assistant is still answered.
    Answers late;
    export_document(*f.editor, ExportOptions{}, late.reply());
    f.dialogs.answer_save(f.dir.path / "late.png");
    f.editor.reset();
    f.executor.drain();
    EXPECT_EQ(*late.got, (std::vector<ExportAnswer>{{ExportAnswer::Kind::cancelled,
                                                     "The user closed it without finishing."}}));
}

// A refused write is told with the user's file in the words of the user's language, as a
// save's is; the assistant hears the same in English. The hidden temporary is never named.
TEST(EditorExport, AFailedWriteNamesTheUsersFile) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("photo.psd"), std::nullopt);
    write_file(f.dir.path / "locked.png", "the user's file");
    fs::permissions(f.dir.path / "locked.png", fs::perms::owner_read);
    fs::create_directory(f.dir.path / "folder.png");
    struct Case {
        fs::path chosen;
        std::uint8_t language;
        std::string shown;  // after the notice's own start
        std::string english;
    } cases[] = {
        {f.dir.path / "gone" / "x.png", 0, "the folder of x.png does not exist",
         "the folder of x.png does not exist"},
        {f.dir.path / "gone" / "x.png", 1, "der Ordner von x.png existiert nicht",
         "the folder of x.png does not exist"},
        {f.dir.path / "locked.png", 0, "locked.png is read-only", "locked.png is read-only"},
        {f.dir.path / "folder.png", 2, "folder.png est un dossier", "folder.png is a folder"},
        // The system refuses the temporary beside the file (root included).
        {"/sys/lumara-export.png", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.string() + " " + std::to_string(c.language));
        l10n::set_ui_language(c.language);
        Answers answers;
        f.notices.clear();
        export_document(*f.editor, ExportOptions{}, answers.reply());
        f.dialogs.answer_save(c.chosen);
        // An existing file: replacing it is agreed to.
        if (!f.prompt.open.empty()) f.prompt.answer(0);
        f.executor.drain();
        const std::string start(l10n::file_task_table.in(c.language).export_failed.substr(0, 12));
        ASSERT_EQ(f.notices.size(), 1u);
        ASSERT_EQ(answers.got->size(), 1u);
        const std::string& shown = f.notices[0].text;
        const std::string& told = (*answers.got)[0].text;
        EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
        for (const std::string& text : {shown, told}) {
            EXPECT_EQ(text.find(".tmp"), std::string::npos) << text;
            EXPECT_NE(text.find(c.chosen.filename().string()), std::string::npos) << text;
        }
        if (!c.shown.empty()) {
            EXPECT_EQ(shown.substr(shown.size() - c.shown.size()), c.shown);
            EXPECT_EQ(told, "The export failed: " + c.english);
        }
    }
    l10n::set_ui_language(0);
    EXPECT_EQ(read_file(f.dir.path / "locked.png"), "the user's file");
}

TEST(EditorRevert, AsksThenGivesTheTabAFreshHistoryFromItsFile) {
    Fixture f;
    const fs::path png = f.picture("photo.png");
    Editor::Tab* tab = &f.open(png);
    const std::uint32_t id = tab->id;
    f.edit(*tab);
    f.edit(*tab);
    const tasks::TabSnapshot running = tasks::snapshot_tab(*tab);   // a filter job under way
    write_file(png, encoded(picture_io::PictureKind::png, 12, 7));  // the file changed on disk

    handlers::revert_command(*f.editor);
    ASSERT_EQ(f.prompt.open.size(), 1u);
    const PromptRequest& r = f.prompt.open.front().request;
    EXPECT_EQ(r.message, "Go back to the saved file?");
    EXPECT_EQ(r.detail, "Your changes and the undo steps since the last save will go.");
    EXPECT_EQ(r.answers, (std::vector<std::string>{"Revert", "Cancel"}));
    f.prompt.answer(1);
    f.executor.drain();
    EXPECT_EQ(f.editor->tab_by_id(id)->steps.size(), 3u);

    handlers::revert_command(*f.editor);
    f.prompt.answer(0);
    f.executor.drain();
    tab = f.editor->tab_by_id(id);
    ASSERT_EQ(tab->steps.size(), 1u);
    EXPECT_EQ(tab->steps[0].label, "Opened");
    EXPECT_EQ(tab->document().width, 12u);
    EXPECT_FALSE(tab->has_unsaved_changes());
    EXPECT_TRUE(tab->record.save_as_required);  // still a PNG: its next save asks
    EXPECT_EQ(tab->record.name, "photo.png");
    EXPECT_EQ(f.removed_entries, std::vector<std::uint32_t>{id});
    // The job started on the old content is stale and runs again on the reverted one.
    tasks::StepResult result{running.document.shallow_clone(), {}, std::nullopt};
    EXPECT_EQ(
        tasks::commit_step_result(tab, running.change_count, "Blur", std::move(result), Instant{})
            .answer,
        tasks::FinishAnswer::stale);
    EXPECT_EQ(tab->steps.size(), 1u);
}

TEST(EditorRevert, NeedsAFileAndAReadableOne) {
    Fixture f;
    f.changed_picture("Untitled");
    handlers::revert_command(*f.editor);
    EXPECT_TRUE(f.prompt.open.empty());

    const fs::path png = f.picture("photo.png");
    Editor::Tab* tab = &f.open(png);
    f.edit(*tab);
    write_file(png, "no longer a picture");
    handlers::revert_command(*f.editor);
    f.prompt.answer(0);
    f.executor.drain();
    EXPECT_EQ(f.notice_texts(),
              std::vector<std::string>{"This kind of file cannot be opened here."});
    EXPECT_EQ(f.editor->current_tab()->steps.size(), 2u);
}

TEST(EditorRecentFiles, OpenedAndSavedFilesComeFirstWithinTheLimit) {
    Fixture f;
    const fs::path a = f.picture("a.png"), b = f.picture("b.png");
    f.open(a);
    f.open(b);
    f.editor->remove_document_tab(0);
    f.open(a);  // again: moves to the front, once
    EXPECT_EQ(f.editor->files_part().recent_files, (std::vector<fs::path>{a, b}));
    EXPECT_EQ(f.published.back(), f.editor->files_part().recent_files);
    EXPECT_EQ(f.recent, (std::vector<fs::path>{a, b, a}));

    // Open Recent by position; a position past the list (a stale menu) does nothing.
    f.editor->remove_document_tab(*f.editor->active_tab);
    open_recent(*f.editor, 5);
    EXPECT_TRUE(f.executor.back.empty());
    open_recent(*f.editor, 1);
    f.executor.drain();
    EXPECT_EQ(f.editor->current_tab()->record.path, b.string());

    // Forgetting one path takes every entry of it; clearing takes all; each is published.
    f.editor->files_part().recent_files.push_back(b);
    forget_recent_file(*f.editor, b);
    EXPECT_EQ(f.editor->files_part().recent_files, (std::vector<fs::path>{a}));
    EXPECT_EQ(f.published.back(), (std::vector<fs::path>{a}));
    clear_recent_files(*f.editor);
    EXPECT_TRUE(f.editor->files_part().recent_files.empty());
    EXPECT_TRUE(f.published.back().empty());

    // With the limit at 0 nothing is recorded, not even on the desktop.
    f.recent.clear();
    f.recent_limit = 0;
    f.open(f.picture("c.png"));
    EXPECT_TRUE(f.editor->files_part().recent_files.empty());
    EXPECT_TRUE(f.recent.empty());
}

TEST(EditorFiles, AFailedOpenNamesAMissingDecoder) {
    using picture_io::HeicDecodeSupport;
    using Kind = picture_io::PictureOpenError::Kind;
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
    EXPECT_TRUE(
        open_failure_notice({Kind::too_large, HeicDecodeSupport::none, {}}).action_label.empty());
}

TEST(EditorFiles, DuplicateStartsANewTabFromTheShownPicture) {
    Fixture f;
    Editor::Tab& source = f.open(f.picture("photo.png"));
    f.edit(source);
    const std::uint32_t source_id = source.id;
    const double resolution = source.document().resolution;
    handlers::duplicate_command(*f.editor);
    ASSERT_EQ(f.editor->tabs.size(), 2u);
    const Editor::Tab& copy = *f.editor->current_tab();
    EXPECT_NE(copy.id, source_id);
    EXPECT_EQ(copy.record.name, "photo.png copy");
    EXPECT_FALSE(copy.record.path);
    EXPECT_EQ(copy.steps.size(), 1u);  // nothing to undo in the copy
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
    fs::create_directory_symlink(pictures, f.dir.path / "link");
    f.editor->files_part().folder_run_format = picture_io::ExportFormat::jpeg;

    run_steps_on_folder(*f.editor, {});
    ASSERT_EQ(f.dialogs.folders.size(), 1u);
    EXPECT_EQ(f.dialogs.folders.front().first, "Choose the folder with the pictures");
    f.dialogs.answer_folder(pictures);
    ASSERT_EQ(f.dialogs.folders.size(), 1u);
    EXPECT_EQ(f.dialogs.folders.front().first, "Choose where the results go");
    f.dialogs.answer_folder(results);
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Working through the folder…"});
    f.executor.drain();
    ASSERT_EQ(f.notices.size(), 2u);
    EXPECT_FALSE(f.notices[1].sticky);
    EXPECT_NE(f.notices[1].text.find("2"), std::string::npos) << f.notices[1].text;
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(results)) written.insert(e.path().filename());
    EXPECT_EQ(written, (std::set<std::string>{"one.jpg", "two.jpg"}));

    // The results folder is the pictures folder by another road: nothing is written.
    f.notices.clear();
    run_steps_on_folder(*f.editor, {});
    f.dialogs.answer_folder(pictures);
    f.dialogs.answer_folder(f.dir.path / "link");
    f.executor.drain();
    EXPECT_EQ(f.notice_texts(),
              (std::vector<std::string>{
                  "Working through the folder…",
                  "Choose a different folder for the results, so your originals stay as they "
                  "are."}));
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 2);

    // Cancelled at either question: nothing said.
    f.notices.clear();
    run_steps_on_folder(*f.editor, {});
    f.dialogs.answer_folder(std::nullopt);
    run_steps_on_folder(*f.editor, {});
    f.dialogs.answer_folder(pictures);
    f.dialogs.answer_folder(std::nullopt);
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    EXPECT_TRUE(f.dialogs.folders.empty());
}

}  // namespace
}  // namespace corvel_app::editor
