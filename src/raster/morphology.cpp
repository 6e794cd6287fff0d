/*
 * Reshapes, softens and strokes selections, and clears selected pixels. Expand, contract and
 * stroke share one path: the content bounds plus a margin are read into a float buffer, samples
 * are split at one half into set and unset, a two-pass transform gives distances, and a ramp one
 * pixel wide turns these into coverage. Feather blurs the same kind of buffer instead. Stroke and
 * clear change the image they are given; the others return a mask.
 */
#include "raster/morphology.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/fill_render.h"
#include "raster/kernels.h"
#include "raster/masked_tiles.h"

namespace raster {

namespace {

// Stands for an infinite squared distance yet stays finite: subtracting two infinities in the
// parabola intersection would give NaN, while 1e20 minus 1e20 gives 0.
constexpr float far_value = 1e20f;

Rect grow(const Rect& r, std::int32_t m) {
    if (r.empty()) return r;
    return {sat_add(r.x0, -m), sat_add(r.y0, -m), sat_add(r.x1, m), sat_add(r.y1, m)};
}

// Working bytes per region pixel: the region, the set flags and up to two distance maps.
constexpr std::uint64_t bytes_per_region_pixel = 4 + 1 + 4 + 4;

common::Result<FloatBuffer, RasterOpError> read_region(const TiledImage& sel, const Rect& region) {
    const std::uint64_t px = std::uint64_t(region.width()) * region.height();
    // Dividing the limit keeps the comparison free of overflow. At 13 bytes a pixel, a 64 MiB
    // limit allows 5162220 pixels, about 2272 by 2272.
    if (px > working_memory_limit(sel.pool().get()) / bytes_per_region_pixel)
        return common::err(RasterOpError::too_large);
    FloatBuffer buf = FloatBuffer::filled(region.width(), region.height(), 1, sel.default_value());
    read_tiles_into_buffer(buf, sel, region);
    return buf;
}

std::vector<float> distance_where(const FloatBuffer& buf, bool set_when_selected) {
    std::vector<std::uint8_t> set(buf.data.size());
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = (buf.data[i] >= 0.5f) == set_when_selected ? 1 : 0;
    return euclidean_distance_transform(set, buf.width, buf.height);
}

// The selection `buf` holds over `region`, made from `sel`: it keeps what `sel` lost.
TiledImage selection_from(const TiledImage& sel, const Rect& region, const FloatBuffer& buf) {
    TiledImage out = TiledImage::mask_from_buffer(sel.pool(), region.x0, region.y0, buf);
    out.carry_loss_from(sel);
    return out;
}

}  // namespace

// Finds for each q the least (q - p)^2 + f[p] over all p. `v` holds the positions of the parabolas
// in the envelope, `z` where each starts to be lowest. With f = {0, 1e20, 1e20} the result is {0,
// 1, 4}. `out` must not overlap `f`, which is still read while `out` is written.
void distance_transform_1d(std::span<const float> f, std::span<float> out, DistanceScratch& s) {
    const std::size_t n = f.size();
    if (n == 0) return;
    if (s.v.size() < n) s.v.resize(n);
    if (s.z.size() < n + 1) s.z.resize(n + 1);
    auto sq = [](std::int64_t q) { return float(q * q); };
    std::size_t k = 0;
    s.v[0] = 0;
    s.z[0] = -std::numeric_limits<float>::infinity();
    s.z[1] = std::numeric_limits<float>::infinity();
    for (std::size_t q = 1; q < n; ++q) {
        float sv;
        for (;;) {
            const std::int64_t vk = s.v[k];
            sv = ((f[q] + sq(std::int64_t(q))) - (f[std::size_t(vk)] + sq(vk))) /
                 float(2 * std::int64_t(q) - 2 * vk);
            // The new parabola gets below the last one no later than that one became lowest, so
            // the last leaves the envelope.
            if (sv <= s.z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        ++k;
        s.v[k] = std::int32_t(q);
        s.z[k] = sv;
        s.z[k + 1] = std::numeric_limits<float>::infinity();
    }
    // Both q and the boundaries rise, so k only moves forward; the infinite last boundary stops
    // it.
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (s.z[k + 1] < float(q)) ++k;
        const std::int64_t d = std::int64_t(q) - s.v[k];
        out[q] = float(d * d) + f[std::size_t(s.v[k])];
    }
}

// Columns go first, then rows take the squared column results as heights, so the squares add up.
// With only (0, 0) set, (0, 4) gets 16 from its column, then (3, 4) gets 9 + 16 = 25, whose root
// is 5.
std::vector<float> euclidean_distance_transform(std::span<const std::uint8_t> set,
                                                std::size_t width, std::size_t height) {
    std::vector<float> g(width * height);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = set[i] ? 0.0f : far_value;
    DistanceScratch s;
    const std::size_t m = std::max(width, height);
    s.f.resize(m);
    s.d.resize(m);
    s.v.resize(m);
    s.z.resize(m + 1);
    for (std::size_t x = 0; x < width; ++x) {
        for (std::size_t y = 0; y < height; ++y) s.f[y] = g[y * width + x];
        distance_transform_1d(std::span<const float>(s.f.data(), height),
                              std::span<float>(s.d.data(), height), s);
        for (std::size_t y = 0; y < height; ++y) g[y * width + x] = s.d[y];
    }
    for (std::size_t y = 0; y < height; ++y) {
        std::copy_n(g.data() + y * width, width, s.f.data());
        distance_transform_1d(std::span<const float>(s.f.data(), width),
                              std::span<float>(g.data() + y * width, width), s);
    }
    for (float& v : g) v = std::sqrt(v);
    return g;
}

// A pixel at distance d gets R + 1 - d, clamped to 0..1: with radius 3, full coverage up to 3,
// half at 3.5 and none from 4. Taking the larger value keeps soft edges already there.
common::Result<TiledImage, RasterOpError> expand_selection(const TiledImage& sel,
                                                           std::uint32_t radius,
                                                           const Rect& canvas) {
    if (radius == 0 || sel.tile_count() == 0) return sel;
    const std::int32_t r = std::int32_t(std::min<std::uint32_t>(radius, 0x7ffffff0u));
    const Rect region = grow(sel.content_bounds(), sat_add(r, 2)).intersect(canvas);
    if (region.empty()) return TiledImage::new_mask(sel.pool());
    FloatBuffer buf = LUMARA_TRY(read_region(sel, region));
    const std::vector<float> d = distance_where(buf, true);
    const float R = float(std::min<std::uint32_t>(radius, 10000));
    for (std::size_t i = 0; i < d.size(); ++i)
        buf.data[i] = std::max(buf.data[i], std::clamp(R + 1.0f - d[i], 0.0f, 1.0f));
    return selection_from(sel, region, buf);
}

// Coverage is capped at d - R, d being the distance to the nearest unselected pixel. With radius
// 1, distance 1 gives 0 and distance 2 gives 1.
common::Result<TiledImage, RasterOpError> contract_selection(const TiledImage& sel,
                                                             std::uint32_t radius,
                                                             const Rect& canvas) {
    if (radius == 0 || sel.tile_count() == 0) return sel;
    // The margin brings in unselected neighbours to measure from. Where the canvas cuts it off
    // there are none, so a selection does not shrink from a canvas side it touches.
    const Rect region = grow(sel.content_bounds(), 1).intersect(canvas);
    if (region.empty()) return TiledImage::new_mask(sel.pool());
    FloatBuffer buf = LUMARA_TRY(read_region(sel, region));
    const bool any_unselected =
        std::any_of(buf.data.begin(), buf.data.end(), [](float v) { return v < 0.5f; });
    if (any_unselected) {
        const std::vector<float> d = distance_where(buf, false);
        const float R = float(std::min<std::uint32_t>(radius, 10000));
        for (std::size_t i = 0; i < d.size(); ++i)
            buf.data[i] = std::min(buf.data[i], std::clamp(d[i] - R, 0.0f, 1.0f));
    }
    return selection_from(sel, region, buf);
}

// Sigma is half the radius and the margin three sigma plus one: radius 10 gives sigma 5 and margin
// 16. The negated test also catches NaN.
common::Result<TiledImage, RasterOpError> feather_selection(const TiledImage& sel, float radius,
                                                            const Rect& canvas) {
    if (!(radius > 0) || sel.tile_count() == 0) return sel;
    const float sigma = std::min(radius, 1000.0f) / 2.0f;
    const Rect region =
        grow(sel.content_bounds(), std::int32_t(std::ceil(3.0f * sigma)) + 1).intersect(canvas);
    if (region.empty()) return TiledImage::new_mask(sel.pool());
    FloatBuffer buf = LUMARA_TRY(read_region(sel, region));
    gaussian_blur_buffer(buf, sigma);
    return selection_from(sel, region, buf);
}

// A refusal comes before any painting, so `target` is then unchanged.
common::Status<RasterOpError> stroke_selection(TiledImage& target, const TiledImage& sel,
                                               float width, StrokePosition position,
                                               std::span<const float> colour) {
    if (!(width > 0) || sel.tile_count() == 0) return common::ok();
    const float w = std::min(width, 1000.0f);
    const Rect region = grow(sel.content_bounds(), std::int32_t(std::ceil(w)) + 2);
    if (region.empty()) return common::ok();
    FloatBuffer buf = LUMARA_TRY(read_region(sel, region));
    const std::vector<float> d_in = distance_where(buf, true);
    const std::vector<float> d_out = distance_where(buf, false);
    float lo = 0, hi = w;
    if (position == StrokePosition::inside)
        lo = -w, hi = 0;
    else if (position == StrokePosition::centre)
        lo = -w / 2, hi = w / 2;
    std::vector<float> cov(buf.data.size());
    for (std::size_t i = 0; i < cov.size(); ++i) {
        // Signed distance from the edge, negative inside. Neighbours across the edge are both at
        // distance 1, so the half puts them at -0.5 and 0.5. An outside stroke of width 2 then
        // covers 0.5 and 1.5 fully and leaves -0.5 and 2.5 bare.
        const float s = buf.data[i] >= 0.5f ? 0.5f - d_out[i] : d_in[i] - 0.5f;
        cov[i] =
            std::min(std::clamp(hi - s + 0.5f, 0.0f, 1.0f), std::clamp(s - lo + 0.5f, 0.0f, 1.0f));
    }
    fill_rect_with_colour(target, &cov, region, colour);
    target.carry_loss_from(sel);
    return common::ok();
}

void clear_masked_pixels(TiledImage& image, const TiledImage& mask) {
    Rect stored;
    bool any = false;
    for (const auto& [key, tile] : image.tiles()) {
        const Rect t = key.rect();
        // The first tile replaces the zero rect, which would otherwise stretch the box to the
        // origin.
        stored = any ? Rect{std::min(stored.x0, t.x0), std::min(stored.y0, t.y0),
                            std::max(stored.x1, t.x1), std::max(stored.y1, t.y1)}
                     : t;
        any = true;
    }
    if (!any) return;
    const Rect region = mask.content_bounds().intersect(stored);
    if (region.empty()) return;
    const unsigned spp = image.samples_per_pixel(), cc = colour_channels(image.mode());
    const bool alpha = image.extra_channels() > 0;
    const float def = image.default_value();
    rewrite_tiles_by_mask(image, mask, region, image, [&](float* v, float mv) {
        // Alpha is the last sample. Without it, a sample of 0.2 with default 1 and mask 0.5
        // becomes 0.6.
        if (alpha)
            v[spp - 1] *= 1.0f - mv;
        else
            for (unsigned c = 0; c < cc; ++c) v[c] += (def - v[c]) * mv;
    });
    image.carry_loss_from(mask);
}

}  // namespace raster
