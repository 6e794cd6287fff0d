#pragma once
// The scanline rasteriser: per-pixel coverage of polygons under the nonzero or even-odd rule,
// exact across a row and sampled at 16 sub-scanlines down it; and the flattening of curve
// paths into polygons.
#include <span>
#include <vector>

#include "raster/document.h"
#include "raster/float_buffer.h"

namespace raster {

using Polygon = std::vector<PointF>;  // closed implicitly

// Largest distance of a flattened segment from its curve, in pixels.
inline constexpr double flatten_tolerance = 0.02;

// One channel of rect.width() x rect.height() values in [0, 1].
FloatBuffer rasterize_polygons(std::span<const Polygon> polygons, bool even_odd, const Rect& rect);
std::vector<Polygon> flatten_path(std::span<const PathElement> path);
// flatten_path, then the nonzero rule.
FloatBuffer path_coverage(std::span<const PathElement> path, const Rect& rect);

}  // namespace raster
