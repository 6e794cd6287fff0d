/*
 * Turns a pixel position into a tile key and an offset, and copies the samples from a float copy
 * of that tile. Copies are built on first use and kept, as are the keys found to have no tile, so
 * a change to the image afterwards may go unseen by the sampler.
 */
#include "raster/tile_sampler.h"

#include <algorithm>
#include <cstdlib>

namespace raster {

TileSampler::TileSampler(const TiledImage& image, std::size_t capacity, bool premultiply)
    : image_(image),
      default_pixel_(image.samples_per_pixel(), image.default_value()),
      limit_(std::max<std::size_t>(capacity, 4)),
      premultiply_(premultiply),
      spp_(image.samples_per_pixel()) {
    if (premultiply_ && image.extra_channels() > 0 && spp_ > 1)
        for (unsigned c = 0; c + 1 < spp_; ++c) default_pixel_[c] *= default_pixel_[spp_ - 1];
}

void TileSampler::fetch(std::int32_t x, std::int32_t y, std::span<float> out) {
    if (out.size() != spp_) std::abort();  // a programming error
    // Masking and shifting also suit negative positions: x = -1 gives column 255 of tile column
    // -1. With y = 2 and 4 samples a pixel, the offset is (2 * 256 + 255) * 4 = 3068.
    const std::size_t at = (std::size_t(y & 255) * tile_size + std::size_t(x & 255)) * spp_;
    if (const float* t = tile_samples({x >> tile_shift, y >> tile_shift}))
        std::copy_n(t + at, spp_, out.data());
    else
        std::copy(default_pixel_.begin(), default_pixel_.end(), out.begin());
}

const float* TileSampler::tile_samples(TileKey key) {
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.data.data();
    // The keys the image stores no tile under are kept apart: a warp's pixels beyond the
    // picture ask for the same few of them again and again.
    if (absent_.contains(key)) return nullptr;
    if (!image_.tile(key)) {
        if (absent_.size() >= limit_) absent_.clear();
        absent_.insert(key);
        return nullptr;
    }
    // A full cache is dropped whole, with no order of use kept; this is what ends the life of
    // pointers returned earlier, since adding to the map moves no stored tile.
    if (cache_.size() >= limit_) cache_.clear();
    FloatBuffer buf = FloatBuffer::filled(tile_size, tile_size, spp_, image_.default_value());
    read_tiles_into_buffer(buf, image_, key.rect());
    if (premultiply_ && spp_ > 1) {
        for (std::size_t p = 0; p < tile_pixels; ++p) {
            float* px = buf.data.data() + p * spp_;
            for (unsigned c = 0; c + 1 < spp_; ++c) px[c] *= px[spp_ - 1];
        }
    }
    return cache_.emplace(key, std::move(buf)).first->second.data.data();
}

}  // namespace raster
