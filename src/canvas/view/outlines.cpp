/*
 * Builds the point lists for outlines, with corner order and ring spacing settled here. Closed
 * shapes come back without repeating their first point, so whoever strokes them must join last to
 * first. The picture functions fetch the view matrix once per call and put each point through it,
 * keeping input order.
 */
#include "canvas/view/outlines.h"

#include <algorithm>
#include <cmath>

namespace canvas::view {

std::vector<OverlayPoint> overlay_polyline_points(float origin_x, float origin_y,
                                                  std::span<const Point> points) {
    std::vector<OverlayPoint> out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back({float(p.x) + origin_x, float(p.y) + origin_y});
    return out;
}

std::array<Point, 4> box_outline(Point a, Point b) {
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    return {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}};
}

namespace {

std::vector<Point> ring(Point centre, double rx, double ry, int count) {
    if (count < 1) return {};
    // Capping before the step is computed keeps the ring whole: a larger count gives coarser
    // spacing, not a missing arc.
    count = std::min(count, max_outline_points);
    std::vector<Point> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double t = two_pi * i / count;
        out.push_back({centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)});
    }
    return out;
}

}  // namespace

std::vector<Point> ellipse_outline(Point a, Point b, int count) {
    // Corners may come in either order: (10, 0) and (0, 4) give centre (5, 2) and radii 5 and 2.
    return ring({(a.x + b.x) / 2, (a.y + b.y) / 2}, std::abs(b.x - a.x) / 2,
                std::abs(b.y - a.y) / 2, count);
}

std::vector<Point> circle_outline(Point centre, double radius, int count) {
    return ring(centre, radius, radius, count);
}

std::vector<Point> picture_outline_in_view(const ViewTransform& view,
                                           std::span<const Point> points) {
    const Affine m = view_matrix(view);
    std::vector<Point> out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back(m.apply(p));
    return out;
}

std::array<Point, 4> picture_box_in_view(const ViewTransform& view, const Box& box) {
    const Affine m = view_matrix(view);
    // Corners are sorted in picture space, before mapping, so under a turning or mirroring matrix
    // the first result need not be the least on screen.
    const auto c = box_outline({box.left, box.top}, {box.right, box.bottom});
    return {m.apply(c[0]), m.apply(c[1]), m.apply(c[2]), m.apply(c[3])};
}

}  // namespace canvas::view
