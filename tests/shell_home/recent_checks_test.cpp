// The bookkeeping of the recent-file checks: one check in flight per path, merged requests,
// redraws only on a change, the sweep's pace, and the background step against a real folder.
#include "shell/home/recent_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace recent_checks_test {

namespace {

using namespace shell::home;
using Kind = RecentFileState::Kind;
using Clock = RecentFileChecks::Clock;

RecentFileState known(std::int64_t s) {
    return {Kind::known, {s, 0}};
}

TEST(RecentFileChecks, NewPathIsPendingAndStartsOneCheck) {
    RecentFileChecks checks;
    bool start = false;
    EXPECT_EQ(checks.state_of("/p/a.jpg", start).kind, Kind::pending);
    EXPECT_TRUE(start);
    // The same path written another way is the same entry and starts nothing.
    EXPECT_EQ(checks.state_of("/p//a.jpg/", start).kind, Kind::pending);
    EXPECT_FALSE(start);
    EXPECT_EQ(checks.size(), 1u);
    // "\" is a file-name character, not a separator.
    checks.state_of("/p\\a.jpg", start);
    EXPECT_TRUE(start);
}

TEST(RecentFileChecks, TwoSweepsDuringOneCheckGiveExactlyOneMoreCheck) {
    RecentFileChecks checks;
    bool start = false;
    checks.state_of("/p/a.jpg", start);
    const Clock::time_point t0{};
    EXPECT_TRUE(checks.sweep(t0).empty());  // the first check still runs: merged
    EXPECT_TRUE(checks.sweep(t0 + std::chrono::seconds(2)).empty());
    auto applied = checks.apply("/p/a.jpg", known(100));
    EXPECT_TRUE(applied.redraw);
    EXPECT_TRUE(applied.check_again);
    applied = checks.apply("/p/a.jpg", known(100));
    EXPECT_FALSE(applied.redraw);  // unchanged: no redraw
    EXPECT_FALSE(applied.check_again);
}

TEST(RecentFileChecks, SweepRunsWhenMoreThanOneWholeSecondPassed) {
    RecentFileChecks checks;
    bool start = false;
    checks.state_of("/p/a.jpg", start);
    checks.apply("/p/a.jpg", known(1));
    const Clock::time_point t0{};
    EXPECT_EQ(checks.sweep(t0).size(), 1u);  // the first sweep runs at once
    checks.apply("/p/a.jpg", known(1));
    EXPECT_TRUE(checks.sweep(t0 + std::chrono::milliseconds(1999)).empty());
    EXPECT_EQ(checks.sweep(t0 + std::chrono::seconds(2)).size(), 1u);
}

TEST(RecentFileChecks, TouchDeleteAndRestoreEachRedrawOnce) {
    RecentFileChecks checks;
    bool start = false;
    checks.state_of("/p/a.jpg", start);
    struct Step {
        RecentFileState answer;
        bool redraw;
    } steps[] = {
        {known(100), true},
        {known(100), false},
        {known(200), true},  // touched
        {{Kind::missing, {}}, true},
        {{Kind::missing, {}}, false},  // deleted
        {known(300), true},            // restored
        {{Kind::known_no_time, {}}, true},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(checks.apply("/p/a.jpg", s.answer).redraw, s.redraw);
        EXPECT_EQ(checks.state_of("/p/a.jpg", start), s.answer);
    }
}

TEST(RecentFileChecks, PrunedPathDropsItsResultAndRequests) {
    RecentFileChecks checks;
    bool start = false;
    checks.state_of("/p/a.jpg", start);
    checks.state_of("/p/b.jpg", start);
    checks.prune({"/p//b.jpg"});
    EXPECT_EQ(checks.size(), 1u);
    auto applied = checks.apply("/p/a.jpg", known(1));
    EXPECT_FALSE(applied.redraw);
    EXPECT_FALSE(checks.request_check("/p/a.jpg"));
}

TEST(RunRecentFileCheck, KnownWithTheFileTimeMissingWhenGoneOrBelowAFile) {
    test_support::TempFolder dir;
    const std::filesystem::path file = dir.path / "a.jpg";
    std::ofstream(file) << "x";
    timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(run_recent_file_check(file.string()),
              (RecentFileState{Kind::known, {1'700'000'000, 123'456'789}}));
    EXPECT_EQ(run_recent_file_check((dir.path / "gone.jpg").string()).kind, Kind::missing);
    EXPECT_EQ(run_recent_file_check((file / "below.jpg").string()).kind, Kind::missing);
    const std::string too_long(5000, 'a');  // neither found nor missing: listed without a time
    EXPECT_EQ(run_recent_file_check("/" + too_long).kind, Kind::known_no_time);
}

}  // namespace
}  // namespace recent_checks_test
