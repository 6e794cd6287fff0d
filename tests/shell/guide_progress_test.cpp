/*
 * Drives a guide through start, step reports, replacement and clearing, and counts how often the
 * two callbacks run. Reports carry the guide's key, which decides whether they count.
 */
#include "shell/guide_progress.h"

#include <gtest/gtest.h>

namespace {

// The callbacks capture this, so a Counting must stay where it was built; a copy would still count
// into the first one.
struct Counting {
    int notified = 0, redrawn = 0;
    shell::GuideProgress progress{[this] { ++notified; }, [this] { ++redrawn; }};
};

shell::RunningGuide guide(std::string key) {
    return {{{"select", "Select the sky"}, {"tone", "Fix the tone"}},
            std::move(key),
            "Brighter skies",
            {}};
}

TEST(GuideProgress, ReportsCountOnceAndOnlyForTheRunningGuide) {
    Counting c;
    c.progress.mark_guide_step_done("sky", "tone");  // nothing runs
    EXPECT_EQ(c.notified + c.redrawn, 0);
    EXPECT_FALSE(c.progress.present());

    c.progress.set_active_guide(guide("sky"));
    EXPECT_EQ(c.notified, 1);
    c.progress.mark_guide_step_done("sky", "tone");
    c.progress.mark_guide_step_done("sky", "tone");
    // One notice for the start and one for the first report; the repeat adds none.
    EXPECT_EQ(c.notified, 2);
    EXPECT_EQ(c.redrawn, 1);
    c.progress.mark_guide_step_done("other", "select");  // a replaced guide reporting late
    c.progress.mark_guide_step_done("sky", "not-a-step");
    // Step ids are not checked against the guide's own steps: "not-a-step" is stored, while the
    // report for "other" leaves no trace.
    EXPECT_EQ(c.progress.running()->done, (std::set<std::string>{"tone", "not-a-step"}));

    c.progress.set_active_guide(guide("portrait"));
    EXPECT_TRUE(c.progress.running()->done.empty());
    EXPECT_EQ(c.progress.active_guide_key(), "portrait");
}

TEST(GuideProgress, ClearingWithoutAGuideDoesNothing) {
    Counting c;
    c.progress.clear_active_guide();
    EXPECT_EQ(c.notified + c.redrawn, 0);
    EXPECT_FALSE(c.progress.active_guide_key().has_value());
    c.progress.set_active_guide(guide("sky"));
    c.progress.clear_active_guide();
    // Clearing removes the key, but present() stays true once a guide has been set.
    EXPECT_TRUE(c.progress.present());
    EXPECT_FALSE(c.progress.active_guide_key().has_value());
    EXPECT_EQ(c.redrawn, 1);
    c.progress.clear_active_guide();
    EXPECT_EQ(c.redrawn, 1);
}

}  // namespace
