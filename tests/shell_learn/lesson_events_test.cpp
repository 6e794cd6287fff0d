/*
 * Reports step names through report_lesson_event and checks what the shared lesson_progress()
 * records and whom it tells. That object outlives a single test, so the fixture clears the active
 * guide before and after each one and counts notifications with a watch of its own. Reports with
 * no guide running are ignored, and starting another guide begins again with nothing done.
 */
#include "shell/learn/lesson_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

using shell::learn::lesson_progress;
using shell::learn::report_lesson_event;
using shell::learn::watch_lesson_progress;

shell::RunningGuide cut_out() {
    return shell::RunningGuide{{{"select", "Select"}, {"mask", "Mask"}}, "cut-out", "Cut out", {}};
}

class LessonEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        // Done before the watch is made, so this call is not counted in told_.
        lesson_progress().set_active_guide(std::nullopt);
        watch_ = watch_lesson_progress([this] { ++told_; });
    }
    void TearDown() override { lesson_progress().set_active_guide(std::nullopt); }
    // running() is null when no guide is active, so call this only while one is.
    std::set<std::string> done() const { return lesson_progress().running()->done; }

    int told_ = 0;
    shell::learn::LessonWatch watch_;
};

TEST_F(LessonEvents, WithNoGuideRunningEveryEventIsIgnoredAndNobodyIsTold) {
    for (const char* step : {"select", "arrange", "spots", ""}) report_lesson_event(step);
    EXPECT_EQ(told_, 0);
    EXPECT_FALSE(lesson_progress().running());
}

TEST_F(LessonEvents, AStepCountsOnceAndOnlyTheFirstReportTellsTheWatchers) {
    lesson_progress().set_active_guide(cut_out());
    // Starting a guide tells the watchers too; the count is reset to look at the reports alone.
    told_ = 0;
    report_lesson_event("select");
    report_lesson_event("select");
    EXPECT_EQ(done(), std::set<std::string>{"select"});
    EXPECT_EQ(told_, 1);
    report_lesson_event("mask");
    EXPECT_EQ(done(), (std::set<std::string>{"mask", "select"}));
    EXPECT_EQ(told_, 2);
}

TEST_F(LessonEvents, ANameOutsideTheGuideLeavesItsStepsAsTheyWere) {
    lesson_progress().set_active_guide(cut_out());
    report_lesson_event("smooth");
    const shell::RunningGuide* g = lesson_progress().running();
    ASSERT_TRUE(g);
    for (const shell::GuideStep& s : g->steps) EXPECT_FALSE(g->done.contains(s.name)) << s.name;
}

TEST_F(LessonEvents, ReportsAfterTheGuideStopsOrIsReplacedGoNowhereStale) {
    lesson_progress().set_active_guide(cut_out());
    lesson_progress().clear_active_guide();
    report_lesson_event("select");
    EXPECT_FALSE(lesson_progress().running());

    lesson_progress().set_active_guide(cut_out());
    report_lesson_event("select");
    // Keeps the same steps under another key, so an empty done set can only come from the
    // replacement and not from names that fail to match.
    shell::RunningGuide other = cut_out();
    other.key = "retouch";
    lesson_progress().set_active_guide(other);
    EXPECT_TRUE(done().empty());  // the new guide starts with nothing done
    report_lesson_event("mask");
    EXPECT_EQ(done(), std::set<std::string>{"mask"});
}

TEST_F(LessonEvents, AWatchStopsWithItsHandleAndMayDropItselfWhileTold) {
    int second = 0;
    // Optional, so that the callback can destroy the handle that keeps it registered.
    std::optional<shell::learn::LessonWatch> self;
    self = watch_lesson_progress([&] {
        ++second;
        self.reset();  // dropped inside its own call
    });
    lesson_progress().set_active_guide(cut_out());
    report_lesson_event("select");
    // This watch heard the guide start and was gone before the report, while the fixture's watch
    // heard both.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(told_, 2);

    // Assigning an empty handle ends the old watch, so the next report leaves told_ at 2.
    watch_ = shell::learn::LessonWatch{};
    report_lesson_event("mask");
    EXPECT_EQ(told_, 2);
}

}  // namespace
