/*
 * Builds selection masks from pixel colours, either grown from a seed point or by closeness to a
 * given colour. flood_fill_select works in two passes: Matcher compares pixels with the seed and
 * the outcome is kept as one state byte per pixel, then that state is written to the mask in
 * bands, with softened edges on request. select_by_colour needs no such state, as a pixel's value
 * there depends on that pixel alone, and works tile by tile. Both mark the mask when source pixels
 * they relied on were lost.
 */
#include "raster/flood_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "raster/tile_sampler.h"

namespace raster {

namespace {

// unvisited has to stay 0: the mask pass takes any other state as selected. By then no pixel is
// still `queued`, since the queue has been emptied.
enum : std::uint8_t { unvisited = 0, filled = 1, queued = 2 };

// Reads pixels through a cache of at most 64 whole tiles (straight values, absent tiles read
// the default). The last tile used is kept at hand, so runs along a row cost no lookup.
class Matcher {
  public:
    // `seed` must hold n values, and n may not exceed the 8 that seed_ has room for. The image is
    // held by reference and has to outlive the matcher.
    Matcher(const TiledImage& img, const float* seed, unsigned n, float t)
        : img_(img), n_(n), spp_(img.samples_per_pixel()), t_(t) {
        std::copy_n(seed, n, seed_.begin());
        default_tile_ = FloatBuffer::filled(1, 1, spp_, img.default_value());
    }
    bool matches(std::int32_t x, std::int32_t y) {
        // The shift rounds down and the mask below gives the place within the tile, so negative
        // coordinates work too: x = -1 is column 255 of tile column -1.
        const TileKey key{x >> tile_shift, y >> tile_shift};
        if (!last_ || !(key == last_key_)) look_up(key);
        // The default tile is a single pixel that stands for all positions of an absent tile, so
        // it is read without an offset.
        const float* p = last_is_default_
                             ? default_tile_.data.data()
                             : last_->data.data() +
                                   (std::size_t(y & 255) * tile_size + std::size_t(x & 255)) * spp_;
        // Every compared channel must be within the tolerance on its own. The negated test also
        // rejects NaN.
        for (unsigned c = 0; c < n_; ++c)
            if (!(std::abs(p[c] - seed_[c]) <= t_)) return false;
        return true;
    }
    // The stored tiles read so far: what the region was shaped by.
    const std::unordered_set<TileKey, TileKeyHash>& read() const { return read_; }

  private:
    void look_up(TileKey key) {
        last_key_ = key;
        last_is_default_ = !img_.tile(key);
        last_ = &default_tile_;
        if (last_is_default_) return;
        // Recorded apart from the cache, because the cache can be cleared while the list of tiles
        // read must stay complete.
        read_.insert(key);
        if (auto it = cache_.find(key); it != cache_.end()) {
            last_ = &it->second;
            return;
        }
        // Clearing destroys the buffer last_ may have pointed to before this call; last_ is set
        // anew below before anything reads it. Pointers to elements of an unordered_map stay valid
        // when it grows, so last_ survives later insertions.
        if (cache_.size() >= 64) cache_.clear();
        FloatBuffer buf = img_.read_rect(key.rect());
        last_ = &cache_.emplace(key, std::move(buf)).first->second;
    }

    const TiledImage& img_;
    std::unordered_map<TileKey, FloatBuffer, TileKeyHash> cache_;
    FloatBuffer default_tile_;
    const FloatBuffer* last_ = nullptr;
    TileKey last_key_;
    bool last_is_default_ = false;
    std::unordered_set<TileKey, TileKeyHash> read_;
    std::array<float, 8> seed_{};
    unsigned n_, spp_;
    float t_;
};

}  // namespace

common::Result<TiledImage, RasterOpError> flood_fill_select(const TiledImage& source,
                                                            std::int32_t sx, std::int32_t sy,
                                                            float tolerance, bool contiguous,
                                                            bool anti_alias, const Rect& rect) {
    TiledImage mask = TiledImage::new_mask(source.pool());
    // A seed outside the rect selects nothing and is not an error.
    if (rect.empty() || sx < rect.x0 || sx >= rect.x1 || sy < rect.y0 || sy >= rect.y1) return mask;
    const std::uint64_t w = rect.width(), h = rect.height();
    const std::uint64_t limit = working_memory_limit(source.pool().get());
    // The visit state is one byte per pixel; the queue is bounded by what is left.
    if (w * h > limit) return common::err(RasterOpError::too_large);
    // The check above guarantees that this subtraction cannot wrap. With a limit of 1000 bytes and
    // 200 pixels the queue may hold 800 / 8 = 100 entries.
    const std::uint64_t queue_cap = (limit - w * h) / sizeof(std::uint64_t);
    // Extra channels such as alpha take part in the comparison, up to 8 samples in all.
    const unsigned n = std::min(source.samples_per_pixel(), 8u);

    std::array<float, 8> seed{};
    {
        TileSampler s(source, 4, false);
        s.fetch(sx, sy, std::span<float>(seed.data(), n));
    }
    // Tolerance is given on a 0..255 scale and samples on 0..1, so 51 becomes 0.2. The small
    // addition lets a tolerance of 0 absorb rounding differences.
    const float t = std::min(std::max(tolerance, 0.0f), 255.0f) / 255.0f + 1e-6f;
    Matcher match(source, seed.data(), n, t);
    std::vector<std::uint8_t> state(std::size_t(w * h), unvisited);
    auto at = [&](std::int64_t c, std::int64_t r) -> std::uint8_t& {
        return state[std::size_t(std::uint64_t(r) * w + std::uint64_t(c))];
    };
    if (contiguous) {
        std::deque<std::uint64_t> queue;
        auto push = [&](std::int64_t c, std::int64_t r) {
            // Packs the row into the upper 32 bits and the column into the lower; both are
            // relative to the rect and thus never negative.
            queue.push_back((std::uint64_t(r) << 32) | std::uint64_t(c));
        };
        // A pixel is marked before it is pushed, here and below, so it enters the queue at most
        // once.
        at(sx - rect.x0, sy - rect.y0) = queued;
        push(sx - rect.x0, sy - rect.y0);
        while (!queue.empty()) {
            // Running out of queue space fails the whole operation; no partial mask is returned.
            if (queue.size() > queue_cap) return common::err(RasterOpError::too_large);
            const std::uint64_t v = queue.front();
            queue.pop_front();
            const std::int64_t c = std::int64_t(v & 0xffffffffu), r = std::int64_t(v >> 32);
            // A queued pixel taken into an earlier span is done already.
            if (at(c, r) == filled) continue;
            const std::int32_t y = std::int32_t(rect.y0 + r);
            // Spans also take in queued pixels (they matched when queued), so a flat area is
            // filled in whole rows instead of one popped pixel at a time; the region is the same.
            auto joins = [&](std::int64_t i) {
                const std::uint8_t st = at(i, r);
                return st == queued ||
                       (st == unvisited && match.matches(std::int32_t(rect.x0 + i), y));
            };
            // The span grows both ways from the popped pixel for as long as joins accepts the
            // neighbour.
            std::int64_t left = c, right = c;
            while (left > 0 && joins(left - 1)) {
                --left;
                at(left, r) = filled;
            }
            while (right + 1 < std::int64_t(w) && joins(right + 1)) {
                ++right;
                at(right, r) = filled;
            }
            // Also marks the popped pixel itself, which neither loop above does. Just the pixels
            // straight above and below are looked at, so regions that touch only at a corner stay
            // separate.
            for (std::int64_t i = left; i <= right; ++i) {
                at(i, r) = filled;
                const std::int32_t x = std::int32_t(rect.x0 + i);
                if (r > 0 && at(i, r - 1) == unvisited && match.matches(x, y - 1)) {
                    at(i, r - 1) = queued;
                    push(i, r - 1);
                }
                if (r + 1 < std::int64_t(h) && at(i, r + 1) == unvisited &&
                    match.matches(x, y + 1)) {
                    at(i, r + 1) = queued;
                    push(i, r + 1);
                }
            }
        }
    } else {
        // Without contiguity the seed merely supplies the colour, and each matching pixel of the
        // rect is taken wherever it lies.
        for (std::uint64_t r = 0; r < h; ++r)
            for (std::uint64_t c = 0; c < w; ++c)
                if (match.matches(std::int32_t(rect.x0 + std::int64_t(c)),
                                  std::int32_t(rect.y0 + std::int64_t(r))))
                    at(std::int64_t(c), std::int64_t(r)) = filled;
    }

    // The region goes into the mask one band of tile rows at a time, so only the visit state
    // is held for the whole rect; the anti-aliasing reads that unchanged state.
    auto region = [&](std::int64_t c, std::int64_t r) -> float { return at(c, r) ? 1.0f : 0.0f; };
    // Bands end on tile rows so that no tile is written twice.
    std::int64_t b1 = 0;
    for (std::int64_t b0 = 0; b0 < std::int64_t(h); b0 = b1) {
        const std::int64_t y = std::int64_t(rect.y0) + b0;
        // With 256-pixel tiles, a rect from y = 100 with 300 rows is split into rows 0 to 155, up
        // to the tile border at y = 256, and rows 156 to 299.
        const std::int64_t next_row = ((y >> tile_shift) + 1) * tile_size;
        b1 = std::min<std::int64_t>(std::int64_t(h), next_row - rect.y0);
        FloatBuffer band = FloatBuffer::filled(std::size_t(w), std::size_t(b1 - b0), 1, 0.0f);
        bool any = false;
        for (std::int64_t r = b0; r < b1; ++r)
            for (std::int64_t c = 0; c < std::int64_t(w); ++c) {
                const float v = region(c, r);
                float out = v;
                if (anti_alias) {
                    float sum = 0;
                    int cnt = 0;
                    bool differs = false;
                    for (std::int64_t dy = -1; dy <= 1; ++dy)
                        for (std::int64_t dx = -1; dx <= 1; ++dx) {
                            const std::int64_t cc = c + dx, rr = r + dy;
                            // Neighbours outside the rect are left out of the average instead of
                            // counting as unselected, so the rect's own border does not soften the
                            // selection.
                            if (cc < 0 || rr < 0 || cc >= std::int64_t(w) || rr >= std::int64_t(h))
                                continue;
                            const float u = region(cc, rr);
                            sum += u;
                            ++cnt;
                            differs = differs || u != v;
                        }
                    // Half the pixel's own value and half the 3 x 3 mean. Along a straight edge a
                    // selected pixel gets (1 + 6/9) / 2 = 0.83 and the unselected one beside it (0
                    // + 3/9) / 2 = 0.17. Pixels whose neighbours all agree keep exactly 0 or 1.
                    if (differs) out = (v + sum / float(cnt)) / 2.0f;
                }
                band.data[std::size_t(r - b0) * w + std::size_t(c)] = out;
                any = any || out > 0;
            }
        // Bands without any selected pixel are not written to the mask.
        if (any) mask.write_buffer(rect.x0, std::int32_t(rect.y0 + b0), band);
    }
    // A region grown over or stopped by a lost tile's zeros is not the one the pixels hold.
    bool lost = source.read_lost_pixels({sx, sy, sx + 1, sy + 1});
    // Checks the tiles the matcher read, not the whole rect, since a loss the fill never looked at
    // cannot have changed the region. The search stops at the first loss found.
    for (auto it = match.read().begin(); !lost && it != match.read().end(); ++it)
        lost = source.read_lost_pixels(it->rect());
    if (lost) mask.carry_loss();
    return mask;
}

// The distance is the largest difference over the compared colour channels. The pixel's alpha
// scales the result, so transparent pixels are not selected.
TiledImage select_by_colour(const TiledImage& source, std::span<const float> target,
                            std::size_t count, float tolerance, const Rect& rect) {
    TiledImage mask = TiledImage::new_mask(source.pool());
    // Up to v, half the tolerance, a pixel is fully selected; from there the value falls to 0 at
    // u. Tolerance 51 gives u = 0.2 and v = 0.1, so a distance of 0.15 yields 0.5.
    const float u = std::min(std::max(tolerance, 0.0f), 200.0f) / 255.0f, v = u / 2.0f;
    // Compares no more channels than the image's colour, `count` and `target` all provide. If that
    // leaves none, the distance stays 0 and alpha alone decides.
    const std::size_t k =
        std::min({std::size_t(colour_channels(source.mode())), count, target.size()});
    const bool has_alpha = source.extra_channels() > 0;
    const unsigned alpha_at = colour_channels(source.mode());
    for (const TileKey key : TiledImage::tiles_in_rect(rect)) {
        const Rect tr = key.rect();
        FloatBuffer buf = source.read_rect(tr);
        // Starts at zero because the whole tile is stored, including pixels outside the rect that
        // the loop skips.
        std::vector<float> out(tile_pixels, 0.0f);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const std::int64_t ax = std::int64_t(tr.x0) + x, ay = std::int64_t(tr.y0) + y;
                if (ax < rect.x0 || ax >= rect.x1 || ay < rect.y0 || ay >= rect.y1) continue;
                const float* p = buf.pixel(std::size_t(x), std::size_t(y));
                float d = 0;
                for (std::size_t c = 0; c < k; ++c) d = std::max(d, std::abs(p[c] - target[c]));
                const float a = has_alpha ? p[alpha_at] : 1.0f;
                // A tolerance of 0 needs its own case: v would be 0 and the ramp would divide by
                // it.
                const float s = u <= 0 ? (d <= 1e-6f ? 1.0f : 0.0f)
                                       : std::clamp(1.0f - std::max(d - v, 0.0f) / v, 0.0f, 1.0f);
                out[std::size_t(y) * tile_size + std::size_t(x)] = a * s;
            }
        mask.put_tile(key.col, key.row, out);
    }
    // Here the whole rect is checked, as each of its pixels was read.
    if (source.read_lost_pixels(rect)) mask.carry_loss();
    return mask;
}

}  // namespace raster
