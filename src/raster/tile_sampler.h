#pragma once
// Reads single pixels at scattered positions through a small cache of whole float tiles.
// A sampler belongs to one thread; workers each make their own over the same image.
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "raster/tiled_image.h"

namespace raster {

class TileSampler {
  public:
    // The cache holds at most max(capacity, 4) tiles. With `premultiply`, cached tiles and the
    // default pixel have every sample but the last multiplied by the last.
    TileSampler(const TiledImage& image, std::size_t capacity, bool premultiply);

    // Writes pixel (x, y) into `out`, which must hold exactly the image's samples per pixel.
    void fetch(std::int32_t x, std::int32_t y, std::span<float> out);
    // The samples of the whole tile `key` as fetch reads them (row-major, 256 x 256 pixels),
    // valid until the next call; null where the image stores no tile (fetch gives the default
    // pixel there).
    const float* tile_samples(TileKey key);

    std::size_t cached_tiles() const { return cache_.size(); }
    std::size_t cache_limit() const { return limit_; }

  private:
    const TiledImage& image_;
    std::vector<float> default_pixel_;
    std::unordered_map<TileKey, FloatBuffer, TileKeyHash> cache_;
    std::unordered_set<TileKey, TileKeyHash> absent_;
    std::size_t limit_;
    bool premultiply_;
    unsigned spp_;
};

}  // namespace raster
