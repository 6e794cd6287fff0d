// The Learn list's grids at the widths around each of their breakpoints.
#include "shell/learn/list_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace shell::learn {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float huge = std::numeric_limits<float>::max();

TEST(LearnListLayout, GuideGridsTakeTwoColumnsAndWideRowsWhereTheyFit) {
    struct Case {
        float width;
        int columns;
        bool narrow;
    } cases[] = {
        {0, 1, true},       {339.9f, 1, true}, {340, 1, false},
        {611.9f, 1, false}, {612, 2, true},  // two columns of 300: too small for wide rows
        {691.9f, 2, true},  {692, 2, false},   {1000, 2, false},
        {huge, 2, false},   {-20, 1, true},    {nan, 1, true},
    };
    for (const Case& c : cases) {
        const GuideGrid g = guide_grid(true, c.width);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_EQ(g.narrow, c.narrow) << c.width;
    }
    // Beside the editor the panel is one column of narrow rows at any width.
    for (float w : {300.f, 1000.f, huge}) {
        EXPECT_EQ(guide_grid(false, w).columns, 1) << w;
        EXPECT_TRUE(guide_grid(false, w).narrow) << w;
    }
}

TEST(LearnListLayout, StartHereBecomesNumberedCardsOnceTwoColumnsFit) {
    struct Case {
        float width;
        std::size_t set;
        int columns;
    } cases[] = {
        {415.9f, 4, 1}, {416, 4, 2},  {631.9f, 4, 2}, {632, 4, 3},
        {848, 4, 4},    {huge, 4, 4}, {848, 3, 3},  // never more columns than guides
        {848, 1, 2},                                // one guide keeps room for two
        {415, 1, 1},    {848, 9, 4},  {nan, 4, 1},
    };
    for (const Case& c : cases) {
        const StartHereGrid g = start_here_grid(true, c.width, c.set);
        EXPECT_EQ(g.columns, c.columns) << c.width << " / " << c.set;
        EXPECT_EQ(g.cards, c.columns > 1) << c.width << " / " << c.set;
    }
    EXPECT_EQ(start_here_grid(false, huge, 4).columns, 1);
    EXPECT_FALSE(start_here_grid(false, huge, 4).cards);
    // Cards whose row of read time and steps needs 230 px get fewer, wider columns; a need
    // below 200 keeps the 200 px columns.
    EXPECT_EQ(start_here_grid(true, 632, 4, 230).columns, 2);
    EXPECT_EQ(start_here_grid(true, 738, 4, 230).columns, 3);
    EXPECT_EQ(start_here_grid(true, 632, 4, 150).columns, 3);
}

TEST(LearnListLayout, ArticleBreakpoints) {
    EXPECT_EQ(nav_columns(419.9f), 1);
    EXPECT_EQ(nav_columns(420), 2);
    EXPECT_EQ(nav_columns(nan), 1);
    EXPECT_FALSE(article_side_column(true, 759.9f));
    EXPECT_TRUE(article_side_column(true, 760));
    EXPECT_FALSE(article_side_column(false, 2000));
}

}  // namespace
}  // namespace shell::learn
