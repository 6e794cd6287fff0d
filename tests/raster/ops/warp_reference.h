/*
 * Builds the warped copy of a tiled image one destination tile at a time. The content bounds are
 * carried through the matrix to choose the tiles, and a parallel task fills a float buffer for
 * each one. Within a task, each pixel goes back through the inverse matrix, and the sample lambda
 * turns each source position into one value per channel. The mean of those values is the pixel. A
 * finished buffer is clamped, divided by alpha where there is an extra channel, and put into the
 * output only after the parallel loop has ended.
 */
#pragma once
// The warp that the row-wise one replaced, kept as the reference the warp tests and the warp
// benchmark compare against: every destination pixel maps its centre and neighbours through the
// inverse matrix, takes ceil(spread) x ceil(spread) sub-samples (1 to 4 a side), and each
// sub-sample reads its taps through a tile sampler (straight from the tile when all 16 lie in
// one) with its weights worked anew; the tiles are quantised on the calling thread.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/pool.h"
#include "raster/tile_sampler.h"
#include "raster/transform.h"
#include "raster/transform_internal.h"

namespace raster::reference {

namespace detail {

// Weight of one of four neighbouring taps for a fraction t in 0 to 1; tap 2 falls to the default
// case. The four weights sum to 1, so flat areas keep their value: t = 0.5 gives -0.0625, 0.5625,
// 0.5625 and -0.0625. The negative outer weights are why the result can overshoot its inputs.
inline float keys_weight(int tap, float t) {
    switch (tap) {
        case -1:
            return -0.5f * t * t * t + t * t - 0.5f * t;
        case 0:
            return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
        case 1:
            return -1.5f * t * t * t + 2.0f * t * t + 0.5f * t;
        default:
            return 0.5f * t * t * t - 0.5f * t * t;
    }
}

}  // namespace detail

// The previous warp_image, for destinations within max_warp_pixels (its matrix arithmetic is
// the warps' own, which did not change).
inline TiledImage warp_image(const TiledImage& src, const Matrix3& m, ResampleFilter filter) {
    using warp_detail::map_point;
    // Has the source's format but no content yet, so it doubles as the answer for a matrix without
    // an inverse and for empty bounds.
    TiledImage out(src.pool(), src.mode(), src.depth(), src.extra_channels(), src.default_value());
    const std::optional<Matrix3> inverse = warp_detail::invert(m);
    if (!inverse) return out;
    const Matrix3& inv = *inverse;
    const Rect sb = src.content_bounds();
    if (sb.empty()) return out;
    const Rect db = warp_detail::warp_bounds(m, sb).value();
    if (db.empty()) return out;
    const unsigned n = src.samples_per_pixel();
    const bool has_extra = src.extra_channels() > 0;
    const bool one_alpha = src.extra_channels() == 1;
    const bool flt = src.depth() == SampleDepth::f16 || src.depth() == SampleDepth::f32;
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(db);
    // One slot per key, sized before the loop, so that tasks write to separate elements and need
    // no lock.
    std::vector<std::vector<float>> made(keys.size());
    common::parallel_for(keys.size(), [&](std::size_t k) {
        const TileKey key = keys[k];
        TileSampler sampler(src, 32, has_extra);
        std::vector<float> buf(tile_pixels * n, 0.0f);
        std::vector<float> acc(n), tap(n), val(n), top(n), bottom(n);
        const Rect tr = key.rect();
        auto sample = [&](double sx, double sy, float* o) {
            if (filter == ResampleFilter::nearest) {
                sampler.fetch(sat_i32(std::int64_t(std::floor(sx))),
                              sat_i32(std::int64_t(std::floor(sy))), std::span<float>(o, n));
                return;
            }
            // Pixel centres lie at half coordinates, so the shift makes a centre a whole number:
            // sx = 2.5 gives u = 2 with fraction 0, which reads pixel 2 alone.
            const double u = sx - 0.5, v = sy - 0.5;
            const double fu = std::floor(u), fv = std::floor(v);
            const std::int64_t iu = std::int64_t(fu), iv = std::int64_t(fv);
            // Both filters take the same 4 x 4 cubic path here; lanczos3 has no kernel of its own.
            if (filter == ResampleFilter::bicubic || filter == ResampleFilter::lanczos3) {
                const float tx = float(u - fu), ty = float(v - fv);
                std::fill(o, o + n, 0.0f);
                // The 4 x 4 taps in one stored tile are read straight from it: the same
                // samples in the same order as one fetch each.
                const float* block = nullptr;
                // The range test comes first so that the tile indices fit 32 bits. In a row of
                // 256, iu = 253 reads columns 252 to 255 and stays in one tile, while iu = 254
                // reaches column 256 and goes through fetch.
                if (iu > -(std::int64_t(1) << 30) && iu < (std::int64_t(1) << 30) &&
                    iv > -(std::int64_t(1) << 30) && iv < (std::int64_t(1) << 30) &&
                    ((iu - 1) >> tile_shift) == ((iu + 2) >> tile_shift) &&
                    ((iv - 1) >> tile_shift) == ((iv + 2) >> tile_shift))
                    block = sampler.tile_samples({std::int32_t((iu - 1) >> tile_shift),
                                                  std::int32_t((iv - 1) >> tile_shift)});
                for (int j = -1; j <= 2; ++j)
                    for (int i = -1; i <= 2; ++i) {
                        const float wgt = detail::keys_weight(i, tx) * detail::keys_weight(j, ty);
                        const float* t = tap.data();
                        if (block)
                            t = block + (std::size_t((iv + j) & 255) * tile_size +
                                         std::size_t((iu + i) & 255)) *
                                            n;
                        else
                            sampler.fetch(sat_i32(iu + i), sat_i32(iv + j), tap);
                        for (unsigned c = 0; c < n; ++c) o[c] += wgt * t[c];
                    }
                // Negative weights can push a sample out of range. Alpha is clamped first because
                // it is the ceiling for colour at integer depths: with alpha 0.4, a colour of 0.45
                // becomes 0.4. Float depths keep the 0.45, as only negative and infinite values
                // are cut there.
                if (one_alpha && n > 1) {
                    float& a = o[n - 1];
                    a = std::clamp(a, 0.0f, 1.0f);
                    const float hi = flt ? std::numeric_limits<float>::max() : a;
                    for (unsigned c = 0; c + 1 < n; ++c) o[c] = std::clamp(o[c], 0.0f, hi);
                }
                return;
            }
            const float fx = float(u - fu), fy = float(v - fv);
            sampler.fetch(sat_i32(iu), sat_i32(iv), val);
            sampler.fetch(sat_i32(iu + 1), sat_i32(iv), tap);
            // The upper row must be blended before the next two fetches, which reuse val and tap
            // for the lower row.
            for (unsigned c = 0; c < n; ++c) top[c] = val[c] + (tap[c] - val[c]) * fx;
            sampler.fetch(sat_i32(iu), sat_i32(iv + 1), val);
            sampler.fetch(sat_i32(iu + 1), sat_i32(iv + 1), tap);
            for (unsigned c = 0; c < n; ++c) bottom[c] = val[c] + (tap[c] - val[c]) * fx;
            for (unsigned c = 0; c < n; ++c) o[c] = top[c] + (bottom[c] - top[c]) * fy;
        };
        std::vector<float> sub(n);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const double px = double(tr.x0) + x, py = double(tr.y0) + y;
                bool ok = false;
                const PointF c0 = map_point(inv, px + 0.5, py + 0.5, ok);
                // A pixel whose centre has no source position keeps the zeros its buffer was
                // filled with.
                if (!ok) continue;
                int f = 1;
                if (filter != ResampleFilter::nearest) {
                    bool ok1 = false, ok2 = false;
                    const PointF c1 = map_point(inv, px + 1.5, py + 0.5, ok1);
                    const PointF c2 = map_point(inv, px + 0.5, py + 1.5, ok2);
                    if (ok1 && ok2) {
                        const double dist = std::max(std::hypot(c1.x - c0.x, c1.y - c0.y),
                                                     std::hypot(c2.x - c0.x, c2.y - c0.y));
                        // The longer of the two source steps sets the sub-samples a side: a step
                        // of 2.5 gives 3, so 9 in all, and a step of 0.5 gives 1. Clamping before
                        // the cast keeps a huge distance from overflowing the int.
                        f = int(std::clamp(std::ceil(dist), 1.0, 4.0));
                    }
                }
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i) {
                        bool oks = false;
                        const PointF s =
                            map_point(inv, px + (i + 0.5) / f, py + (j + 0.5) / f, oks);
                        // A sub-sample that cannot be mapped adds nothing, yet the divisor stays f
                        // * f, so it counts as zero in the mean.
                        if (!oks) continue;
                        sample(s.x, s.y, sub.data());
                        for (unsigned c = 0; c < n; ++c) acc[c] += sub[c];
                    }
                float* o = buf.data() + (std::size_t(y) * tile_size + std::size_t(x)) * n;
                const float inv_f2 = 1.0f / float(f * f);
                for (unsigned c = 0; c < n; ++c) o[c] = acc[c] * inv_f2;
            }
        clamp_resampled_samples(buf, n, has_extra, flt);
        if (n > 1 && has_extra) divide_resampled_alpha(buf, n, src.depth());
        made[k] = std::move(buf);
    });
    for (std::size_t k = 0; k < keys.size(); ++k) out.put_tile(keys[k].col, keys[k].row, made[k]);
    return out;
}

}  // namespace raster::reference
