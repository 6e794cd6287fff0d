// The inspector's width limits and edge drag, the tab choice, and which adjustment buttons
// Simple and Advanced mode show in which group.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "corvel_app/editor/panels/inspector_rules.h"

namespace corvel_app::editor::panels {
namespace {

// A finite width is held between 260 and 560. Infinity of either sign and NaN carry no usable
// size, so they give 304 and not the nearest limit: positive infinity does not become 560.
TEST(InspectorRules, StoredWidthIsKeptWithinTheLimits) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float stored, shown;
    } cases[] = {{100, 260}, {900, 560}, {304, 304},  {260, 260},          {560, 560},
                 {-5, 260},  {inf, 304}, {-inf, 304}, {std::nanf(""), 304}};
    for (const auto& c : cases) EXPECT_EQ(clamp_panel_width(c.stored), c.shown) << c.stored;
}

// The new width is the starting width plus how far the pointer went left, then limited. Pointer
// 950 gives 304 + 50 = 354, and 744 gives 304 + 256 = 560, exactly the upper limit; 1044 gives 304
// - 44 = 260, exactly the lower.
TEST(InspectorRules, DraggingLeftWidensAndStopsAtTheLimits) {
    // Pressed at x 1000 on a 304 px panel.
    const struct {
        float pointer, width;
    } cases[] = {{950, 354}, {1000, 304}, {1044, 260}, {1200, 260}, {744, 560}, {0, 560}};
    for (const auto& c : cases)
        EXPECT_EQ(dragged_panel_width(1000, 304, c.pointer), c.width) << c.pointer;
}

// The arguments are the wanted index and the number of tabs. With no tabs the answer is 0, not -1.
TEST(InspectorRules, AnIndexPastTheTabsChoosesTheLast) {
    EXPECT_EQ(inspector_tab_for(0, 3), 0);
    EXPECT_EQ(inspector_tab_for(2, 3), 2);
    EXPECT_EQ(inspector_tab_for(5, 3), 2);
    EXPECT_EQ(inspector_tab_for(5, 4), 3);
    EXPECT_EQ(inspector_tab_for(7, 0), 0);
}

TEST(InspectorRules, SimpleModeKeepsEightButtonsInTheirGroups) {
    const auto simple = adjustment_groups(false);
    ASSERT_EQ(simple.size(), 3u);
    EXPECT_EQ(simple[0].entries, (std::vector<AdjustmentChoice>{0, 1, 2, 3, 15}));
    EXPECT_EQ(simple[1].entries, (std::vector<AdjustmentChoice>{4, 5}));
    EXPECT_EQ(simple[2].entries, (std::vector<AdjustmentChoice>{7}));

    const auto advanced = adjustment_groups(true);
    ASSERT_EQ(advanced.size(), 3u);
    // One counter per choice catches both a choice left out (0) and one listed in two groups (2).
    // The choices serve as indexes here, so they must stay below adjustment_choice_count.
    std::vector<int> seen(adjustment_choice_count, 0);
    for (const auto& g : advanced)
        for (AdjustmentChoice c : g.entries) ++seen[c];
    for (int n : seen) EXPECT_EQ(n, 1);  // every entry once
    // The vectors are compared in order, so moving an entry within its group fails here too.
    EXPECT_EQ(advanced[2].entries, (std::vector<AdjustmentChoice>{7, 17, 13, 9, 10, 11, 12}));
}

TEST(InspectorRules, ButtonNamesFollowTheMenuOrder) {
    const auto b = adjustment_buttons();
    ASSERT_EQ(b.size(), std::size_t(adjustment_choice_count));
    // A button's position equals its choice number, which is what lets the numbers in the groups
    // above index this list.
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].choice, i);
    EXPECT_EQ(b[15].name, "shadows_highlights");
    EXPECT_EQ(b[17].name, "desaturate");
}

}  // namespace
}  // namespace corvel_app::editor::panels
