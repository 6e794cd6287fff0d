/*
 * Checks how a slider turns a wanted number into the value it reports. Keys and track positions
 * yield candidates, slider_report snaps and clamps a candidate or returns nothing when the value
 * would not change, and set_value hands the outcome to the cell's callback. The cells hold range,
 * step and current value, so each expectation depends on the value a cell starts with. Later tests
 * cover the step chosen for the shown decimals and require exact doubles where a typed number must
 * come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "ui/core/slider_rules.h"

using namespace ui;

TEST(SliderSetValue, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double min, max, step, value, candidate;
        // Empty means the callback must not run at all.
        std::optional<double> reported;
    } rows[] = {
        {"rounds to the step", 0, 100, 1, 0, 37.6, 38},
        {"no step reports the exact value", 0, 100, 0, 0, 37.6, 37.6},
        {"negative step means no snapping", 0, 100, -1, 0, 37.6, 37.6},
        {"grid starts at the minimum", 10, 30, 4, 10, 15.9, 14},
        {"grid half rounds away from zero", 10, 30, 4, 10, 16, 18},
        {"off-grid maximum is reached", 10, 31, 4, 10, 40, 31},
        {"below an off-grid maximum the grid holds", 10, 31, 4, 10, 31, 30},
        {"beyond the maximum clamps", 0, 100, 1, 50, 250, 100},
        {"below the minimum clamps", 0, 100, 1, 50, -3, 0},
        {"the same value reports nothing", 0, 100, 1, 50, 50.2, std::nullopt},
        {"a change within epsilon reports nothing", 0, 1, 0, 0.5, 0.5 + 1e-17, std::nullopt},
        {"a change above epsilon reports", 0, 1, 0, 0.5, 0.5 + 1e-15, 0.5 + 1e-15},
        {"NaN reports nothing", 0, 100, 0, 50, nan, std::nullopt},
        {"NaN with a step reports nothing", 0, 100, 1, 50, nan, std::nullopt},
        {"value outside the range comes back in", 0, 100, 1, 150, 120, 100},
        {"step 5 grid from the minimum: 12", 0, 100, 5, 50, 12, 10},
        {"step 5 grid from the minimum: 13", 0, 100, 5, 50, 13, 15},
        {"empty range gives the minimum", 5, 5, 1, 0, 9, 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<double> calls;
        // The callback writes to calls by reference, so calls is declared first and outlives the
        // cell.
        SliderValueCell cell{[&](double v) { calls.push_back(v); }, r.min, r.max, r.step, r.value};
        set_value(cell, r.candidate);
        if (r.reported) {
            // The count is asserted before calls[0] is read. In a test body a failure here ends
            // the whole table, not just this row.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_DOUBLE_EQ(calls[0], *r.reported);
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST(SliderSetValue, WithoutCallbackNothingHappens) {
    SliderValueCell cell{{}, 0, 100, 1, 0};
    set_value(cell, 50);  // must not call an empty function
    // The report is worked out even when there is no callback to receive it.
    EXPECT_EQ(slider_report(cell, 50), 50);
}

TEST(SliderKeys, StepsShiftAndEnds) {
    // The cell is const, so each key starts again from 40. Shift makes a step ten times as long,
    // 40 to 50, and leaves End at the maximum.
    const SliderValueCell cell{{}, 0, 100, 1, 40};
    struct Row {
        const char* key;
        bool shift;
        std::optional<double> candidate;
    } rows[] = {
        {"right", false, 41}, {"up", false, 41},   {"left", false, 39},
        {"down", false, 39},  {"right", true, 50}, {"left", true, 30},
        {"home", false, 0},   {"end", true, 100},  {"tab", false, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(slider_key_candidate(cell, r.key, r.shift), r.candidate);
    }
    // Keys go through the same rule: Shift+End then clamps, a step past the end clamps.
    const SliderValueCell near_end{{}, 0, 100, 1, 95};
    // Ten steps from 95 would be 105, which must be reported as 100.
    EXPECT_EQ(slider_report(near_end, *slider_key_candidate(near_end, "right", true)), 100);
}

TEST(SliderTrack, PositionsAndFractions) {
    const SliderValueCell cell{{}, -100, 100, 1, 0};
    // A quarter of the 200 wide track is a quarter of the 200 wide range: -100 + 50 = -50.
    EXPECT_DOUBLE_EQ(track_position_value(cell, 50, 0, 200), -50);
    EXPECT_DOUBLE_EQ(track_position_value(cell, 500, 0, 200), 100);  // past the right end
    EXPECT_DOUBLE_EQ(track_position_value(cell, -5, 0, 200), -100);
    // Half a pixel past the left edge over a width of 1 is the middle of the range, with no
    // division by zero.
    EXPECT_DOUBLE_EQ(track_position_value(cell, 10.5, 10, 0), 0);  // a zero width counts as 1
    EXPECT_FLOAT_EQ(slider_fraction(150, 0, 100), 1.0f);
    // An empty range would be 0 / 0; the fraction must be 0 rather than NaN.
    EXPECT_FLOAT_EQ(slider_fraction(5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(slider_fraction(5, 0, std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

// A step coarser than the last shown decimal shrinks to it, and a finer one stays: 0.05 at one
// decimal is still 0.05. With no decimals 5 stays 5, and steps of 0 or below pass through, keeping
// their meaning of no snapping.
TEST(SliderStep, FineEnoughForTheShownDecimals) {
    struct Row {
        double step;
        unsigned decimals;
        double expected;
    } rows[] = {
        {1, 0, 1},     {5, 0, 5},       {1, 1, 0.1},     {1, 2, 0.01}, {1, 3, 0.001},
        {0.5, 1, 0.1}, {0.01, 2, 0.01}, {0.05, 1, 0.05}, {0, 2, 0},    {-1, 2, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.step) + " at " + std::to_string(r.decimals));
        EXPECT_EQ(slider_step(r.step, r.decimals), r.expected);
    }
}

// Midtones: 0.1 to 9.99 with two decimals, as a 32-bit minimum. Every number it shows can be
// set, a typed 1.3 is 1.3 and Reset gives 1 itself.
TEST(SliderSetValue, EveryShownDecimalIsReachableExactly) {
    // Neither bound equals its decimal: widened from 32 bits, lo lies just above 0.1 and hi just
    // below 9.99. Counting hundredths from lo would carry that error into every value, which the
    // exact comparisons below would catch.
    const double lo = double(0.1f), hi = double(9.99f);
    const double step = slider_step(1, 2);
    SliderValueCell cell{{}, lo, hi, step, 4.56};
    EXPECT_EQ(slider_report(cell, 1.3), 1.3);
    EXPECT_EQ(slider_report(cell, 1.0), 1.0);
    EXPECT_EQ(slider_report(cell, 1.304), 1.3) << "snapped to the shown decimals";
    EXPECT_EQ(slider_report(cell, 1.306), 1.31);
    EXPECT_EQ(slider_report(cell, 0.0), lo) << "clamped to the minimum as it is held";
    EXPECT_EQ(slider_report(cell, 12.0), hi);
    // Runs from 0.11 to 9.98. The end numbers 0.10 and 9.99 lie just outside lo and hi and so
    // clamp to them, as checked above.
    for (int k = 11; k <= 998; ++k) {
        const double shown = k / 100.0;
        // The held value must differ from the candidate, or the report would be empty; 5 serves
        // for every number but 5 itself.
        cell.value = shown == 5 ? 6 : 5;
        ASSERT_EQ(slider_report(cell, shown), shown) << k;
    }
    // The fault this mends: a step of 1 from 0.1 cannot give 1.3 nor 1.
    const SliderValueCell whole_steps{{}, lo, hi, 1, 4.56};
    // 1.3 is about 1.2 steps above lo, which rounds to one step and lands near 1.1.
    EXPECT_NE(slider_report(whole_steps, 1.3), 1.3);
}

TEST(SliderSetValue, OffGridMinimumsKeepTheirOwnGrid) {
    // A minimum off the decimal grid keeps its grid: 0.05 + 0.1 n.
    const SliderValueCell cell{{}, 0.05, 1, 0.1, 0.5};
    // 0.31 is 2.6 steps above 0.05, so it goes to the third: 0.05 + 0.3.
    EXPECT_DOUBLE_EQ(*slider_report(cell, 0.31), 0.35);
    // Whole steps from 0.5: 0.5, 1.5 …
    const SliderValueCell halves{{}, 0.5, 10, 1, 5};
    // 2.2 is 1.7 steps above 0.5 and rounds to two.
    EXPECT_DOUBLE_EQ(*slider_report(halves, 2.2), 2.5);
    // Negative ranges on a decimal grid: exposure, -5 to 5 with two decimals.
    const SliderValueCell exposure{{}, -5, 5, slider_step(1, 2), 0};
    EXPECT_EQ(slider_report(exposure, -1.37), -1.37);
    EXPECT_EQ(slider_report(exposure, -0.0049), std::nullopt) << "rounds to 0, the value";
}
