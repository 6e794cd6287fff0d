/*
 * Checks strided rows of samples one by one, stopping at the first that isn't empty.
 */
#include "raster/tiled_image.h"

namespace raster {

bool TiledImage::tile_rows_default(const float* base, std::size_t stride, std::size_t rows) const {
    for (std::size_t r = 0; r < rows; ++r)
        if (!row_empty(base + r * stride)) return false;
    return true;
}

}  // namespace raster
