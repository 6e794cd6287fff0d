#pragma once
// The curve geometry of live layers: exact bounds of curve paths, rounded rectangles as cubic
// arcs, affine moves of paths, and the stroker that turns a path into the outline of its stroke
// with round joins and caps and an optional dash pattern. Outlines are polygons for the raster
// engine's rasteriser; every polygon is wound the same way, so the nonzero rule gives their union.
#include <optional>
#include <span>
#include <vector>

#include "raster/coverage.h"
#include "raster/document.h"

namespace corvel_app::ops {

using raster::PathElement;
using raster::PointF;
using raster::Polygon;

struct BoundsF {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The exact bounding box of every point and segment (curve extremes included); none for a path
// without points.
std::optional<BoundsF> path_bounds(std::span<const PathElement> path);
std::optional<BoundsF> polygons_bounds(std::span<const Polygon> polygons);

// Clockwise on screen from the top edge; quarter arcs of cubics within `tolerance` pixels.
std::vector<PathElement> rounded_rect_path(double left, double top, double right, double bottom,
                                           double radius, double tolerance);

// Every point p of the path becomes (p.x * sx + dx, p.y * sy + dy).
void map_path(std::vector<PathElement>& path, double sx, double sy, double dx, double dy);

struct StrokeStyle {
    double width = 1;
    // On and off lengths, repeated from the start of every subpath; empty: solid.
    std::vector<double> dashes;
    double tolerance = 0.1;
};

// The outline of the stroke as polygons of one winding: round joins, round caps at both ends of
// every open piece (every dash is a piece). Subpaths ended by a close element are joined round.
std::vector<Polygon> stroke_outline(std::span<const PathElement> path, const StrokeStyle& style);

}  // namespace corvel_app::ops
