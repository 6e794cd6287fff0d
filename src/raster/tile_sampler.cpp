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
    const TileKey key{x >> tile_shift, y >> tile_shift};
    const std::size_t at = (std::size_t(y & 255) * tile_size + std::size_t(x & 255)) * spp_;
    if (auto it = cache_.find(key); it != cache_.end()) {
        std::copy_n(it->second.data.data() + at, spp_, out.data());
        return;
    }
    if (!image_.tile(key)) {
        std::copy(default_pixel_.begin(), default_pixel_.end(), out.begin());
        return;
    }
    if (cache_.size() >= limit_) cache_.clear();
    FloatBuffer buf = FloatBuffer::filled(tile_size, tile_size, spp_, image_.default_value());
    read_tiles_into_buffer(buf, image_, key.rect());
    if (premultiply_ && spp_ > 1) {
        for (std::size_t p = 0; p < tile_pixels; ++p) {
            float* px = buf.data.data() + p * spp_;
            for (unsigned c = 0; c + 1 < spp_; ++c) px[c] *= px[spp_ - 1];
        }
    }
    auto [it, inserted] = cache_.emplace(key, std::move(buf));
    std::copy_n(it->second.data.data() + at, spp_, out.data());
}

}  // namespace raster
