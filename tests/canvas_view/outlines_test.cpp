// Outline geometry for the canvas overlays.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/view/outlines.h"
#include "canvas/view/tile_canvas.h"

namespace outlines_test {

using namespace canvas::view;

// Each coordinate is narrowed to 32 bits before the origin is added, so (1.25, -2) with origin
// (100.5, 1) gives (101.75, -1). An empty list stays empty whatever the origin.
TEST(OverlayPolyline, ConvertsToFloatThenAddsTheOrigin) {
    EXPECT_TRUE(overlay_polyline_points(3, 4, {}).empty());
    const std::vector<Point> pts{{1.25, -2}, {0.1, 1e-9}, {16777217.0, 0}};
    const auto out = overlay_polyline_points(100.5f, 1.0f, pts);
    const std::vector<OverlayPoint> want{
        {101.75f, -1.0f},
        {0.1f + 100.5f, 1.0f},
        // 2^24 + 1 is already 2^24 in 32 bits, and 2^24 + 100.5 rounds in 32 bits too.
        {16777216.0f + 100.5f, 1.0f},
    };
    EXPECT_EQ(out, want);
    // Tells the two orders apart: floats here are 2 apart, so narrowing first gives 16777316.5,
    // which rounds to 16777316, while adding in doubles first gives 16777317.5, which would round
    // to 16777318.
    EXPECT_EQ(out[2].x, 16777316.0f);
}

TEST(BoxOutline, GoesRoundFromTheLeastCornerWhicheverWayItWasDragged) {
    // The order is part of the result: from the least x and y, along x first, then y, then back.
    const std::array<Point, 4> want{Point{1, 2}, Point{5, 2}, Point{5, 7}, Point{1, 7}};
    struct Case {
        const char* name;
        Point a, b;
    } cases[] = {
        {"down-right", {1, 2}, {5, 7}},
        {"up-left", {5, 7}, {1, 2}},
        {"down-left", {5, 2}, {1, 7}},
        {"up-right", {1, 7}, {5, 2}},
    };
    for (const Case& k : cases) EXPECT_EQ(box_outline(k.a, k.b), want) << k.name;
}

TEST(EllipseOutline, PointsLieOnTheEllipseInOrder) {
    struct Case {
        const char* name;
        Point a, b;
        int count;
    } cases[] = {
        {"marquee of 64", {10, 20}, {110, 70}, 64},
        {"dragged backwards", {110, 70}, {10, 20}, 64},
        {"brush circle of 48", {-30, -30}, {30, 30}, 48},
        {"three points", {0, 0}, {2, 4}, 3},
    };
    for (const Case& k : cases) {
        const auto pts = ellipse_outline(k.a, k.b, k.count);
        ASSERT_EQ(pts.size(), std::size_t(k.count)) << k.name;
        const Point c{(k.a.x + k.b.x) / 2, (k.a.y + k.b.y) / 2};
        // Half axes need the absolute value because a backwards drag has b less than a. Both must
        // be non-zero in each case, as they are divisors below.
        const double rx = std::abs(k.b.x - k.a.x) / 2, ry = std::abs(k.b.y - k.a.y) / 2;
        EXPECT_NEAR(pts[0].x, c.x + rx, 1e-12) << k.name << ": starts at angle 0";
        EXPECT_NEAR(pts[0].y, c.y, 1e-12) << k.name;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // Dividing by the half axes turns the ellipse into a unit circle, so atan2 gives the
            // even stepping angle even where rx and ry differ, as with 50 and 25.
            const double dx = (pts[i].x - c.x) / rx, dy = (pts[i].y - c.y) / ry;
            EXPECT_NEAR(dx * dx + dy * dy, 1, 1e-12) << k.name << " point " << i;
            // Clockwise on screen (y down): the angle grows by one step each point.
            const double angle = std::atan2(dy, dx);
            const double step = 2 * pi / k.count;
            // atan2 jumps from pi to -pi halfway round, so whole turns are taken out: point 48 of
            // 64 expects 3pi/2, atan2 gives -pi/2, and the remainder of -2pi is 0.
            EXPECT_NEAR(std::remainder(angle - step * double(i), 2 * pi), 0, 1e-9) << k.name;
        }
    }
    EXPECT_TRUE(ellipse_outline({0, 0}, {1, 1}, 0).empty());
    EXPECT_TRUE(ellipse_outline({0, 0}, {1, 1}, -5).empty());
    // A huge count is capped at the limit instead of being refused like zero or a negative one.
    EXPECT_EQ(ellipse_outline({0, 0}, {1, 1}, 1 << 30).size(), std::size_t(max_outline_points));
}

TEST(CircleOutline, FortyEightPointsAtTheRadius) {
    const auto pts = circle_outline({200, 100}, 12.5, 48);
    ASSERT_EQ(pts.size(), 48u);
    for (const Point& p : pts) EXPECT_NEAR(std::hypot(p.x - 200, p.y - 100), 12.5, 1e-12);
    // Point 12 of 48 is at 90 degrees, so x is back at the centre and y is 100 + 12.5.
    EXPECT_NEAR(pts[12].x, 200, 1e-12);
    EXPECT_NEAR(pts[12].y, 112.5, 1e-12) << "a quarter of the way round is straight down";
}

TEST(PictureOutline, MapsThroughTheViewLikeTheCanvas) {
    const ViewTransform views[] = {
        {0, 0, 1, 0}, {30, -12, 0.25, 0}, {500, 400, 2.5, pi / 2}, {-7, 9, 0.3, -2.1}};
    const Box box{10, 20, 110, 70};
    const std::vector<Point> polygon{{0, 0}, {640, 0}, {320, 480}};
    for (const ViewTransform& v : views) {
        TileCanvas c;
        c.view.transform = v;
        const auto quad = picture_box_in_view(v, box);
        // Corners are paired by index, so picture_box_in_view must keep the order of box_outline.
        const auto corners = box_outline({box.left, box.top}, {box.right, box.bottom});
        for (std::size_t i = 0; i < 4; ++i) {
            const Point want = c.picture_to_view_point(corners[i].x, corners[i].y);
            EXPECT_NEAR(quad[i].x, want.x, 1e-9);
            EXPECT_NEAR(quad[i].y, want.y, 1e-9);
            // Back through the canvas's own inverse lands on the picture corner.
            const Point back = c.view_to_picture_point(quad[i].x, quad[i].y);
            EXPECT_NEAR(back.x, corners[i].x, 1e-9);
            EXPECT_NEAR(back.y, corners[i].y, 1e-9);
        }
        const auto mapped = picture_outline_in_view(v, polygon);
        ASSERT_EQ(mapped.size(), polygon.size());
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point want = c.picture_to_view_point(polygon[i].x, polygon[i].y);
            EXPECT_NEAR(mapped[i].x, want.x, 1e-9);
            EXPECT_NEAR(mapped[i].y, want.y, 1e-9);
        }
    }
    // A quarter turn: the box's top edge runs down the view.
    const auto turned = picture_box_in_view({0, 0, 1, pi / 2}, {0, 0, 10, 5});
    // Corner 1 is (10, 0) in the picture and turns to (0, 10); the cosine of pi / 2 is not exactly
    // 0 in doubles, hence the tolerance.
    EXPECT_NEAR(turned[1].x, 0, 1e-12);
    EXPECT_NEAR(turned[1].y, 10, 1e-12);
    EXPECT_TRUE(picture_outline_in_view({0, 0, 1, 0}, {}).empty());
}

}  // namespace outlines_test
