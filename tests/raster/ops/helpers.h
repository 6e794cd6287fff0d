#pragma once
// Small builders shared by the raster operation tests.
#include <memory>

#include "raster/tiled_image.h"

namespace rops_test {

using namespace raster;

inline std::shared_ptr<TilePool> pool() {
    return TilePool::create(TilePool::unlimited);
}

inline float at(const TiledImage& img, std::int32_t x, std::int32_t y, unsigned c = 0) {
    FloatBuffer b = img.read_rect({x, y, x + 1, y + 1});
    return b.data[c];
}

// A mask holding `values` (w x h, row-major) at (x, y).
inline TiledImage mask_of(const std::shared_ptr<TilePool>& p, std::int32_t x, std::int32_t y,
                          std::size_t w, std::size_t h, const std::vector<float>& values) {
    FloatBuffer b = FloatBuffer::filled(w, h, 1, 0.0f);
    b.data = values;
    return TiledImage::mask_from_buffer(p, x, y, b);
}

// Every sample of `a` and `b` over `r`.
inline bool same_over(const TiledImage& a, const TiledImage& b, const Rect& r) {
    return a.read_rect(r) == b.read_rect(r);
}

}  // namespace rops_test
