// The curve editor's rules: a press picks within 0.05 and adds otherwise, a new point the
// cleaning drops picks nothing, a drag keeps end points on their edges and stops 0.01 short of a
// neighbour in a way cleaning keeps, and the drawn curve is the adjustment's own lookup table.
#include <gtest/gtest.h>

#include <random>

#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/panels/curve_rules.h"
#include "raster/adjust.h"

namespace corvel_app::editor::panels {
namespace {

using P = records::CurvePoint;

bool same(const CurvePoints& a, const CurvePoints& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

const CurvePoints three{{0, 0}, {0.5f, 0.5f}, {1, 1}};

TEST(CurvePress, PicksWithinTheDistanceAndAddsBeyondIt) {
    struct Case {
        P at;
        std::optional<std::size_t> picked;
        std::size_t count;
    };
    const Case cases[] = {
        {{0.54f, 0.5f}, 1, 3},  // 0.04 right of the middle point
        {{0.5f, 0.46f}, 1, 3},  // 0.04 below it
        {{0.56f, 0.5f}, 2, 4},  // 0.06: a new point, the third of four
        {{0.0f, 0.04f}, 0, 3},  // the left end
        {{0.2f, 0.8f}, 1, 4},   // far from everything
        {{1.5f, -2.0f}, 0, 3},  // clamped to (1, 0): a new point at 1 is dropped, picks none
    };
    for (const Case& c : cases) {
        const CurvePress r = curve_press(three, c.at);
        EXPECT_EQ(r.points.size(), c.count) << c.at.x << "," << c.at.y;
        if (c.at.x > 1) {
            EXPECT_EQ(r.picked, std::nullopt);
            EXPECT_TRUE(same(r.points, three));
            continue;
        }
        ASSERT_TRUE(r.picked) << c.at.x << "," << c.at.y;
        EXPECT_EQ(*r.picked, *c.picked);
        if (c.count == 3)
            EXPECT_TRUE(same(r.points, three)) << "a pick changes no point";
        else
            EXPECT_EQ(r.points[*r.picked].x, c.at.x);
    }
}

TEST(CurvePress, ANewPointTheCleaningDropsPicksNoneAndOneJustLeftReplacesItsNeighbour) {
    // 0.005 right of the middle point but far from it: cleaning keeps the first of the pair.
    const CurvePress right = curve_press(three, {0.505f, 0.9f});
    EXPECT_EQ(right.picked, std::nullopt) << "the left end must not move";
    EXPECT_TRUE(same(right.points, three));
    // The drag that follows has nothing to move.
    EXPECT_FALSE(curve_drag(right.points, right.picked.value_or(99), {0.3f, 0.3f}));

    const CurvePress left = curve_press(three, {0.495f, 0.9f});
    ASSERT_EQ(left.points.size(), 3u);
    ASSERT_EQ(left.picked, std::size_t(1));
    EXPECT_FLOAT_EQ(left.points[1].x, 0.495f);
    EXPECT_FLOAT_EQ(left.points[1].y, 0.9f);
}

TEST(CurvePress, SixteenPointsKeepSixteen) {
    CurvePoints full;
    for (int i = 0; i < 16; ++i) full.push_back({float(i) / 20, float(i) / 20});  // 0 to 0.75
    const CurvePress past = curve_press(full, {0.9f, 0.2f});
    EXPECT_EQ(past.picked, std::nullopt);
    EXPECT_TRUE(same(past.points, full));

    const CurvePress between = curve_press(full, {0.125f, 0.9f});
    ASSERT_EQ(between.points.size(), 16u);
    ASSERT_TRUE(between.picked);
    EXPECT_FLOAT_EQ(between.points[*between.picked].x, 0.125f);
    EXPECT_FLOAT_EQ(between.points.back().x, 0.7f) << "the rightmost point went";
}

TEST(CurveDrag, EndPointsMoveUpAndDownAndNeighboursStopAHundredthShort) {
    const CurvePoints pts{{0, 0}, {0.3f, 0.3f}, {0.7f, 0.7f}, {1, 1}};
    auto first = curve_drag(pts, 0, {0.4f, 0.6f});
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[0].x, 0.0f);
    EXPECT_FLOAT_EQ((*first)[0].y, 0.6f);
    auto last = curve_drag(pts, 3, {0.2f, -1.0f});
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)[3].x, 1.0f);
    EXPECT_EQ((*last)[3].y, 0.0f);

    auto past_right = curve_drag(pts, 1, {0.95f, 0.5f});
    ASSERT_TRUE(past_right);
    EXPECT_NEAR((*past_right)[1].x, 0.69f, 1e-6);
    EXPECT_TRUE(same(normalize_curve_points(*past_right), *past_right)) << "survives cleaning";
    auto past_left = curve_drag(pts, 2, {0.0f, 0.5f});
    ASSERT_TRUE(past_left);
    EXPECT_NEAR((*past_left)[2].x, 0.31f, 1e-6);
    EXPECT_TRUE(same(normalize_curve_points(*past_left), *past_left));

    EXPECT_FALSE(curve_drag(pts, 4, {0.5f, 0.5f})) << "no such point";
}

TEST(CurveDrag, AStoppedPointSurvivesCleaningForAnyNeighbours) {
    // Random cleaned lists and drags far past a neighbour: f32 rounding must never leave the
    // point closer than the cleaning allows.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    for (int n = 0; n < 2000; ++n) {
        CurvePoints pts;
        for (int i = 0; i < 6; ++i) pts.push_back({u(rng), u(rng)});
        pts = normalize_curve_points(pts);
        if (pts.size() < 3) continue;
        const std::size_t i = 1 + rng() % (pts.size() - 2);
        const float to = rng() % 2 ? -0.5f : 1.5f;
        auto moved = curve_drag(pts, i, {to, u(rng)});
        ASSERT_TRUE(moved);
        ASSERT_TRUE(same(normalize_curve_points(*moved), *moved)) << "list " << n << " point " << i;
    }
}

TEST(CurveDrag, NeighboursTooCloseForAnyStopKeepTheInput) {
    // Not a cleaned list: nothing lies between the stops, so the point stays where it is.
    const CurvePoints tight{{0, 0}, {0.5f, 0.5f}, {0.505f, 0.2f}, {0.51f, 0.9f}, {1, 1}};
    auto moved = curve_drag(tight, 2, {0.9f, 0.4f});
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[2].x, 0.505f);
    EXPECT_FLOAT_EQ((*moved)[2].y, 0.4f);
}

TEST(CurveSamples, AreTheLookupTableThePictureIsAdjustedWith) {
    const CurvePoints shapes[] = {
        {{0, 0}, {1, 1}},
        {{0.25f, 0.5f}, {0.75f, 0.5f}},
        {{0, 0}, {0.25f, 0.6f}, {0.5f, 0.3f}, {1, 1}},
        {{0.1f, 0.9f}, {0.4f, 0.1f}, {0.6f, 0.95f}, {0.9f, 0.05f}},
    };
    for (const CurvePoints& pts : shapes) {
        records::adjust::Curves c;
        c.curves.push_back(pts);
        const raster::CompiledAdjustment compiled =
            raster::compile_adjustment(records::Adjustment(c), raster::ColourMode::rgb);
        ASSERT_TRUE(compiled.master);
        const auto samples = curve_samples(pts);
        ASSERT_EQ(samples.size(), 65u);
        for (unsigned k = 0; k <= 64; ++k) {
            EXPECT_FLOAT_EQ(samples[k][0], float(k) / 64);
            EXPECT_FLOAT_EQ(samples[k][1], compiled.master->v[k * 64]) << "k " << k;
        }
    }
    // The diagonal and the flat line.
    const auto diagonal = curve_samples({{0, 0}, {1, 1}});
    EXPECT_FLOAT_EQ(diagonal[16][1], 0.25f);
    for (const auto& s : curve_samples({{0.25f, 0.5f}, {0.75f, 0.5f}})) EXPECT_FLOAT_EQ(s[1], 0.5f);
    // Three points: a spline, not smoothstep segments (smoothstep gives 0.5 at a quarter).
    const auto bent = curve_samples({{0, 0}, {0.5f, 1}, {1, 0}});
    EXPECT_GT(bent[16][1], 0.6f);
}

TEST(CurvePosition, MapsCornersAndGuardsAnEmptySize) {
    const CurveBounds b{10, 20, 200, 100};
    EXPECT_FLOAT_EQ(curve_position(b, 10, 120).x, 0);
    EXPECT_FLOAT_EQ(curve_position(b, 10, 120).y, 0);
    EXPECT_FLOAT_EQ(curve_position(b, 210, 20).x, 1);
    EXPECT_FLOAT_EQ(curve_position(b, 210, 20).y, 1);
    EXPECT_FLOAT_EQ(curve_position(b, 60, 70).x, 0.25f);
    const P z = curve_position({0, 0, 0, 0}, 0.5, 0.5);
    EXPECT_TRUE(std::isfinite(z.x) && std::isfinite(z.y));
}

}  // namespace
}  // namespace corvel_app::editor::panels
