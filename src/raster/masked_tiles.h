#pragma once
// Walking an image tile by tile beside a mask, for the edits that change each pixel by the
// mask's value at the same place.
#include <cstddef>

#include "raster/pixel_layout.h"
#include "raster/tiled_image.h"

namespace raster {

// For every tile of `region`: reads the tile of `image` and of `mask`, calls `f(samples, m)` for
// each pixel with its writable samples and the mask's first sample there, and puts the tile into
// `out` (which may be `image` itself).
template <class F>
void rewrite_tiles_by_mask(const TiledImage& image, const TiledImage& mask, const Rect& region,
                           TiledImage& out, F&& f) {
    const unsigned spp = image.samples_per_pixel();
    for (const TileKey key : TiledImage::tiles_in_rect(region)) {
        const Rect tr = key.rect();
        FloatBuffer px = image.read_rect(tr);
        const FloatBuffer m = mask.read_rect(tr);
        for (std::size_t p = 0; p < tile_pixels; ++p)
            f(px.data.data() + p * spp, m.data[p * m.channels]);
        out.put_tile(key.col, key.row, px.data);
    }
}

}  // namespace raster
