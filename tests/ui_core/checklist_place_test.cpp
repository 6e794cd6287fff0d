// Where a running guide's checklist stands over canvas areas of many sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/core/checklist_rules.h"

namespace {

TEST(ChecklistPlace, StandsSixteenInAndNarrowsOrVanishesInSmallAreas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float w, h;
        bool shown;
        float width, max_height;
    } cases[] = {
        // clang-format off
        {1200, 700, true, 288, 668},  // a roomy canvas: full width, 16 px in
        {320, 700, true, 288, 668},   // exactly 288 + 16 + 16
        {319, 700, true, 287, 668},   // a pixel less narrows the card, never over the edge
        {192, 700, true, 160, 668},   // the narrowest readable card
        {191, 700, false, 0, 0},
        {1200, 104, true, 288, 72},   // the lowest area that still holds a row
        {1200, 103, false, 0, 0},
        {0, 0, false, 0, 0},
        {-50, 400, false, 0, 0},
        {nan, 400, false, 0, 0},
        {800, nan, false, 0, 0},
        {inf, inf, true, 288, inf},
        // clang-format on
    };
    for (const Case& c : cases) {
        const auto place = ui::checklist_place(c.w, c.h);
        ASSERT_EQ(place.has_value(), c.shown) << c.w << " x " << c.h;
        if (!place) continue;
        EXPECT_EQ(place->left, 16) << c.w;
        EXPECT_EQ(place->top, 16) << c.w;
        EXPECT_EQ(place->width, c.width) << c.w;
        EXPECT_EQ(place->max_height, c.max_height) << c.h;
        EXPECT_LE(place->left + place->width, c.w - 16) << "the right margin stays";
    }
}

}  // namespace
