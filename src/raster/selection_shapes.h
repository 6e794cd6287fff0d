#pragma once
// Selection masks from shapes (rectangles, ellipses, lassos, paths) and the combination of a
// new selection with the current one. Every function returns a new mask and leaves its inputs
// unchanged. The shapes are rasterised only within `canvas`: a point far outside it (a damaged
// file, a stray drag) costs nothing beyond the canvas.
#include <memory>
#include <span>
#include <vector>

#include "raster/coverage.h"
#include "raster/tiled_image.h"

namespace raster {

enum class SelectionOp : std::uint8_t { replace = 0, add = 1, subtract = 2, intersect = 3 };

// The polygons under the nonzero rule; without anti-aliasing a coverage of 0.5 or more selects.
TiledImage mask_from_paths(std::span<const Polygon> polygons, bool anti_alias,
                           const std::shared_ptr<TilePool>& pool, const Rect& canvas);
TiledImage mask_from_rect(double x0, double y0, double x1, double y1, bool anti_alias,
                          const std::shared_ptr<TilePool>& pool, const Rect& canvas);
// The ellipse inscribed in the rectangle.
TiledImage mask_from_ellipse(double x0, double y0, double x1, double y1, bool anti_alias,
                             const std::shared_ptr<TilePool>& pool, const Rect& canvas);
TiledImage mask_from_polygon(std::span<const PointF> points, bool anti_alias,
                             const std::shared_ptr<TilePool>& pool, const Rect& canvas);
// Always anti-aliased.
TiledImage mask_from_path(std::span<const PathElement> path, const std::shared_ptr<TilePool>& pool,
                          const Rect& canvas);

// The closed cubic path of an axis-aligned ellipse, within 0.05 pixel of the true curve.
std::vector<PathElement> ellipse_path(double cx, double cy, double rx, double ry);

// 1 - value inside `rect`, 0 outside.
TiledImage invert_mask_in_rect(const TiledImage& mask, const Rect& rect);

// add: a + b - ab; subtract: a(1 - b); intersect: ab. Replace returns `added` unchanged.
TiledImage combine_selection(const TiledImage& base, const TiledImage& added, SelectionOp op);

}  // namespace raster
