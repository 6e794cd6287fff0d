// Ruler ticks: spacing, labels and the limits of a ruler.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/view/rulers.h"

namespace rulers_test {

using namespace canvas::view;

namespace {

// Checks compute_ruler_ticks, which takes the picture coordinate at the ruler's start, the picture
// units per pixel and the length in pixels, and returns ticks placed in pixels from the start.
// Expected ticks are partly written out and partly derived: a label read back as a number must
// equal the start plus position times units. The tests go from ordinary zooms to both ends of the
// ruler, then to input that yields no ticks and to extreme values that still do.
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_v = std::numeric_limits<double>::infinity();

std::vector<RulerTick> majors(const std::vector<RulerTick>& ticks) {
    std::vector<RulerTick> out;
    for (const RulerTick& t : ticks)
        if (t.major) out.push_back(t);
    return out;
}

}  // namespace

// The ruler spans -37.5 to 262.5 in steps of 10, so the first tick is at -30, which is 7.5 pixels
// in, and the last at 260. That makes 30 ticks, with majors at 0, 100 and 200.
TEST(RulerTicks, ZoomOneFromMinusThirtySevenAndAHalf) {
    const auto ticks = compute_ruler_ticks(-37.5, 1, 300);
    ASSERT_EQ(ticks.size(), 30u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_DOUBLE_EQ(ticks[i].position, 7.5 + 10.0 * double(i)) << i;
    const std::vector<RulerTick> want{
        {"0", 37.5, true}, {"100", 137.5, true}, {"200", 237.5, true}};
    EXPECT_EQ(majors(ticks), want);
    for (const RulerTick& t : ticks)
        EXPECT_EQ(t.label.has_value(), t.major) << "only major ticks carry a label";
}

// Per zoom: the major step in picture units, its decimals, and the labels of the first majors
// of a ruler that starts at 0.
TEST(RulerTicks, StepsAndLabelsFollowTheZoom) {
    // The major step is the smallest of the 1, 2, 5 series that is at least 64 pixels wide. At
    // zoom 3 a step of 20 would be 60 pixels, too narrow, so 50 is taken; at zoom 64 a step of 1
    // just meets the limit.
    struct Case {
        const char* name;
        double zoom, major;
        std::vector<std::string> first_labels;
    } cases[] = {
        {"zoom 1", 1, 100, {"0", "100", "200"}},
        {"zoom 2", 2, 50, {"0", "50", "100"}},
        {"zoom 0.25", 0.25, 500, {"0", "500", "1000"}},
        {"zoom 0.01", 0.01, 10000, {"0", "10000", "20000"}},
        {"zoom 64 has no decimals", 64, 1, {"0", "1", "2"}},
        {"zoom 128 has one decimal", 128, 0.5, {"0.0", "0.5", "1.0"}},
        {"zoom 1000 has two decimals", 1000, 0.1, {"0.0", "0.1", "0.2"}},
        {"zoom 3", 3, 50, {"0", "50", "100"}},
    };
    for (const Case& k : cases) {
        const double u = 1 / k.zoom;
        const auto ticks = compute_ruler_ticks(0, u, 700);
        const auto big = majors(ticks);
        ASSERT_GE(big.size(), 3u) << k.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(big[i].label, k.first_labels[i]) << k.name;
            EXPECT_NEAR(big[i].position, double(i) * k.major * k.zoom, 1e-9) << k.name;
        }
        // Majors at least 64 pixels apart, minors a tenth of that, positions ascending.
        EXPECT_GE(k.major * k.zoom, 64) << k.name;
        // Even gaps also show that a major tick takes the place of the minor one there and is not
        // added beside it.
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i].position - ticks[i - 1].position, k.major * k.zoom / 10, 1e-9)
                << k.name;
        // Every label names the picture coordinate under its tick.
        for (const RulerTick& t : big)
            EXPECT_NEAR(std::strtod(t.label->c_str(), nullptr), t.position * u, 1e-9) << k.name;
    }
}

TEST(RulerTicks, EndsAndNegativeLabels) {
    const auto whole = compute_ruler_ticks(0, 1, 300);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.front(), (RulerTick{"0", 0, true})) << "a tick at the start is kept";
    EXPECT_EQ(whole.back(), (RulerTick{"300", 300, true})) << "a tick at the end is kept";

    // This ruler spans -250 to -150, so -200 is its one major tick, 50 pixels in.
    const auto left = majors(compute_ruler_ticks(-250, 1, 100));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], (RulerTick{"-200", 50, true}));

    // 128 pixels at 1/128 unit each span -1.25 to -0.25. The major step is 0.5, and whole values
    // keep the decimal, as in "-1.0".
    const auto fine = majors(compute_ruler_ticks(-1.25, 1.0 / 128, 128));
    ASSERT_EQ(fine.size(), 2u);
    EXPECT_EQ(fine[0].label, "-1.0");
    EXPECT_EQ(fine[1].label, "-0.5");
}

// Each case must give an empty list and not fail. With minor steps of 10 pixels, 100,010 pixels
// need 10,001 steps, one over the limit.
TEST(RulerTicks, DegenerateRulersHaveNoTicks) {
    struct Case {
        const char* name;
        double start, u, length;
    } cases[] = {
        {"units per pixel 0", 0, 0, 300},
        {"negative units per pixel", 0, -1, 300},
        {"infinite units per pixel", 0, inf_v, 300},
        {"units per pixel not a number", 0, nan_v, 300},
        {"infinite start", inf_v, 1, 300},
        {"minus infinite start", -inf_v, 1, 300},
        {"start not a number", nan_v, 1, 300},
        {"length 0", 0, 1, 0},
        {"negative length", 0, 1, -5},
        {"length not a number", 0, 1, nan_v},
        {"more than 10,000 minor ticks", 0, 1, 100'010},
        {"an endless ruler", 0, 1, inf_v},
    };
    for (const Case& k : cases)
        EXPECT_TRUE(compute_ruler_ticks(k.start, k.u, k.length).empty()) << k.name;
}

TEST(RulerTicks, ExtremeButValidRulersStayBounded) {
    // Exactly 10,000 minor steps is still allowed.
    EXPECT_EQ(compute_ruler_ticks(0, 1, 100'000).size(), 10'001u);
    // A start so far out that the tick indices saturate: no tick lands on the ruler.
    EXPECT_TRUE(compute_ruler_ticks(1e300, 1, 300).empty());
    EXPECT_TRUE(compute_ruler_ticks(-1e300, 1, 300).empty());
    // Tiny and huge units: long fixed-point labels, no exponent, that still name the
    // coordinate under the tick.
    struct Case {
        const char* name;
        double start, u;
    } cases[] = {{"tiny units", 0, 1e-300}, {"huge units", 1e303, 1e300}};
    for (const Case& k : cases) {
        const auto big = majors(compute_ruler_ticks(k.start, k.u, 1000));
        ASSERT_GE(big.size(), 2u) << k.name;
        // With units of 1e-300 a major step is 1e-298, whose label needs 298 decimals; with 1e300
        // the labels run to 304 digits.
        for (const RulerTick& t : big) {
            EXPECT_EQ(t.label->find_first_of("e,"), std::string::npos) << k.name << *t.label;
            EXPECT_GT(t.label->size(), 290u) << k.name;
            const double want = k.start + t.position * k.u;
            // The tolerance is relative, since the values lie hundreds of powers of ten apart; the
            // small constant keeps it above zero where the coordinate is 0.
            EXPECT_NEAR(std::strtod(t.label->c_str(), nullptr), want,
                        std::abs(want) * 1e-12 + 1e-310)
                << k.name << " " << *t.label;
        }
    }
}

}  // namespace rulers_test
