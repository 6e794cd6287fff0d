#include "canvas/path_fit/path_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace canvas::path_fit;
using Kind = PathElement::Kind;

namespace {

PathElement M(double x, double y) {
    return {Kind::move, {PointF{x, y}, {}, {}}};
}
PathElement L(double x, double y) {
    return {Kind::line, {PointF{x, y}, {}, {}}};
}
PathElement Q(double qx, double qy, double x, double y) {
    return {Kind::quad, {PointF{qx, qy}, PointF{x, y}, {}}};
}
PathElement C(double ax, double ay, double bx, double by, double x, double y) {
    return {Kind::cubic, {PointF{ax, ay}, PointF{bx, by}, PointF{x, y}}};
}
PathElement Z() {
    return {Kind::close, {}};
}

void expect_near(PointF a, PointF b, double tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

// The point of a segment at t, straight or curved.
PointF at(const Segment& s, double t) {
    if (s.straight) return {s.p0.x + (s.p3.x - s.p0.x) * t, s.p0.y + (s.p3.y - s.p0.y) * t};
    const double u = 1 - t;
    return {
        u * u * u * s.p0.x + 3 * u * u * t * s.c1.x + 3 * u * t * t * s.c2.x + t * t * t * s.p3.x,
        u * u * u * s.p0.y + 3 * u * u * t * s.c1.y + 3 * u * t * t * s.c2.y + t * t * t * s.p3.y};
}

// Largest distance from points along `path` to the nearest point of `other` (dense sampling).
double course_gap(const std::vector<PathElement>& path, const std::vector<PathElement>& other) {
    double worst = 0;
    for (const Subpath& s : path_elements_to_subpaths(path))
        for (std::size_t k = 0; k < segment_count(s); ++k)
            for (int i = 0; i <= 200; ++i) {
                const PointF p = at(segment_of(s, k), i / 200.0);
                worst = std::max(worst, nearest_point_on_path(other, p).distance);
            }
    return worst;
}

}  // namespace

TEST(PathConversion, ElementsToSubpaths) {
    {  // a quadratic is raised to a cubic: handles two thirds of the way to the control point
        const auto s = path_elements_to_subpaths(std::vector{M(0, 0), Q(10, 10, 20, 0)});
        ASSERT_EQ(s.size(), 1u);
        ASSERT_EQ(s[0].anchors.size(), 2u);
        EXPECT_FALSE(s[0].closed);
        EXPECT_FALSE(s[0].anchors[0].in_handle);
        ASSERT_TRUE(s[0].anchors[0].out_handle);
        expect_near(*s[0].anchors[0].out_handle, {20.0 / 3, 20.0 / 3}, 1e-12, "out");
        ASSERT_TRUE(s[0].anchors[1].in_handle);
        expect_near(*s[0].anchors[1].in_handle, {40.0 / 3, 20.0 / 3}, 1e-12, "in");
        EXPECT_FALSE(s[0].anchors[1].out_handle);
    }
    {  // a closing cubic that ends on the first point: its end merges into the first anchor
        const std::vector<PathElement> path = {M(0, 0), L(10, 0), L(10, 10), C(5, 12, -2, 5, 0, 0),
                                               Z()};
        const auto s = path_elements_to_subpaths(path);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(s[0].closed);
        ASSERT_EQ(s[0].anchors.size(), 3u);
        ASSERT_TRUE(s[0].anchors[0].in_handle);
        expect_near(*s[0].anchors[0].in_handle, {-2, 5}, 0, "merged in-handle");
        ASSERT_TRUE(s[0].anchors[2].out_handle);
        EXPECT_EQ(subpaths_to_bezpath(s), path);
    }
    {  // groups: a path without a leading move, a move after a move, an element after close
        const auto s = path_elements_to_subpaths(
            std::vector{L(1, 1), L(2, 1), M(5, 5), M(6, 6), L(7, 6), Z(), L(8, 8)});
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[0].anchors.size(), 2u);
        EXPECT_EQ(s[1].anchors.size(), 1u);
        EXPECT_EQ(s[2].anchors.size(), 3u);
        EXPECT_TRUE(s[2].closed);
    }
    EXPECT_TRUE(path_elements_to_subpaths(std::vector{Z(), Z()}).empty());
    EXPECT_TRUE(path_elements_to_subpaths(std::vector<PathElement>{}).empty());
}

TEST(PathConversion, SubpathsToElements) {
    Subpath one{{{std::nullopt, std::nullopt, {3, 4}}}, true};
    EXPECT_EQ(subpaths_to_bezpath(std::vector{one}), (std::vector{M(3, 4), Z()}));
    // A handle only on one side still makes the segment curved, the other end on its anchor.
    Subpath two{{{std::nullopt, PointF{1, 5}, {0, 0}}, {std::nullopt, std::nullopt, {10, 0}}},
                false};
    EXPECT_EQ(subpaths_to_bezpath(std::vector{two}), (std::vector{M(0, 0), C(1, 5, 10, 0, 10, 0)}));
    // A straight closing segment is the close alone; a curved one is drawn before the close.
    two.closed = true;
    EXPECT_EQ(subpaths_to_bezpath(std::vector{two}),
              (std::vector{M(0, 0), C(1, 5, 10, 0, 10, 0), Z()}));
    two.anchors[1].out_handle = PointF{8, -3};
    EXPECT_EQ(subpaths_to_bezpath(std::vector{two}),
              (std::vector{M(0, 0), C(1, 5, 10, 0, 10, 0), C(8, -3, 0, 0, 0, 0), Z()}));
}

// Random subpaths to elements and back: the elements come back the same, so the course of
// every segment is kept.
TEST(PathConversion, RandomRoundTrip) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-500, 500);
    std::uniform_int_distribution<int> coin(0, 1), count(1, 6);
    for (int round = 0; round < 300; ++round) {
        std::vector<Subpath> subs(std::size_t(count(rng)));
        for (Subpath& s : subs) {
            s.closed = coin(rng);
            s.anchors.resize(std::size_t(count(rng)));
            for (PathAnchor& a : s.anchors) {
                a.point = {coord(rng), coord(rng)};
                if (coin(rng)) a.in_handle = PointF{coord(rng), coord(rng)};
                if (coin(rng)) a.out_handle = PointF{coord(rng), coord(rng)};
            }
        }
        const std::vector<PathElement> first = subpaths_to_bezpath(subs);
        const std::vector<Subpath> back = path_elements_to_subpaths(first);
        ASSERT_EQ(back.size(), subs.size());
        for (std::size_t i = 0; i < subs.size(); ++i) {
            ASSERT_EQ(back[i].anchors.size(), subs[i].anchors.size()) << round;
            EXPECT_EQ(back[i].closed, subs[i].closed);
            for (std::size_t k = 0; k < segment_count(subs[i]); ++k) {
                const Segment a = segment_of(subs[i], k), b = segment_of(back[i], k);
                EXPECT_EQ(a.straight, b.straight);
                for (double t : {0.0, 0.3, 0.7, 1.0})
                    expect_near(at(a, t), at(b, t), 1e-9, "course");
            }
        }
        EXPECT_EQ(subpaths_to_bezpath(back), first) << round;
    }
}

TEST(DeleteAnchors, Cases) {
    // Middle of three straight-joined anchors: one straight segment without handles.
    EXPECT_EQ(delete_path_anchors(std::vector{M(0, 0), L(10, 0), L(20, 5)},
                                  std::vector{PathAnchorRef{0, 1}}),
              (std::vector{M(0, 0), L(20, 5)}));
    // Two anchors: nothing to take away; missing subpaths and anchors are skipped.
    const std::vector<PathElement> two = {M(0, 0), C(3, 5, 7, 5, 10, 0)};
    EXPECT_EQ(delete_path_anchors(two, std::vector{PathAnchorRef{0, 0}, PathAnchorRef{0, 1}}), two);
    const std::vector<PathElement> three = {M(0, 0), C(2, 4, 8, 4, 10, 0), L(20, 0)};
    EXPECT_EQ(delete_path_anchors(three, std::vector{PathAnchorRef{1, 0}, PathAnchorRef{0, 3}}),
              three);
    // First anchor of an open subpath of three: the new first loses its in-handle.
    EXPECT_EQ(delete_path_anchors(three, std::vector{PathAnchorRef{0, 0}}),
              (std::vector{M(10, 0), L(20, 0)}));
    // Last anchor: the new last loses its out-handle, so the segment before it stays as drawn
    // only at its far end.
    EXPECT_EQ(delete_path_anchors(three, std::vector{PathAnchorRef{0, 2}}),
              (std::vector{M(0, 0), C(2, 4, 8, 4, 10, 0)}));
}

// An anchor in the middle of a smooth arc: the one cubic that replaces the two segments keeps
// the course of the arc within the fit's bound, and both ends stay where they were.
TEST(DeleteAnchors, RefitKeepsTheCourse) {
    // A half circle of radius 100 as two quarter cubics (k = 0.5523).
    const double k = 55.23;
    const std::vector<PathElement> arc = {M(-100, 0), C(-100, -k, -k, -100, 0, -100),
                                          C(k, -100, 100, -k, 100, 0)};
    const auto out = delete_path_anchors(arc, std::vector{PathAnchorRef{0, 1}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], M(-100, 0));
    ASSERT_EQ(out[1].kind, Kind::cubic);
    EXPECT_EQ(out[1].pts[2], (PointF{100, 0}));
    // Bound: a tenth of the 200 px chord plus 0.0001.
    EXPECT_LE(course_gap(arc, out), 20.0001);
    // The replacement still bulges upwards like the arc (a straight fallback would not).
    EXPECT_LT(out[1].pts[0].y, -50);
    EXPECT_LT(out[1].pts[1].y, -50);

    // A sharp zigzag cannot be kept by one cubic within a tenth of the chord: straight course
    // with handles at a third and two thirds.
    const std::vector<PathElement> zig = {M(0, 0), C(0, 0, 50, 400, 50, 400), L(100, 0)};
    const auto flat = delete_path_anchors(zig, std::vector{PathAnchorRef{0, 1}});
    ASSERT_EQ(flat.size(), 2u);
    ASSERT_EQ(flat[1].kind, Kind::cubic);
    expect_near(flat[1].pts[0], {100.0 / 3, 0}, 1e-9, "c1");
    expect_near(flat[1].pts[1], {200.0 / 3, 0}, 1e-9, "c2");
}

TEST(DeleteAnchors, ClosedSubpathLastToFirstAndDuplicates) {
    // A regular pentagon with one curved side: deleting 1 and 2 (2 given twice) handles 2
    // first, then 1, leaving three anchors: 0, old 3, old 4.
    std::vector<PathElement> pent = {M(100, 0)};
    const double pi = std::acos(-1.0);
    std::vector<PointF> v;
    for (int i = 0; i < 5; ++i)
        v.push_back({100 * std::cos(2 * pi * i / 5), 100 * std::sin(2 * pi * i / 5)});
    pent.push_back(C(100, 30, v[1].x + 20, v[1].y, v[1].x, v[1].y));
    for (int i = 2; i < 5; ++i) pent.push_back(L(v[std::size_t(i)].x, v[std::size_t(i)].y));
    pent.push_back(Z());
    const auto out = delete_path_anchors(
        pent, std::vector{PathAnchorRef{0, 2}, PathAnchorRef{0, 1}, PathAnchorRef{0, 2}});
    const auto subs = path_elements_to_subpaths(out);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_TRUE(subs[0].closed);
    ASSERT_EQ(subs[0].anchors.size(), 3u);
    EXPECT_EQ(subs[0].anchors[0].point, v[0]);
    EXPECT_EQ(subs[0].anchors[1].point, v[3]);
    EXPECT_EQ(subs[0].anchors[2].point, v[4]);
    // The segment 0 -> old 3 is curved now (refitted), the rest straight as before.
    EXPECT_FALSE(segment_of(subs[0], 0).straight);
    EXPECT_TRUE(segment_of(subs[0], 1).straight);
    EXPECT_TRUE(segment_of(subs[0], 2).straight);
}

TEST(FitSingleCubic, AccuracyBound) {
    // Neighbours 1000 px apart: the bound is 100.0001, and a gentle bend fits within it.
    const std::vector<PathElement> bend = {M(0, 0), L(500, 60), L(1000, 0)};
    const auto fit = fit_single_cubic(bend, (1000 * 0.001 + 1e-6) * 100);
    ASSERT_TRUE(fit);
    EXPECT_LE(fit->squared_error, 100.0001 * 100.0001);
    // The same bend with a bound too tight for one cubic to follow the corner gives nothing.
    EXPECT_FALSE(fit_single_cubic(bend, 0.01));
    // A source that is already one cubic is met within a few pixels (the fit estimates the
    // end tangents and parameters from samples, so it does not give the cubic back exactly).
    const std::vector<PathElement> cubic = {M(0, 0), C(0, 100, 100, 100, 100, 0)};
    const auto close = fit_single_cubic(cubic, 3.0);
    ASSERT_TRUE(close);
    EXPECT_LE(close->squared_error, 9.0);
}

TEST(NearestPoint, Cases) {
    const std::vector<PathElement> seg = {M(0, 0), L(10, 0)};
    struct Case {
        PointF p, want;
        double t, d;
    } cases[] = {
        {{5, 5}, {5, 0}, 0.5, 5},
        {{-3, 4}, {0, 0}, 0, 5},
        {{13, -4}, {10, 0}, 1, 5},
    };
    for (const Case& c : cases) {
        const NearestOnPath n = nearest_point_on_path(seg, c.p);
        ASSERT_TRUE(n.found);
        expect_near(n.point, c.want, 1e-12, "point");
        EXPECT_DOUBLE_EQ(n.t, c.t);
        EXPECT_DOUBLE_EQ(n.distance, c.d);
        EXPECT_EQ(n.segment, 0u);
    }
    // Equally near two segments (and two subpaths): the first stays.
    const std::vector<PathElement> two = {M(0, 0), L(10, 0), L(10, 10), M(20, 0), L(20, 10)};
    const NearestOnPath n = nearest_point_on_path(two, {15, 5});
    EXPECT_EQ(n.subpath, 0u);
    EXPECT_EQ(n.segment, 1u);
    EXPECT_DOUBLE_EQ(n.distance, 5);
    // A zero-length segment reads t = 0.
    const NearestOnPath z = nearest_point_on_path(std::vector{M(2, 2), L(2, 2)}, {5, 6});
    EXPECT_TRUE(z.found);
    EXPECT_EQ(z.t, 0);
    EXPECT_DOUBLE_EQ(z.distance, 5);
    // Nothing to be near.
    EXPECT_FALSE(nearest_point_on_path(std::vector<PathElement>{}, {0, 0}).found);
    EXPECT_FALSE(nearest_point_on_path(std::vector{M(1, 1), Z(), M(3, 3)}, {0, 0}).found);
}

// Random cubics and points: the result is never farther than the nearest of 20,001 samples,
// and not much nearer either (it lies on the curve).
TEST(NearestPoint, AgainstDenseSampling) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-100, 100);
    for (int round = 0; round < 200; ++round) {
        const std::vector<PathElement> path = {
            M(coord(rng), coord(rng)),
            C(coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng))};
        const PointF p{coord(rng), coord(rng)};
        const Segment s = segment_of(path_elements_to_subpaths(path)[0], 0);
        double best = 1e300;
        for (int i = 0; i <= 20000; ++i) {
            const PointF q = at(s, i / 20000.0);
            best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
        }
        const NearestOnPath n = nearest_point_on_path(path, p);
        ASSERT_TRUE(n.found);
        EXPECT_LE(n.distance, best + 1e-9) << round;
        EXPECT_GE(n.distance, best - 0.05) << round;
        const PointF q = at(s, n.t);
        expect_near(n.point, q, 1e-9, "point is B(t)");
        EXPECT_NEAR(n.distance, std::hypot(q.x - p.x, q.y - p.y), 1e-9);
    }
}
