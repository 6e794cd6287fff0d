#pragma once
// The geometry of the outlines drawn over the canvas: marquees, boxes, brush circles and
// picture-space polygons, as point lists in view coordinates ready for a stroked polyline.
// Painting them is the UI's; nothing here knows a window.
#include <array>
#include <span>
#include <vector>

#include "canvas/view/view_state.h"

namespace canvas::view {

// A polyline point as the painter takes it: 32-bit, in window coordinates.
struct OverlayPoint {
    float x = 0, y = 0;
    friend bool operator==(const OverlayPoint&, const OverlayPoint&) = default;
};

// Every view point (relative to the canvas element) converted to 32 bits and moved by the
// element's origin in 32-bit arithmetic, in list order.
std::vector<OverlayPoint> overlay_polyline_points(float origin_x, float origin_y,
                                                  std::span<const Point> points);

// The box spanned by two corners, clockwise on screen from its least corner:
// (min x, min y), (max x, min y), (max x, max y), (min x, max y).
std::array<Point, 4> box_outline(Point a, Point b);

// `count` points around the ellipse inside the box of two corners, from angle 0 in steps of
// 2 pi / count. At most max_outline_points; none for a count below 1.
inline constexpr int max_outline_points = 65'536;
std::vector<Point> ellipse_outline(Point a, Point b, int count);
std::vector<Point> circle_outline(Point centre, double radius, int count);

// Picture points mapped through the view transform into view coordinates.
std::vector<Point> picture_outline_in_view(const ViewTransform& view,
                                           std::span<const Point> points);
std::array<Point, 4> picture_box_in_view(const ViewTransform& view, const Box& box);

}  // namespace canvas::view
