// The recovery offer at start: real journal entries of an ended instance, read back in the
// background and journalled into this instance's folder before the old entry goes.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "corvel_app/document/recovery.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/journal_writer.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/tasks/autosave.h"
#include "corvel_app_ops/fixtures.h"
#include "shell/app_record.h"
#include "shell/journal_entries.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace recovery_test {
namespace {

namespace fs = std::filesystem;

using test_support::FakePrompt;

// The error_code overload makes a missing folder read as an empty set instead of throwing, so an
// empty result does not tell a missing folder from an empty one. A set also frees the comparisons
// from the order in which the directory lists its files.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename());
    return out;
}

// Plays two instances in one temporary folder: `old_folder` holds what the ended one left,
// `own_folder` is where the running editor's autosave writes. The services given to the editor
// capture `this`, so a fixture has to stay where it was built.
struct RecoveryFixture {
    test_support::TempFolder dir;
    fs::path old_folder = dir.path / "recovery" / "00000000000000aa";
    fs::path own_folder = dir.path / "recovery" / "00000000000000bb";
    tasks::ManualExecutor executor;
    handlers::BackgroundFileTasks file_tasks{executor, ops_test::pool()};
    FakePrompt prompt;
    std::vector<FileNotice> notices;
    std::unique_ptr<tasks::Autosave> autosave;
    std::shared_ptr<Editor> editor;

    RecoveryFixture() {
        // The app record is shared by the whole process and may already have been set by an
        // earlier fixture, so it is set only when absent.
        if (!shell::app_is_set()) shell::set_app(shell::lumara_app_record());
        fs::create_directories(old_folder);
        fs::create_directories(own_folder);
        EditorServices s;
        s.prompt = &prompt;
        // Both callbacks look up `autosave` when they are called, not here. That breaks a circle:
        // the editor needs the callbacks to be created, while the autosave needs the editor's
        // files part. Neither may run before the autosave is assigned below.
        s.journal_now = [this](std::uint32_t id) { autosave->journal_now(id); };
        s.remove_journal_entry = [this](std::uint32_t id) { autosave->remove_entry(id); };
        editor = Editor::create(std::move(s));
        FileServices f;
        f.tasks = &file_tasks;
        f.notice = [this](FileNotice n) { notices.push_back(std::move(n)); };
        editor->files_part().change_file_services([&](FileServices& s) { s = std::move(f); });
        // The autosave gets only a weak reference to the files part, so it does not keep the
        // editor alive. Its writer points at `own_folder`, which lets a test tell work journalled
        // anew from the entries left in `old_folder`.
        autosave = std::make_unique<tasks::Autosave>(
            editor->files_part().weak_from_this(), executor,
            std::make_shared<handlers::FolderJournalWriter>(own_folder), tasks::AutosaveServices{});
    }
    // An entry as an instance that ended leaves it.
    void kept(std::uint32_t id, const std::string& name, std::optional<std::string> original) {
        // Writes the entry with the real journal code, so the tests read back the format the
        // application produces. The 20 pixel width is what a recovered tab is later checked for.
        raster::Document d =
            ops_test::document(20, 10, raster::ColourMode::rgb, raster::SampleDepth::u8);
        ops_test::add_pixel_layer(d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 5, 5},
                                                          {1, 0, 0, 1}, raster::SampleDepth::u8));
        auto set = document::open_journal_chunk_set(old_folder, id);
        // A fatal assertion leaves only this helper, not the test that called it; tests that need
        // the entries check their number themselves.
        ASSERT_TRUE(set.ok());
        auto written =
            document::journal_document(*set, old_folder, {id, name, original}, d, 1u, nullptr);
        ASSERT_TRUE(written.ok()) << written.error().message();
    }
    // Scans the disk afresh at each call, so a test sees what is left after an answer.
    std::vector<shell::RecoveryEntry> entries() const {
        return shell::scan_journal_entries(old_folder);
    }
    // Takes the oldest prompt and then runs the background work its answer started, so callers can
    // check results at once. The prompt leaves the queue before it is answered, so an answer that
    // opens another prompt finds the queue already settled. A prompt must be open, since front()
    // of an empty deque is undefined. For the recovery offer 0 is Open, 1 Discard and 2 Later.
    void answer(std::size_t a) {
        auto q = std::move(prompt.open.front());
        prompt.open.pop_front();
        q.answer(a);
        executor.drain();
    }
};

TEST(RecoveryOffer, OnlyJournalFoldersAreOffered) {
    RecoveryFixture f;
    // An entry of the older one-file layout stays on disk and is not offered.
    ASSERT_TRUE(
        shell::write_journal_entry_info(f.old_folder, 4, {"old.psd", std::nullopt, 5}).ok());
    test_support::write_file(f.old_folder / "4.pdf", "%PDF-1.4");
    // The scan does list the old-layout entry, so it is the offer itself that has to pass over it.
    ASSERT_EQ(f.entries().size(), 1u);
    f.editor->files_part().offer_recovery(f.entries());
    EXPECT_TRUE(f.prompt.open.empty());
    EXPECT_EQ(names_in(f.old_folder), (std::set<std::string>{"4.json", "4.pdf"}));
}

TEST(RecoveryOffer, OpenBringsBackWhatCanBeReadAndKeepsTheRest) {
    RecoveryFixture f;
    f.kept(1, "one.png", "/pictures/one.png");
    f.kept(2, "two.psd", std::nullopt);
    f.kept(3, "three.psd", "/pictures/three.psd");
    // Only the journal's state is damaged; 2.json stays intact. The entry is therefore still
    // scanned and named in the prompt, and fails only when it is read.
    test_support::write_file(f.old_folder / "2.journal" / "state.json", "{ damaged");
    const auto entries = f.entries();
    ASSERT_EQ(entries.size(), 3u);
    f.editor->files_part().offer_recovery(entries);
    ASSERT_EQ(f.prompt.open.size(), 1u);
    const PromptRequest& r = f.prompt.open.front().request;
    EXPECT_EQ(r.message, "Recover unsaved work?");
    // The names in the order of the entries.
    EXPECT_EQ(r.detail, "Orvane Lumara closed without saving " + entries[0].name + ", " +
                            entries[1].name + ", " + entries[2].name + ". Open the work it kept?");
    EXPECT_EQ(r.answers, (std::vector<std::string>{"Open", "Discard", "Later"}));
    EXPECT_EQ(r.default_answer, 0u);
    // Dismissing the prompt counts as Later, the answer that deletes nothing.
    EXPECT_EQ(r.cancel_answer, 2u);
    f.answer(0);

    // Three entries were offered and one is damaged, so two tabs open: one failure does not stop
    // the others.
    ASSERT_EQ(f.editor->tabs.size(), 2u);
    std::map<std::string, std::optional<std::string>> opened;
    for (const auto& tab : f.editor->tabs) {
        opened[tab.record.name] = tab.record.path;
        // The tab keeps the original path but must ask before saving, so recovered work does not
        // silently replace the user's file.
        EXPECT_TRUE(tab.record.save_as_required);
        EXPECT_TRUE(tab.has_unsaved_changes());
        EXPECT_TRUE(f.editor->journal_part().kept_safe(tab));  // journalled here as it opened
        EXPECT_EQ(tab.document().width, 20u);
        EXPECT_EQ(tab.active_layer, 1u);
    }
    EXPECT_EQ(opened, (std::map<std::string, std::optional<std::string>>{
                          {"one.png (recovered)", "/pictures/one.png"},
                          {"three.psd (recovered)", "/pictures/three.psd"}}));
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_TRUE(f.notices[0].sticky);
    EXPECT_EQ(f.notices[0].text, "The picture could not be opened.");
    // The unreadable entry waits for the next start; the others now live in this instance.
    EXPECT_EQ(names_in(f.old_folder), (std::set<std::string>{"2.json", "2.journal"}));
    // The new entries carry the recovered names, which shows they were written from the opened
    // tabs and not moved over from the old folder.
    const auto own = shell::scan_journal_entries(f.own_folder);
    ASSERT_EQ(own.size(), 2u);
    std::set<std::string> own_names;
    for (const auto& e : own) own_names.insert(e.name);
    EXPECT_EQ(own_names, (std::set<std::string>{"one.png (recovered)", "three.psd (recovered)"}));
}

TEST(RecoveryOffer, LaterKeepsEverythingAndDiscardEmptiesTheFolder) {
    RecoveryFixture f;
    f.kept(1, "one.png", std::nullopt);
    f.kept(2, "two.png", std::nullopt);
    f.editor->files_part().offer_recovery(f.entries());
    f.answer(2);
    EXPECT_TRUE(f.editor->tabs.empty());
    EXPECT_EQ(f.entries().size(), 2u);
    // The next start asks again.
    f.editor->files_part().offer_recovery(f.entries());
    ASSERT_EQ(f.prompt.open.size(), 1u);
    f.answer(1);
    EXPECT_TRUE(f.editor->tabs.empty());
    // Discard removes the folder itself, not just the two entries in it.
    EXPECT_FALSE(fs::exists(f.old_folder));
}

TEST(RecoveryOffer, AnAnswerAfterTheEditorWentLeavesTheEntries) {
    RecoveryFixture f;
    f.kept(1, "one.png", std::nullopt);
    f.editor->files_part().offer_recovery(f.entries());
    // The prompt belongs to the fixture and outlives the editor, so its answer can still arrive.
    // Open then has no editor to take the work over, and the entry must survive because it is the
    // only copy.
    f.autosave.reset();
    f.editor.reset();
    f.answer(0);
    EXPECT_EQ(f.entries().size(), 1u);
}

}  // namespace
}  // namespace recovery_test
}  // namespace corvel_app::editor
