/*
 * Builds an editor on real background file tasks, with recorders in place of everything that would
 * ask or tell the user something. Fixture gives the editor pointers and callbacks into its own
 * members, so what the editor does collects in vectors that a test reads back. Work posted to the
 * executor waits there until the test drains it, and each dialog request waits in a queue until
 * the test answers it. A test therefore decides when a read or an answer arrives and can check the
 * state in between.
 */
#pragma once
// What the file tests share: the real file tasks on a manual executor, real files in a
// temporary folder, fake dialogs, prompts and toasts.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/file_commands.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/file_task_texts.h"
#include "picture_io/export.h"
#include "shell/learn/lesson_events.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::files_rig {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

inline const char* const unsupported = "This kind of file cannot be opened here.";

// A failed encode marks the test as failed but does not stop it, and the caller then gets an empty
// string.
inline std::string encoded(picture_io::PictureKind kind, std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    auto& s = p.samples.u8();
    // The pattern makes neighbouring samples differ and stays below 251, so it fits a byte: sample
    // 6 is 222, sample 7 is 259 % 251 = 8.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint8_t(i * 37 % 251);
    auto b = picture_io::encode_export_picture(p, kind, {});
    EXPECT_TRUE(b.ok());
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

inline raster::Document small_document() {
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
    // The request is only stored, so the editor's call returns before there is an answer. Tests
    // call the stored function themselves, as there is no answer helper for this queue.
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
        // The entry leaves the queue before its callback runs, because the answer can ask for the
        // next folder at once and push onto this same deque. A question must be waiting, as
        // front() is not checked. An empty optional stands for a cancelled dialog.
        auto a = std::move(folders.front());
        folders.pop_front();
        a.second(std::move(p));
    }
    void answer_save(std::optional<ChosenSavePath> p) {
        // Moved out and popped first as well, so the callback may ask for another save while it
        // runs.
        SaveAsked a = std::move(saves.front());
        saves.pop_front();
        a.done(std::move(p));
    }
};

// The editor is declared last and so is released first, while the tasks, dialogs and vectors it
// refers to still exist. The callbacks capture this, so a Fixture has to stay where it was built.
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
    // This and backup are read through callbacks on each request, so a test can change them after
    // the editor is made.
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
        // The callback goes through the editor member, which is set only once create has returned,
        // so it must not run during creation. Here done is only ever told true, from the files
        // part's own callback.
        s.save_document = [this](std::uint32_t id, std::function<void(bool)> done) {
            editor->files_part().save_document(id, false, [done] { done(true); });
        };
        editor = Editor::create(std::move(s));
        // The file services belong to the files part, which can be reached only once the editor
        // exists, so they go in as a second step.
        editor->files_part().change_file_services(
            [&](FileServices& s) { s = std::move(file_services); });
    }

    // The bytes are a 6 by 4 PNG whatever the name says, so a refusal of "notes.txt" made here
    // rests on its name.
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
    // Draining runs all the waiting work, so reads started earlier also end here.
    Editor::Tab& open(const fs::path& p) {
        editor->files_part().open_document_file(p);
        executor.drain();
        EXPECT_TRUE(editor->current_tab());
        return *editor->current_tab();
    }
    // A changed clone of the current step, as an edit commits it.
    void edit(Editor::Tab& tab) {
        // The change is made on a clone, so the step before it keeps its own content for undo.
        // Raising the resolution by 1 is enough to make the two differ. Each call adds one step: a
        // freshly opened tab edited twice has three.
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

// Looks at the signature that Photoshop files begin with and not at the name. A file shorter than
// four bytes gives a shorter string and so false.
inline bool is_psd(const fs::path& p) {
    return read_file(p).substr(0, 4) == "8BPS";
}

}  // namespace corvel_app::editor::files_rig
