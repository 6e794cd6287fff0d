#include "ui/core/tour_rules.h"

#include <gtest/gtest.h>

namespace {

using ui::TourEvent;
using ui::TourState;

std::vector<ui::TourStep> steps(int n) {
    std::vector<ui::TourStep> out;
    for (int i = 0; i < n; ++i) out.push_back({"a" + std::to_string(i), "t", "b"});
    return out;
}

TEST(TourCardPlacement, GoesRightLeftBelowOrAboveAndStaysInsideTheWindow) {
    struct Case {
        ui::TourRect anchor;
        float w, h;
        ui::TourPoint want;
    } cases[] = {
        {{900, 100, 60, 40}, 1000, 700, {584, 100}},   // no room on the right: left of it
        {{200, 100, 700, 40}, 1000, 700, {400, 156}},  // no room either side: centred below
        {{200, 600, 700, 40}, 1000, 700, {400, 394}},  // and above near the bottom
        {{100, 100, 50, 40}, 1000, 700, {166, 100}},   // room on the right
        {{10, 10, 100, 100}, 300, 700, {8, 126}},      // narrow window: left edge at 8
        {{0, 0, 10, 10}, 200, 100, {8, 8}},            // smaller than the card: the corner
        {{900, 680, 60, 10}, 1000, 700, {584, 502}},   // kept 8 px above the bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::place_tour_card(c.anchor, c.w, c.h), c.want)
            << c.anchor.x << "," << c.anchor.y << " in " << c.w << "x" << c.h;
}

TEST(TourDimming, FourPanelsLeaveTheAnchorGrownBy4Uncovered) {
    const auto p = ui::tour_dimming_panels({100, 50, 200, 30}, 1000, 700);
    EXPECT_EQ(p[0], (ui::TourRect{0, 0, 1000, 46}));
    EXPECT_EQ(p[1], (ui::TourRect{0, 84, 1000, 616}));
    EXPECT_EQ(p[2], (ui::TourRect{0, 46, 96, 38}));
    EXPECT_EQ(p[3], (ui::TourRect{304, 46, 696, 38}));
    const auto edge = ui::tour_dimming_panels({0, 0, 1000, 700}, 1000, 700);
    for (const ui::TourRect& r : edge) EXPECT_GE(std::min(r.w, r.h), 0) << r.x << "," << r.y;
}

TEST(TourState, StepsForwardAndBackAndEndsOnce) {
    TourState t;
    EXPECT_FALSE(t.start({}));  // an empty list starts nothing
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(t.next());
    EXPECT_FALSE(t.back());
    ASSERT_TRUE(t.start(steps(3)));
    EXPECT_FALSE(t.back());  // the first step has no step before it
    EXPECT_FALSE(t.next());
    EXPECT_EQ(t.step(), 1u);
    EXPECT_TRUE(t.back());
    EXPECT_EQ(t.step(), 0u);
    t.next();
    t.next();
    EXPECT_TRUE(t.on_last_step());
    EXPECT_EQ(t.next(), TourEvent::Finished);
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(t.end(TourEvent::Skipped));  // already over

    ASSERT_TRUE(t.start(steps(2)));
    EXPECT_FALSE(t.start({}));  // a running tour goes on unchanged
    EXPECT_TRUE(t.running());
    EXPECT_EQ(t.end(TourEvent::Skipped), TourEvent::Skipped);
}

TEST(TourState, TheFourthMissSkipsAStepAndAStepChangeForgetsTheMisses) {
    TourState t;
    t.start(steps(2));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.missed_anchor()) << i;
    EXPECT_TRUE(t.missed_anchor());
    EXPECT_FALSE(t.next());  // the caller skips: now on the last step
    t.missed_anchor();
    t.missed_anchor();
    t.back();
    t.next();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.missed_anchor()) << i;  // counted afresh
    EXPECT_TRUE(t.missed_anchor());
    EXPECT_EQ(t.next(), TourEvent::Finished);
}

}  // namespace
