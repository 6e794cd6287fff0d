#pragma once
// A random-access pixel reader for the filter kernels. It reads like raster::TileSampler but
// evicts the least recently used tile when full, so a kernel whose reads straddle a tile
// border does not empty and refill its whole cache at every crossing.
#include <cstdint>
#include <vector>

#include "raster/tile_filters.h"
#include "raster/tiled_image.h"

namespace corvel_app::ops::filters {

class LruTileSampler {
  public:
    // At most max(capacity, 4) tiles are kept. With `premultiply` (and more than one channel),
    // cached tiles and the default pixel have every sample but the last multiplied by the last.
    LruTileSampler(const raster::TiledImage& image, std::size_t capacity, bool premultiply);

    // Reads outside `held` (not empty) are answered by the nearest pixel inside it.
    void hold_edges(const raster::Rect& held) {
        held_ = held;
        holding_ = !(held == raster::unheld_plane) && !held.empty();
    }

    // The samples of pixel (x, y); valid until the next call.
    const float* pixel(std::int32_t x, std::int32_t y);
    unsigned channels() const { return spp_; }

    std::size_t cached_tiles() const { return slots_.size(); }
    // Tiles decoded so far, for tests of the eviction.
    std::size_t decodes() const { return decodes_; }

  private:
    struct Slot {
        raster::TileKey key;
        std::vector<float> samples;
        std::uint64_t used = 0;
    };
    const float* load(raster::TileKey key);

    const raster::TiledImage& image_;
    std::vector<float> default_pixel_;
    std::vector<Slot> slots_;
    std::size_t limit_;
    std::uint64_t clock_ = 0;
    std::size_t decodes_ = 0;
    raster::TileKey last_key_{INT32_MIN, INT32_MIN};
    const float* last_ = nullptr;  // samples of last_key_ (default pixel base for absent tiles)
    bool last_absent_ = false;
    bool premultiply_;
    unsigned spp_;
    raster::Rect held_ = raster::unheld_plane;
    bool holding_ = false;
};

}  // namespace corvel_app::ops::filters
