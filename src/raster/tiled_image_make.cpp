// Making a tiled image's tiles from float rows or 8-bit samples, and the checks that tell a tile
// equal to the default (not worth storing) or opaque throughout (kept as its colour alone).
#include "raster/tiled_image.h"

#include "raster/tiled_image_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace raster {

namespace {

// Whether every alpha of `width` RGBA pixels is at most the tolerance, four pixels a step
// without a branch per pixel (a transparent tile is read to its end); NaN fails the test, as
// the scalar rule's does.
bool alphas_clear_rgba(const float* p, std::size_t width) {
    const __m128 tol = _mm_set1_ps(default_tolerance);
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const float* q = p + x * 4;
        const __m128 a =
            _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(q), tol), _mm_cmple_ps(_mm_loadu_ps(q + 4), tol));
        const __m128 b = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(q + 8), tol),
                                    _mm_cmple_ps(_mm_loadu_ps(q + 12), tol));
        if ((_mm_movemask_ps(_mm_and_ps(a, b)) & 8) == 0) return false;
    }
    for (; x < width; ++x)
        if (!(p[x * 4 + 3] <= default_tolerance)) return false;
    return true;
}

// Whether each of `n` samples lies within the tolerance of `d`, four a step; NaN lies near
// nothing.
bool samples_near(const float* p, std::size_t n, float d) {
    const __m128 dv = _mm_set1_ps(d), tol = _mm_set1_ps(default_tolerance);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        ok = _mm_and_ps(
            ok, _mm_cmple_ps(_mm_and_ps(_mm_sub_ps(_mm_loadu_ps(p + i), dv), magnitude), tol));
    bool all = _mm_movemask_ps(ok) == 0xf;
    for (; i < n; ++i) all &= std::fabs(p[i] - d) <= default_tolerance;
    return all;
}

}  // namespace

bool TiledImage::row_empty(const float* p) const {
    const unsigned spp = samples_per_pixel();
    if (default_ != 0.0f || extra_ == 0) {
        const std::size_t row_len = std::size_t(tile_size) * spp;
        return samples_near(p, row_len, quantise(depth_, default_));
    }
    if (spp == 4) return alphas_clear_rgba(p, std::size_t(tile_size));
    p += spp - 1;
    for (int x = 0; x < tile_size; ++x)
        if (!(p[std::size_t(x) * spp] <= default_tolerance)) return false;
    return true;
}

bool TiledImage::rows_empty(const float* base, std::size_t stride) const {
    for (int r = 0; r < tile_size; ++r)
        if (!row_empty(base + std::size_t(r) * stride)) return false;
    return true;
}

bool TiledImage::alpha_opaque(const float* base, std::size_t stride, std::size_t width,
                              std::size_t height) const {
    const unsigned spp = samples_per_pixel();
    if (extra_ != 1 || spp < 2) return false;
    for (std::size_t r = 0; r < height; ++r) {
        const float* a = base + r * stride + (spp - 1);
        for (std::size_t x = 0; x < width; ++x)
            // Decoders give exactly 1 for the maximum; anything else is judged as stored.
            if (a[x * spp] != 1.0f && quantise(depth_, a[x * spp]) != 1.0f) return false;
    }
    return true;
}

namespace {

// The colour samples of `height` rows of `width` pixels from `base` (alpha last), row after
// row, at `depth`.
SampleBuffer colour_samples(SampleDepth depth, const float* base, std::size_t stride,
                            std::size_t width, std::size_t height, unsigned spp) {
    const unsigned colour = spp - 1;
    SampleBuffer sb(depth, 0);
    sb.reserve(width * height * colour);
    std::vector<float> row(width * colour);
    for (std::size_t r = 0; r < height; ++r) {
        const float* s = base + r * stride;
        float* d = row.data();
        for (std::size_t x = 0; x < width; ++x, s += spp, d += colour)
            for (unsigned c = 0; c < colour; ++c) d[c] = s[c];
        sb.append_f32(row);
    }
    return sb;
}

// Where a tile keeping only `part` of the square `tr` stores its samples, its alpha left out
// with `colour_only`.
Tile::Part part_record(const Rect& tr, const Rect& part, unsigned spp, float fill,
                       bool colour_only) {
    Tile::Part p;
    if (colour_only) p.stored_spp = spp - 1;
    p.x = std::uint32_t(part.x0 - tr.x0);
    p.y = std::uint32_t(part.y0 - tr.y0);
    p.width = part.width();
    p.height = part.height();
    p.side = std::uint32_t(tile_size);
    p.spp = spp;
    p.fill = fill;
    return p;
}

}  // namespace

TileRef TiledImage::make_tile_rows(const float* base, std::size_t stride,
                                   bool colour_when_opaque) const {
    if (rows_empty(base, stride)) return nullptr;
    if (colour_when_opaque && alpha_opaque(base, stride, std::size_t(tile_size), tile_size)) {
        Tile::Part p;
        p.width = p.height = p.side = std::uint32_t(tile_size);
        p.spp = samples_per_pixel();
        p.stored_spp = p.spp - 1;
        p.fill = default_;
        return Tile::make_part(pool_,
                               colour_samples(depth_, base, stride, std::size_t(tile_size),
                                              std::size_t(tile_size), p.spp),
                               p);
    }
    const std::size_t row_len = std::size_t(tile_size) * samples_per_pixel();
    if (depth_ == SampleDepth::f32) {
        // Copied as they stand, without zeroing the megabyte first.
        SampleBuffer sb(SampleDepth::f32, 0);
        std::vector<float>& v = sb.f32();
        if (stride == row_len) {
            v.assign(base, base + tile_sample_count());
        } else {
            v.reserve(tile_sample_count());
            for (int r = 0; r < tile_size; ++r) {
                const float* row = base + std::size_t(r) * stride;
                v.insert(v.end(), row, row + row_len);
            }
        }
        return Tile::make(pool_, std::move(sb));
    }
    // Each row zeroes only its own samples, just before they are written, while they are in
    // the cache.
    SampleBuffer sb(depth_, 0);
    sb.reserve(tile_sample_count());
    for (int r = 0; r < tile_size; ++r)
        sb.append_f32(std::span<const float>(base + std::size_t(r) * stride, row_len));
    return Tile::make(pool_, std::move(sb));
}

TileRef TiledImage::make_part_tile(TileKey key, const Rect& part, const float* base,
                                   std::size_t stride, bool colour_when_opaque) const {
    const unsigned spp = samples_per_pixel();
    const std::size_t n = std::size_t(part.width()) * spp;
    const Rect tr = key.rect();
    // The default outside the part decides nothing: a part is empty when its rows are.
    std::vector<float> row(std::size_t(tile_size) * spp, default_);
    const std::size_t at = std::size_t(part.x0 - tr.x0) * spp;
    bool empty = true;
    for (std::uint32_t r = 0; r < part.height() && empty; ++r) {
        std::memcpy(row.data() + at, base + std::size_t(r) * stride, n * sizeof(float));
        empty = row_empty(row.data());
    }
    if (empty) return nullptr;
    const bool colour_only =
        colour_when_opaque && alpha_opaque(base, stride, part.width(), part.height());
    SampleBuffer sb;
    if (colour_only) {
        sb = colour_samples(depth_, base, stride, part.width(), part.height(), spp);
    } else {
        sb = SampleBuffer(depth_, 0);
        sb.reserve(n * part.height());
        for (std::uint32_t r = 0; r < part.height(); ++r)
            sb.append_f32(std::span<const float>(base + std::size_t(r) * stride, n));
    }
    const Tile::Part p = part_record(tr, part, spp, default_, colour_only);
    return Tile::make_part(pool_, std::move(sb), p);
}

TileRef TiledImage::make_tile_u8(TileKey key, const Rect& part, std::vector<std::uint8_t>&& samples,
                                 bool colour_when_opaque) const {
    const unsigned spp = samples_per_pixel();
    const Rect tr = key.rect();
    const std::size_t pixels = std::size_t(part.width()) * part.height();
    if (depth_ != SampleDepth::u8 || samples.size() != pixels * spp || part.empty() ||
        tr.width() != std::uint32_t(tile_size) || tr.height() != std::uint32_t(tile_size) ||
        !tr.contains(part))
        programming_error();
    // The float rules of row_empty and alpha_opaque, read at 8 bits: a sample stands for
    // v / 255, which quantises to itself.
    const bool by_alpha = default_ == 0.0f && extra_ != 0;
    bool empty = true;
    if (by_alpha) {
        for (std::size_t i = spp - 1; i < samples.size() && empty; i += spp)
            empty = samples[i] == 0;
    } else {
        const std::uint8_t d = float_to_u8(default_);
        for (std::size_t i = 0; i < samples.size() && empty; ++i) empty = samples[i] == d;
    }
    if (empty) return nullptr;
    bool colour_only = colour_when_opaque && extra_ == 1 && spp >= 2;
    for (std::size_t i = spp - 1; i < samples.size() && colour_only; i += spp)
        colour_only = samples[i] == 255;
    const bool whole = part == tr;
    if (whole && !colour_only) {
        SampleBuffer sb;
        sb.u8() = std::move(samples);
        return Tile::make(pool_, std::move(sb));
    }
    if (colour_only) {
        // The alpha dropped in place: each pixel's colour moves down over the alphas before it.
        const unsigned colour = spp - 1;
        for (std::size_t p = 0; p < pixels; ++p)
            std::memmove(samples.data() + p * colour, samples.data() + p * spp, colour);
        samples.resize(pixels * colour);
        samples.shrink_to_fit();
    }
    const Tile::Part p = part_record(tr, part, spp, default_, colour_only);
    SampleBuffer sb;
    sb.u8() = std::move(samples);
    return Tile::make_part(pool_, std::move(sb), p);
}

TileRef TiledImage::make_tile(std::span<const float> samples) const {
    if (samples.size() != tile_sample_count()) programming_error();
    return make_tile_rows(samples.data(), std::size_t(tile_size) * samples_per_pixel());
}

std::vector<std::pair<TileKey, TileRef>> TiledImage::make_tiles(std::int32_t x, std::int32_t y,
                                                                const FloatBuffer& buffer,
                                                                bool colour_when_opaque) const {
    const unsigned spp = samples_per_pixel();
    if (buffer.width == 0 || buffer.height == 0) return {};
    if (buffer.channels != spp || buffer.data.size() < buffer.width * buffer.height * spp)
        programming_error();
    const Rect covered{
        x, y,
        sat_i32(std::int64_t(x) + std::int64_t(std::min<std::size_t>(buffer.width, 1ULL << 33))),
        sat_i32(std::int64_t(y) + std::int64_t(std::min<std::size_t>(buffer.height, 1ULL << 33)))};
    const std::size_t stride = buffer.width * spp;
    const std::vector<TileKey> keys = tiles_in_rect(covered);
    std::vector<std::pair<TileKey, TileRef>> made(keys.size());
    // Tiles are built in parallel from the unchanged map.
    run_per_tile(keys.size(), [&](std::size_t i) {
        const TileKey key = keys[i];
        made[i].first = key;
        const Rect tr = key.rect();
        const bool whole =
            tr.width() == std::uint32_t(tile_size) && tr.height() == std::uint32_t(tile_size);
        if (whole && covered.contains(tr)) {
            made[i].second =
                make_tile_rows(buffer.pixel(std::size_t(tr.x0 - x), std::size_t(tr.y0 - y)), stride,
                               colour_when_opaque);
            return;
        }
        // The tile as it stands (the default where none is stored) with the buffer's part laid
        // in, built a row at a time: a float copy of the whole tile would cost a megabyte of
        // fresh memory per edge tile.
        const Rect part = tr.intersect(covered);
        const std::size_t n = std::size_t(part.width()) * spp;
        const std::size_t row_len = std::size_t(tile_size) * spp;
        const TileRef old = tile(key);
        if (!old && whole) {
            // Nothing stored here yet: the tile keeps only the buffer's part, the default
            // around it, so that a layer's edge tiles cost their real size.
            made[i].second = make_part_tile(key, part,
                                            buffer.pixel(std::size_t(std::int64_t(part.x0) - x),
                                                         std::size_t(std::int64_t(part.y0) - y)),
                                            stride, colour_when_opaque);
            return;
        }
        const std::shared_ptr<const SampleBuffer> old_samples = old ? old->load() : nullptr;
        std::vector<float> row(row_len);
        SampleBuffer sb(depth_, tile_sample_count());
        bool empty = true;
        // A tile cut short by the 32-bit limit keeps the default past the limit.
        const std::size_t kept = std::size_t(tr.width()) * spp;
        for (std::uint32_t r = 0; r < std::uint32_t(tile_size); ++r) {
            std::fill(row.begin(), row.end(), default_);
            if (old_samples && r < tr.height()) {
                const std::size_t got = old_samples->read_f32(
                    std::min(std::size_t(r) * row_len, old_samples->size()), row.data(), kept);
                if (got < kept)
                    std::fill(row.begin() + std::ptrdiff_t(got), row.begin() + std::ptrdiff_t(kept),
                              0.0f);
            }
            const std::int64_t yy = std::int64_t(tr.y0) + r;
            if (yy >= part.y0 && yy < part.y1)
                std::memcpy(row.data() + std::size_t(part.x0 - tr.x0) * spp,
                            buffer.pixel(std::size_t(std::int64_t(part.x0) - x),
                                         std::size_t(std::int64_t(yy) - y)),
                            n * sizeof(float));
            empty = empty && row_empty(row.data());
            sb.write_f32_at(std::size_t(r) * row_len, row);
        }
        // The old tile's lost zeros live on around the part: so does the loss, even where
        // they and the part are all transparent and the tile would otherwise be dropped.
        const bool carries_loss = old && old->lost();
        if (!empty || carries_loss) made[i].second = Tile::make(pool_, std::move(sb));
        if (carries_loss) made[i].second->carry_loss();
    });
    return made;
}

}  // namespace raster
