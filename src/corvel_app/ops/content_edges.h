#pragma once
// The bounds of an image's content found from its outer tiles inward: the leftmost column of
// tiles holding any content decides the left edge, and so on for each side, so the tiles in
// the middle of a large layer are never read.
#include "raster/tiled_image.h"

namespace corvel_app::ops {

// Equal to `image.content_bounds()`.
raster::Rect content_bounds_by_edges(const raster::TiledImage& image);

}  // namespace corvel_app::ops
