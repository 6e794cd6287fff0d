#include "corvel_app/editor/tasks/autosave.h"
#include "corvel_app/editor/editor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "common/log.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::tasks {
namespace autosave_test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// This instance's recovery folder in memory: which entries a next start would find. A write
// can be held at a gate to see what a second writer of the same folder would do.
struct FakeJournal : JournalWriter {
    struct Entry {
        bool journal = false;
        std::optional<shell::JournalInfo> info;
    };

    std::optional<document::ChunkSet> open_folder(std::uint32_t id) override {
        ++opens;
        if (!has_folder) return std::nullopt;
        document::ChunkSet set;
        set.folder = "/recovery/" + std::to_string(id) + ".journal";
        return set;
    }
    JournalWritten write(JournalJob job) override {
        std::unique_lock<std::mutex> held(lock);
        if (writing[job.tab_id]++ > 0) ++overlaps;
        entered = true;
        changed.notify_all();
        if (hold_next) {
            hold_next = false;
            changed.wait(held, [&] { return released; });
        }
        entries[job.tab_id].journal = true;
        writes.push_back(job.tab_id);
        chunks_seen.push_back(job.folder.present.size());
        // One more chunk per write, so a kept set shows how many writes it went through.
        records::ChunkId id;
        id.bytes[0] = std::uint8_t(writes.size());
        job.folder.present.insert({id, "tile"});
        --writing[job.tab_id];
        if (failures_left > 0) {
            --failures_left;
            return {std::move(job.folder),
                    common::err(document::JournalError::io("no space left on device", 28))};
        }
        return {std::move(job.folder), document::WriteStats{1, 100}};
    }
    void write_entry_info(std::uint32_t id, const shell::JournalInfo& info) override {
        entries[id].info = info;
    }
    void remove_entry(std::uint32_t id) override { entries.erase(id); }

    bool offered(std::uint32_t id) const {
        auto it = entries.find(id);
        return it != entries.end() && it->second.journal && it->second.info;
    }
    void release() {
        std::lock_guard<std::mutex> held(lock);
        released = true;
        changed.notify_all();
    }
    void wait_until_entered() {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return entered; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool hold_next = false, released = false, entered = false;
    std::map<std::uint32_t, int> writing;
    int overlaps = 0;

    std::map<std::uint32_t, Entry> entries;
    std::vector<std::uint32_t> writes;
    std::vector<std::size_t> chunks_seen;
    int opens = 0;
    bool has_folder = true;
    int failures_left = 0;
};

// Holds the questions until the test answers them.
using test_support::FakePrompt;
constexpr std::size_t dont_save = 1;

struct LogCapture {
    std::vector<std::string> warnings;
    common::LogSink old = common::set_log_sink(
        [this](common::LogLevel level, std::string_view target, std::string_view message) {
            if (level == common::LogLevel::warn && target == "corvel_app::editor")
                warnings.emplace_back(message);
        });
    ~LogCapture() { common::set_log_sink(std::move(old)); }
};

struct Fixture {
    ManualExecutor ex;
    FakePrompt prompt;
    std::shared_ptr<FakeJournal> journal = std::make_shared<FakeJournal>();
    bool gesture = false;
    std::unique_ptr<Autosave> autosave;
    std::shared_ptr<Editor> editor = Editor::create(
        EditorServices{nullptr, &prompt,
                       [this](std::uint32_t id, std::function<void(bool)> done) {
                           Editor::Tab* t = editor->tab_by_id(id);
                           t->saved_step = t->current_step;
                           autosave->remove_entry(id);  // a save drops the tab's entry
                           done(true);
                       },
                       [this](std::uint32_t id) { autosave->journal_now(id); },
                       [this](std::uint32_t id) { autosave->remove_entry(id); }, [] {}, [] {}});

    Fixture() {
        autosave = std::make_unique<Autosave>(
            editor->files_part().weak_from_this(), ex, journal,
            AutosaveServices{[this] { return now(); }, [] { return std::int64_t(1'700'000'000); },
                             [this] { return gesture; }});
        autosave->start();
    }

    Instant now() const { return Instant{} + ex.now; }
    Editor::Tab& tab(std::size_t i = 0) { return editor->tabs[i]; }
    void new_picture(const char* name) {
        raster::Document d = ops_test::document(32, 32);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
        editor->add_document_tab(std::move(d), std::string(name), std::nullopt);
    }
    void edit(std::size_t i = 0) {
        Editor::Tab& t = tab(i);
        t.push_step("Paint", t.document().shallow_clone(), {}, {});
        t.note_change(std::nullopt, now());
    }
    // Lets the clock run to `until` (since the start), stopping at every timer so that each
    // check runs at its own time; the time of the first check that started a write, if any.
    std::optional<milliseconds> run_until(milliseconds until) {
        std::optional<milliseconds> started;
        while (ex.now < until) {
            milliseconds next = until;
            if (!ex.timers.empty()) next = std::min(next, ex.timers.begin()->first);
            ex.advance(next - ex.now);
            if (!started && autosave->writes_in_flight() > 0) started = ex.now;
        }
        return started;
    }
    void finish_writes() { ex.drain(); }
};

TEST(Autosave, ABurstOfChangesWaitsForAPause) {
    Fixture f;
    f.new_picture("burst");
    // A change every half second for 40 s: always due by the interval, never quiet.
    std::optional<milliseconds> started;
    for (int i = 0; i <= 80; ++i) {
        f.edit();
        if (auto s = f.run_until(f.ex.now + 500ms); s && !started) started = s;
    }
    EXPECT_FALSE(started) << "written at " << started->count() << " ms";
    // The last change was at 40 s; the first check a full second after it writes.
    EXPECT_EQ(f.run_until(45s), 41'000ms);
    // The write is work nobody waits on: it yields the processors to the window.
    EXPECT_EQ(f.ex.posted_low, std::vector<bool>{true});
}

TEST(Autosave, TheIntervalCountsFromTheLaterOfFirstChangeAndLastWrite) {
    struct Case {
        const char* what;
        milliseconds second_change;
        bool while_writing;
        milliseconds expected_start;
    };
    // The first change is at 0.2 s; it is written on the check at 31 s.
    const Case cases[] = {
        {"soon after a write: 30 s after itself", 40'000ms, false, 70'000ms},
        {"long after a write: 30 s after itself", 100'200ms, false, 131'000ms},
        {"while the write runs: 30 s after itself", 31'500ms, true, 62'000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.new_picture("a");
        f.run_until(200ms);
        f.edit();
        EXPECT_EQ(f.run_until(31'000ms), 31'000ms);
        if (!c.while_writing) f.finish_writes();
        f.run_until(c.second_change);
        f.edit();
        f.finish_writes();
        EXPECT_EQ(f.run_until(200s), c.expected_start);
    }
}

TEST(Autosave, TabsWithNothingToKeepAreNotWritten) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> make;
        bool written;
    };
    const Case cases[] = {
        {"a new picture", [](Fixture&) {}, false},
        {"undone back to its saved step",
         [](Fixture& f) {
             f.edit();
             f.tab().undo_step();
             f.tab().note_change(std::nullopt, f.now());
         },
         false},
        {"\"Don’t Save\" at its latest edit",
         [](Fixture& f) {
             f.edit();
             f.tab().saved_change_count = f.tab().edit_count;
         },
         false},
        {"a selection made",
         [](Fixture& f) {
             f.tab().replace_selection(
                 "Select", raster::TiledImage::new_mask_filled(f.tab().document().pool, 1.0f),
                 f.now());
         },
         true},
        {"edited", [](Fixture& f) { f.edit(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.new_picture("a");
        c.make(f);
        f.run_until(100s);
        f.finish_writes();
        EXPECT_EQ(!f.journal->writes.empty(), c.written);
        EXPECT_EQ(f.journal->offered(f.tab().id), c.written);
    }
}

TEST(Autosave, AGestureHoldsEveryTabButCoalescingMarksStillExpire) {
    Fixture f;
    f.new_picture("a");
    f.new_picture("b");
    f.edit(0);
    f.edit(1);
    f.run_until(20s);
    f.gesture = true;
    f.tab(0).coalesce_time = f.now();
    EXPECT_FALSE(f.run_until(60s));
    EXPECT_FALSE(f.tab(0).coalesce_time);
    f.gesture = false;
    f.run_until(61s);
    // Both tabs start in the one check after the gesture.
    EXPECT_EQ(f.autosave->writes_in_flight(), 2u);
    f.finish_writes();
    EXPECT_TRUE(f.journal->offered(f.tab(0).id));
    EXPECT_TRUE(f.journal->offered(f.tab(1).id));
}

TEST(Autosave, ABookedWriteRecordsTheEntryAndKeepsTheFolder) {
    Fixture f;
    f.new_picture("Harbour");
    f.tab().record.path = "/home/u/harbour.psd";
    f.edit();
    f.run_until(31s);
    f.edit();  // made while the write runs: the journal is behind again
    f.finish_writes();
    const auto& info = f.journal->entries.at(f.tab().id).info;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Harbour");
    EXPECT_EQ(info->original, "/home/u/harbour.psd");
    EXPECT_EQ(info->saved_at, 1'700'000'000);
    EXPECT_FALSE(f.editor->journal_part().kept_safe(f.tab()));

    // The tab strip hears of the write's end, and shows "Kept safe" without a host's help.
    int tab_changes = 0;
    ChangeSignal::Token listening = f.editor->changes().subscribe([&](const Change& c) {
        if (c.kinds.has(ChangeKind::tabs)) ++tab_changes;
    });
    f.run_until(62s);
    f.finish_writes();
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab()));
    EXPECT_EQ(tab_changes, 1);
    EXPECT_FALSE(f.editor->journal_part().of(f.tab().id).autosave_running);
    // The second write found the chunk the first one left; the folder was opened once.
    EXPECT_EQ(f.journal->chunks_seen, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(f.journal->opens, 1);
    f.edit();
    EXPECT_FALSE(f.editor->journal_part().kept_safe(f.tab()));
}

// A disk that refuses the journal (full, failing) is not written to again, nor warned about,
// until the picture changes once more; that change starts the cycle afresh.
TEST(Autosave, AFailedWriteWaitsForTheNextChange) {
    LogCapture log;
    Fixture f;
    f.journal->failures_left = 2;
    f.new_picture("a");
    f.edit();
    std::vector<milliseconds> attempts;
    const auto run_to = [&](milliseconds until) {
        while (f.ex.now < until) {
            if (auto s = f.run_until(f.ex.now + 1s)) attempts.push_back(*s);
            f.finish_writes();
        }
    };
    run_to(300s);
    EXPECT_EQ(attempts, (std::vector<milliseconds>{30s}));
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0],
              "the autosave journal could not be written: no space left on device");
    EXPECT_FALSE(f.journal->offered(f.tab().id));
    EXPECT_FALSE(f.editor->journal_part().kept_safe(f.tab()));

    // The next change: one attempt 30 s after it, failing again, then quiet once more.
    f.edit();
    run_to(600s);
    EXPECT_EQ(attempts, (std::vector<milliseconds>{30s, 330s}));
    EXPECT_EQ(log.warnings.size(), 2u);

    // A change once the disk has room: written, and the folder opened afresh after each
    // failure.
    f.edit();
    run_to(700s);
    EXPECT_EQ(attempts, (std::vector<milliseconds>{30s, 330s, 630s}));
    EXPECT_EQ(log.warnings.size(), 2u);
    EXPECT_TRUE(f.journal->offered(f.tab().id));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab()));
    EXPECT_EQ(f.journal->opens, 3);
}

// The synchronous write (a recovered picture as it opens, the quit path) fails the same way:
// the clock alone does not bring the tab back.
TEST(Autosave, AFailedWriteNowIsNotRetriedByTheClock) {
    LogCapture log;
    Fixture f;
    f.new_picture("a");
    f.edit();
    f.journal->failures_left = 1;
    EXPECT_EQ(f.autosave->journal_now(f.tab().id), AutosaveOutcome::failed);
    EXPECT_FALSE(f.run_until(200s));
    EXPECT_EQ(log.warnings.size(), 1u);
    f.edit();
    EXPECT_EQ(f.run_until(300s), 230s);
}

TEST(Autosave, WithoutARecoveryFolderNothingIsWrittenOrSaid) {
    LogCapture log;
    Fixture f;
    f.journal->has_folder = false;
    f.new_picture("a");
    f.edit();
    EXPECT_FALSE(f.run_until(40s));
    EXPECT_TRUE(log.warnings.empty());
    // The folder appears (the disk was mounted): the tab is still waiting and goes at once.
    f.journal->has_folder = true;
    EXPECT_EQ(f.run_until(41s), 41s);
}

TEST(Autosave, AWriteEndingAfterItsWorkWasSavedClosedOrThrownAwayLeavesNoEntry) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> during;
        bool tab_stays;
    };
    const Case cases[] = {
        {"saved",
         [](Fixture& f) {
             f.tab().saved_step = f.tab().current_step;
             f.autosave->remove_entry(f.tab().id);
         },
         true},
        {"closed with \"Don’t Save\"",
         [](Fixture& f) {
             f.editor->close_document_tab(0);
             f.prompt.answer(dont_save);
         },
         false},
        {"\"Don’t Save\" on quitting",
         [](Fixture& f) {
             f.editor->files_part().prompt_unsaved_on_quit([] {});
             f.prompt.answer(dont_save);
         },
         true},
        {"closed unasked after a save",
         [](Fixture& f) {
             f.tab().saved_step = f.tab().current_step;
             f.editor->close_document_tab(0);
         },
         false},
    };
    for (const Case& c : cases) {
        for (bool write_ends_first : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (write_ends_first ? ", write ended" : ""));
            Fixture f;
            f.new_picture("a");
            const std::uint32_t id = f.tab().id;
            f.edit();
            f.run_until(31s);
            ASSERT_EQ(f.autosave->writes_in_flight(), 1u);
            if (write_ends_first) f.ex.run_background();
            c.during(f);
            f.finish_writes();
            EXPECT_FALSE(f.journal->entries.count(id));
            EXPECT_EQ(f.editor->tabs.size(), c.tab_stays ? 1u : 0u);
            if (c.tab_stays) {
                EXPECT_FALSE(f.editor->journal_part().of(f.tab().id).autosave_running);
                EXPECT_FALSE(f.editor->journal_part().kept_safe(f.tab()));
            }
            f.run_until(100s);
            f.finish_writes();
            EXPECT_FALSE(f.journal->entries.count(id));
        }
    }
}

TEST(Autosave, ASavedTabEditedAgainIsJournaledAfresh) {
    Fixture f;
    f.new_picture("a");
    f.edit();
    f.run_until(31s);
    f.tab().saved_step = f.tab().current_step;
    f.autosave->remove_entry(f.tab().id);
    f.edit();  // the folder the write is filling was deleted under it
    f.finish_writes();
    EXPECT_FALSE(f.journal->entries.count(f.tab().id));
    f.run_until(62s);
    f.finish_writes();
    EXPECT_TRUE(f.journal->offered(f.tab().id));
    // The deleted folder's chunks were not trusted: the new write started from an empty set.
    EXPECT_EQ(f.journal->chunks_seen, (std::vector<std::size_t>{0, 0}));
}

TEST(Autosave, QuittingWaitsForTheRunningWriteThenWritesEveryChangedTab) {
    Fixture f;
    f.new_picture("a");
    f.new_picture("b");
    f.new_picture("c");
    f.edit(0);
    f.run_until(31s);
    ASSERT_EQ(f.autosave->writes_in_flight(), 1u);
    f.edit(0);  // after the snapshot: only the quit's own write keeps it
    f.edit(1);  // not due yet
    const std::uint32_t a = f.tab(0).id, b = f.tab(1).id;

    f.journal->hold_next = true;
    std::thread writer([&] { f.ex.run_background(); });
    f.journal->wait_until_entered();
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        f.journal->release();
    });
    EXPECT_EQ(f.autosave->journal_all_tabs(), AutosaveOutcome::journalled);
    writer.join();
    release.join();
    f.finish_writes();

    EXPECT_EQ(f.journal->overlaps, 0);
    EXPECT_EQ(f.journal->writes, (std::vector<std::uint32_t>{a, a, b}));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab(0)));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab(1)));
    EXPECT_TRUE(f.journal->offered(a));
    EXPECT_TRUE(f.journal->offered(b));
    EXPECT_FALSE(f.journal->entries.count(f.tab(2).id));
}

TEST(Autosave, TheQuitPassReportsAFailure) {
    LogCapture log;
    Fixture f;
    f.new_picture("a");
    f.new_picture("b");
    EXPECT_EQ(f.autosave->journal_all_tabs(), AutosaveOutcome::nothing);
    f.edit(0);
    f.edit(1);
    f.journal->failures_left = 1;
    EXPECT_EQ(f.autosave->journal_all_tabs(), AutosaveOutcome::failed);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FALSE(f.editor->journal_part().kept_safe(f.tab(0)));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab(1)));
    f.journal->has_folder = false;
    f.autosave->remove_entry(f.tab(0).id);
    EXPECT_EQ(f.autosave->journal_now(f.tab(0).id), AutosaveOutcome::failed);
}

TEST(Autosave, ARecoveredTabIsJournaledAsItOpens) {
    Fixture f;
    Editor::Tab tab(ops_test::document(16, 16), "Opened");
    tab.record.name = "a (recovered)";
    tab.saved_step.reset();
    f.editor->push_document_tab(std::move(tab), std::nullopt);
    EXPECT_TRUE(f.journal->offered(f.tab().id));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab()));
}

// The journal's book keeps a tab only while it is open, so a long session of opened and closed
// pictures does not grow it; a tab still open keeps its record.
TEST(Autosave, AClosedTabLeavesTheJournalBookOnTheNextCheck) {
    Fixture f;
    f.new_picture("a");
    f.new_picture("b");
    f.edit(0);
    f.edit(1);
    EXPECT_EQ(f.autosave->journal_all_tabs(), AutosaveOutcome::journalled);
    const std::uint32_t a = f.tab(0).id, b = f.tab(1).id;
    ASSERT_TRUE(f.editor->journal_part().find(a));
    f.editor->remove_document_tab(0);
    f.run_until(f.ex.now + 1s);
    EXPECT_FALSE(f.editor->journal_part().find(a));
    ASSERT_TRUE(f.editor->journal_part().find(b));
    EXPECT_TRUE(f.editor->journal_part().kept_safe(f.tab(0)));
}

TEST(Autosave, TheChecksEndWithTheEditor) {
    Fixture f;
    f.editor.reset();
    f.run_until(3s);
    EXPECT_TRUE(f.ex.timers.empty());
}

}  // namespace
}  // namespace autosave_test
}  // namespace corvel_app::editor::tasks
