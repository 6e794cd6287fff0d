// The actions store: loading limits, filter normalisation, unreadable files kept aside, saves
// that fail are reported, limits kept while recording, a killed save leaves the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "corvel_app/actions/store.h"
#include "l10n/actions_texts.h"
#include "support/temp_folder.h"

namespace store_test {

using namespace corvel_app::actions;
namespace fs = std::filesystem;

namespace {

using TempFolder = test_support::TempFolder;

using test_support::read_file;
using test_support::write_file;

// Stands in for the filter catalogue's rule: every kind has two settings, 0..100, defaults 10
// and 20.
void test_rule(AnyFilter& f) {
    // Short lists are padded with NaN and longer ones cut, so the loop below treats a missing
    // value like a non-finite one: {} becomes {NaN, NaN} and then {10, 20}.
    f.values.resize(2, std::numeric_limits<float>::quiet_NaN());
    const float def[2] = {10, 20};
    // The finite check comes before the clamp, so an infinity takes the default, 10, and is not
    // clamped to 100.
    for (int i = 0; i < 2; ++i)
        f.values[i] = std::isfinite(f.values[i]) ? std::clamp(f.values[i], 0.f, 100.f) : def[i];
}

// Flatten steps carry no values for the filter rule to alter, so an action built here should
// compare equal after a save and a load.
Action named(std::string name, std::size_t steps) {
    return Action{std::move(name), std::vector<Step>(steps, Step(step::Flatten{}))};
}

}  // namespace

TEST(ActionsStore, MissingFileLoadsEmptyAndFirstSaveCreatesIt) {
    TempFolder t;
    // The "data" folder does not exist yet, so the first save has to make the folder as well as
    // the file.
    ActionsStore store(t.path / "data", test_rule);
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(store.loaded_unreadable());
    std::vector<Action> list;
    // finish_recording appends the new action to the list and names it by the count plus one, here
    // 0 + 1.
    auto f = finish_recording(list, {step::Grayscale{}});
    ASSERT_EQ(f.kind, FinishedRecording::Kind::added);
    EXPECT_EQ(f.name, "Action 1");
    auto saved = store.save(list);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(finish_message(f, saved), "Saved “Action 1”.");
    // A second store on the same folder has nothing in memory, so what it loads must come from the
    // disk.
    ActionsStore again(t.path / "data", test_rule);
    EXPECT_EQ(again.load(), list);
    // The mask drops the set-id and sticky bits; what is left must be read and write for the owner
    // and nothing for group or others.
    EXPECT_EQ(fs::status(t.path / "data" / "actions.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ActionsStore, LoadLimitsAndFilterNormalisation) {
    TempFolder t;
    std::vector<Action> list;
    // 250 actions go past the limit of 200, and the first one's 600 steps past the limit of 500.
    for (int i = 0; i < 250; ++i) list.push_back(named("a" + std::to_string(i), 1));
    list[0] = named("", 600);
    // The name limit counts characters, not bytes: 150 two-byte letters are cut to 100, which is
    // the 200 bytes expected below.
    std::string long_name;
    for (int i = 0; i < 150; ++i) long_name += "é";  // two bytes each
    list[1].name = long_name;
    // Three ways for values to be off: none at all, too many and out of range, and a pair whose
    // first value is turned into null below.
    list[2].steps = {step::Filter{{0, {}}}, step::Filter{{1, {1000, -5, 7, 8}}},
                     step::Filter{{2, {0, 50}}}};
    std::string text = write_actions_text(list);
    // A value stored as null by an earlier version reads as NaN and takes the default.
    const std::string fifty = "50.0";
    // "50.0" occurs first in the third filter, since 1000.0 does not contain it, so it serves as a
    // landmark for the 0.0 written just before it.
    std::size_t at = text.find(fifty);
    ASSERT_NE(at, std::string::npos);
    // Searching backwards from three characters before the landmark finds the nearest "0.0" that
    // ends before it, which is the first value of {0, 50}.
    text.replace(text.rfind("0.0", at - 3), 3, "null");
    write_file(t.path / "actions.json", text);

    ActionsStore store(t.path, test_rule);
    auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 200u);
    EXPECT_EQ(loaded[0].steps.size(), 500u);
    EXPECT_EQ(loaded[1].name.size(), 200u);
    EXPECT_EQ(loaded[1].name, long_name.substr(0, 200));
    // The first 200 actions are kept in order and the tail is dropped, so the last one is number
    // 199.
    EXPECT_EQ(loaded[199].name, "a199");
    EXPECT_EQ(std::get<step::Filter>(loaded[2].steps[0]).filter.values,
              (std::vector<float>{10, 20}));
    // 1000 is clamped to 100 and -5 to 0; the 7 and 8 go because the kind has two settings.
    EXPECT_EQ(std::get<step::Filter>(loaded[2].steps[1]).filter.values,
              (std::vector<float>{100, 0}));
    EXPECT_EQ(std::get<step::Filter>(loaded[2].steps[2]).filter.values,
              (std::vector<float>{10, 50}));
}

TEST(ActionsStore, UnreadableFileIsKeptAsideBeforeTheFirstSaveAndToldOnce) {
    // One bad step spoils the whole file: in the fourth text the sound action "a" is not loaded on
    // its own. The last text is a valid empty list behind a byte order mark, which counts as
    // unreadable too.
    const char* bad[] = {
        "{}", "null", "",
        "[{\"name\":\"a\",\"steps\":[]},{\"name\":\"b\",\"steps\":[{\"step\":\"trun\"}]}]",
        "\xEF\xBB\xBF[]"};
    for (const char* content : bad) {
        // Each text gets a folder of its own, so the name of the kept file is free every time.
        TempFolder t;
        write_file(t.path / "actions.json", content);
        ActionsStore store(t.path, test_rule);
        EXPECT_TRUE(store.load().empty()) << content;
        // An empty list alone does not tell an unreadable file from a missing one; this flag does,
        // and it stays false for a missing file.
        EXPECT_TRUE(store.loaded_unreadable()) << content;
        // Loading changes nothing on disk.
        EXPECT_EQ(read_file(t.path / "actions.json"), content);
        // The notice appears only once a save has moved the file, not at loading.
        EXPECT_FALSE(store.take_set_aside_notice().has_value());

        std::vector<Action> list{named("new", 1)};
        ASSERT_TRUE(store.save(list).ok());
        auto notice = store.take_set_aside_notice();
        ASSERT_TRUE(notice.has_value()) << content;
        EXPECT_EQ(notice->filename(), "actions.unreadable.json");
        // The kept file holds the same bytes as before, the byte order mark included.
        EXPECT_EQ(read_file(*notice), content);
        EXPECT_FALSE(store.take_set_aside_notice().has_value());  // once
        // By now the file on disk is the one this store wrote, so the second save has nothing to
        // set aside and no new notice.
        ASSERT_TRUE(store.save(list).ok());
        EXPECT_FALSE(store.take_set_aside_notice().has_value());
        EXPECT_EQ(ActionsStore(t.path, test_rule).load(), list);
    }
    {
        l10n::set_ui_language(0);
        TempFolder t;
        write_file(t.path / "actions.json", "[");
        ActionsStore store(t.path, test_rule);
        store.load();
        // Where the notice is an empty optional, the message is an empty string, and like the
        // notice it is handed out once.
        EXPECT_EQ(store.take_set_aside_message(), "");
        ASSERT_TRUE(store.save({}).ok());
        EXPECT_EQ(store.take_set_aside_message(),
                  "Your recorded actions could not be read. The old file was kept as "
                  "“actions.unreadable.json”.");
        EXPECT_EQ(store.take_set_aside_message(), "");
    }
    // A name that is not UTF-8 is written lossily rather than making the file unreadable.
    {
        TempFolder t;
        ActionsStore store(t.path, test_rule);
        // The byte FF can never occur in UTF-8. It comes back as the replacement character, the
        // three bytes EF BF BD, with the rest of the name unharmed.
        ASSERT_TRUE(store.save({named("bad \xFF name", 1)}).ok());
        auto loaded = ActionsStore(t.path, test_rule).load();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].name, "bad \xEF\xBF\xBD name");
    }
    // A second unreadable file never replaces the first one kept.
    TempFolder t;
    // The plain name is already taken, so the file set aside now gets " (2)" in its name.
    write_file(t.path / "actions.unreadable.json", "first");
    write_file(t.path / "actions.json", "second");
    ActionsStore store(t.path, test_rule);
    store.load();
    ASSERT_TRUE(store.save({}).ok());
    EXPECT_EQ(read_file(t.path / "actions.unreadable.json"), "first");
    EXPECT_EQ(read_file(t.path / "actions.unreadable (2).json"), "second");
    EXPECT_EQ(read_file(t.path / "actions.json"), "[]");
}

TEST(ActionsStore, FailedSaveIsReportedAndKeepsTheOldFile) {
    TempFolder t;
    std::vector<Action> list{named("kept", 2)};
    // A data folder that is a file cannot be written, whoever runs the test.
    write_file(t.path / "plain file", "x");
    // Recording goes into a copy, so the original list stays at one action for the second half,
    // where the new action is "Action 2" again.
    std::vector<Action> first = list;
    auto f1 = finish_recording(first, {step::Flatten{}});
    auto blocked = ActionsStore(t.path / "plain file", test_rule).save(first);
    EXPECT_FALSE(blocked.ok());
    EXPECT_EQ(finish_message(f1, blocked),
              "“Action 2” could not be saved; it is kept only until you quit.");
    EXPECT_EQ(read_file(t.path / "plain file"), "x");
    if (::geteuid() == 0) return;  // permissions do not bind root
    ActionsStore store(t.path, test_rule);
    ASSERT_TRUE(store.save(list).ok());
    const std::string before = read_file(t.path / "actions.json");
    // Without the write right on the folder no file can be created or renamed in it, while the
    // existing one can still be read.
    fs::permissions(t.path, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<Action> more = list;
    auto f = finish_recording(more, {step::Flatten{}});
    auto saved = store.save(more);
    // The rights are given back before any check, so the old file can be read and the temporary
    // folder removed even if a check fails.
    fs::permissions(t.path, fs::perms::owner_all);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(finish_message(f, saved),
              "“Action 2” could not be saved; it is kept only until you quit.");
    EXPECT_EQ(read_file(t.path / "actions.json"), before);
    // No data folder at all is a failure too, not a silent success.
    EXPECT_FALSE(ActionsStore(std::nullopt, test_rule).save(list).ok());
    EXPECT_TRUE(ActionsStore(std::nullopt, test_rule).load().empty());
}

TEST(ActionsStore, KillDuringSaveLeavesTheOldFileIntact) {
    TempFolder t;
    std::vector<Action> old{named("old", 3)};
    ASSERT_TRUE(ActionsStore(t.path, test_rule).save(old).ok());
    // A large list keeps the child inside its writes when it is killed.
    std::vector<Action> big;
    // 400 actions of 500 filter steps make 200,000 steps to write in each save.
    for (int i = 0; i < 400; ++i)
        big.push_back(Action{"big", std::vector<Step>(500, Step(step::Filter{{0, {1, 2, 3}}}))});
    // The waits grow from 150 to 220 to 290 ms, so the kills fall at different moments of the
    // child's saving.
    for (int round = 0; round < 3; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child saves in an endless loop and leaves it only by being killed, so it never runs
        // the checks below.
        if (pid == 0) {
            ActionsStore s(t.path, test_rule);
            for (;;) (void)s.save(big);
        }
        ::usleep(150000 + round * 70000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The text is read directly because the store's load would cut the 400 actions to 200, and
        // the size could not be compared with the big list.
        auto loaded = read_actions_text(read_file(t.path / "actions.json"));
        ASSERT_TRUE(loaded.ok()) << "torn file after a kill: " << loaded.error();
        // Either list may be there, depending on whether a save was completed before the kill, but
        // it must be whole.
        EXPECT_TRUE(*loaded == old || loaded->size() == big.size());
    }
}

TEST(ActionsStore, LimitsAreKeptWhileRecording) {
    std::vector<Step> recording;
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(record_step(recording, step::Flatten{}, test_rule), RecordStep::recorded);
    EXPECT_EQ(record_step(recording, step::Flatten{}, test_rule), RecordStep::limit_reached);
    EXPECT_EQ(recording.size(), 500u);
    // A non-finite value is recorded as what loading would make of it.
    std::vector<Step> r2;
    // The infinity turns into the default 10 and the missing second value into 20, at the moment
    // of recording.
    record_step(r2, step::Filter{{0, {std::numeric_limits<float>::infinity()}}}, test_rule);
    EXPECT_EQ(std::get<step::Filter>(r2[0]).filter.values, (std::vector<float>{10, 20}));

    std::vector<Action> list;
    for (int i = 0; i < 3; ++i) list.push_back(named("Action 4", 1));
    auto f = finish_recording(list, {step::Flatten{}});
    EXPECT_EQ(f.name, "Action 4");  // n is the count plus one, even when the name is taken
    // With no steps the outcome is decided by the recording alone; the successful save passed in
    // does not lead to a "Saved" message.
    EXPECT_EQ(finish_message(finish_recording(list, {}), common::ok()), "Nothing was recorded.");
    while (list.size() < 200) list.push_back(named("x", 1));
    // A full list refuses the new recording and does not push out an older action.
    auto full = finish_recording(list, {step::Flatten{}});
    EXPECT_EQ(full.kind, FinishedRecording::Kind::limit_reached);
    EXPECT_EQ(list.size(), 200u);
    EXPECT_EQ(finish_message(full, common::ok()), l10n::actions().action_limit);
}

TEST(ActionsStore, PanelChanges) {
    std::vector<Action> list{named("one", 1), named("two", 2)};
    EXPECT_TRUE(delete_step(list, 1, 0));
    EXPECT_EQ(list[1].steps.size(), 1u);
    EXPECT_TRUE(delete_step(list, 0, 0));  // its only step: the action goes too
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "two");
    // An index past the end returns false and leaves the list as it was.
    EXPECT_FALSE(delete_step(list, 0, 5));
    EXPECT_FALSE(delete_action(list, 3));

    // The rows run in order on the same action, so each starts from the name the one before left.
    // Blank text is refused and keeps that name. Trimming also removes the ideographic space (E3
    // 80 80) and the no-break space (C2 A0).
    struct Rename {
        const char* text;
        bool changed;
        const char* name;
    } renames[] = {{"   ", false, "two"},
                   {"  word \t", true, "word"},
                   {"\xE3\x80\x80wide\xC2\xA0", true, "wide"},
                   {"", false, "wide"}};
    for (const Rename& r : renames) {
        EXPECT_EQ(rename_action(list, 0, r.text), r.changed) << r.text;
        EXPECT_EQ(list[0].name, r.name);
    }
    std::string long_name(150, 'x');
    EXPECT_TRUE(rename_action(list, 0, long_name));
    EXPECT_EQ(list[0].name, std::string(100, 'x'));

    // Copies own their lists.
    std::vector<Step> steps{step::Filter{{0, {1}}}};
    auto copy = clone_steps(steps);
    // Writing into the copy's own values would show up in the original if the two shared a list.
    std::get<step::Filter>(copy[0]).filter.values[0] = 5;
    EXPECT_EQ(std::get<step::Filter>(steps[0]).filter.values[0], 1.f);
}

}  // namespace store_test
