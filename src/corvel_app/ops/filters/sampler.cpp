/*
 * Reads single pixels of a tiled image through a small cache of decoded float tiles, and turns
 * doubles into integers without overflow. A read goes from pixel to load only when it enters
 * another tile than the last one, and load searches the slots, decodes on a miss and replaces the
 * slot with the oldest clock value when full. Reading changes this state, so one sampler must not
 * be shared between threads.
 */
#include "corvel_app/ops/filters/sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvel_app/ops/filters/lattice.h"

namespace corvel_app::ops::filters {

std::int64_t floor_to_i64(double v) {
    if (std::isnan(v)) return 0;
    v = std::floor(v);
    // 2^63 itself is the first double past the largest int64, which no double holds exactly, so
    // the test has to be >=; casting such a value would be undefined.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

std::int32_t floor_to_i32(double v) {
    if (std::isnan(v)) return 0;
    v = std::floor(v);
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : std::int32_t(v);
}

// Rounds towards zero where floor_to_i32 rounds down: -1.5 gives -1 here and -2 there.
std::int32_t trunc_to_i32(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : std::int32_t(v);
}

LruTileSampler::LruTileSampler(const raster::TiledImage& image, std::size_t capacity,
                               bool premultiply)
    : image_(image),
      default_pixel_(image.samples_per_pixel(), image.default_value()),
      limit_(std::max<std::size_t>(capacity, 4)),
      premultiply_(premultiply && image.samples_per_pixel() > 1),
      spp_(image.samples_per_pixel()) {
    if (premultiply_ && image.extra_channels() > 0)
        for (unsigned c = 0; c + 1 < spp_; ++c) default_pixel_[c] *= default_pixel_[spp_ - 1];
    slots_.reserve(limit_);
}

const float* LruTileSampler::load(raster::TileKey key) {
    for (Slot& s : slots_)
        if (s.key == key) {
            s.used = ++clock_;
            return s.samples.data();
        }
    // An absent tile takes no slot and evicts nothing.
    if (!image_.tile(key)) return nullptr;
    raster::FloatBuffer buf = raster::FloatBuffer::filled(raster::tile_size, raster::tile_size,
                                                          spp_, image_.default_value());
    raster::read_tiles_into_buffer(buf, image_, key.rect());
    if (premultiply_) {
        float* p = buf.data.data();
        for (std::size_t i = 0; i < raster::tile_pixels; ++i, p += spp_)
            for (unsigned c = 0; c + 1 < spp_; ++c) p[c] *= p[spp_ - 1];
    }
    ++decodes_;
    if (slots_.size() < limit_) {
        slots_.push_back({key, std::move(buf.data), ++clock_});
        return slots_.back().samples.data();
    }
    // Moving the new samples in frees the old ones, which is why a pointer from pixel lasts only
    // until the next call.
    auto oldest = std::min_element(slots_.begin(), slots_.end(),
                                   [](const Slot& a, const Slot& b) { return a.used < b.used; });
    oldest->key = key;
    oldest->samples = std::move(buf.data);
    oldest->used = ++clock_;
    return oldest->samples.data();
}

const float* LruTileSampler::pixel(std::int32_t x, std::int32_t y) {
    if (holding_) {
        x = std::clamp(x, held_.x0, held_.x1 - 1);
        y = std::clamp(y, held_.y0, held_.y1 - 1);
    }
    // Shift and mask both round down for negatives: x = -1 falls in tile -1, column 255.
    const raster::TileKey key{x >> raster::tile_shift, y >> raster::tile_shift};
    if (!(key == last_key_)) {
        last_ = load(key);
        last_absent_ = last_ == nullptr;
        last_key_ = key;
    }
    if (last_absent_) return default_pixel_.data();
    return last_ + (std::size_t(y & 255) * raster::tile_size + std::size_t(x & 255)) * spp_;
}

}  // namespace corvel_app::ops::filters
