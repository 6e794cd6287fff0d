#include "corvel_app/ops_live/text_coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pool.h"
#include "raster/fill_render.h"
#include "raster/sample_buffer.h"
#include "raster/tile_buffer_store.h"

namespace corvel_app::ops {

using raster::Rect;
using raster::TiledImage;

namespace {

// Adds the pieces, in their order, into `plane` over `area` (within `rect`): each sample is
// the running sum of the pieces under it, held at 1.
void add_pieces(std::vector<float>& plane, const Rect& area, std::span<const CoveragePiece> all,
                std::span<const std::uint32_t> which) {
    const std::size_t aw = area.width();
    for (std::uint32_t i : which) {
        const raster::FloatBuffer& part = *all[i].coverage;
        const std::int64_t x0 = all[i].x0, y0 = all[i].y0;
        const std::int64_t ax0 = std::max<std::int64_t>(x0, area.x0),
                           ay0 = std::max<std::int64_t>(y0, area.y0);
        const std::int64_t ax1 = std::min<std::int64_t>(x0 + std::int64_t(part.width), area.x1),
                           ay1 = std::min<std::int64_t>(y0 + std::int64_t(part.height), area.y1);
        for (std::int64_t y = ay0; y < ay1; ++y) {
            const float* src = part.pixel(std::size_t(ax0 - x0), std::size_t(y - y0));
            float* dst = plane.data() + std::size_t(y - area.y0) * aw + std::size_t(ax0 - area.x0);
            // Coverage is never negative, and adding a zero leaves a sum in [0, 1] as it is:
            // no test per sample, so the loop runs in vector registers.
            for (std::int64_t x = 0; x < ax1 - ax0; ++x) dst[x] = std::min(dst[x] + src[x], 1.0f);
        }
    }
}

// The 8-bit sample a colour channel gets over coverage o >= 2^-100 on a transparent pixel,
// (c o) / o rounded, when it is the same for every such o: that quotient lies within two
// steps of c's precision, so it is when c three steps either way rounds alike.
std::optional<std::uint8_t> steady_u8(float c) {
    if (!std::isfinite(c)) return std::nullopt;
    float lo = c, hi = c;
    for (int i = 0; i < 3; ++i)
        lo = std::nextafter(lo, -INFINITY), hi = std::nextafter(hi, INFINITY);
    const std::uint8_t v = raster::float_to_u8(c);
    if (raster::float_to_u8(lo) != v || raster::float_to_u8(hi) != v) return std::nullopt;
    return v;
}

// One row of a transparent 8-bit tile with three colour samples and an alpha, written from its
// summed coverage: a pixel under coverage o >= 2^-100 gets the steady colour bytes `rgb` (in its
// low three bytes) and the alpha float_to_u8(o), a pixel under none gets zeros.
// Returns false when a coverage in (0, 2^-100) needs the sample-by-sample quotient (the row
// may then be half written). `most` rises to the row's largest coverage.
bool write_steady_rgba_row(const float* o, std::size_t width, std::uint32_t rgb, std::uint8_t* out,
                           float& most) {
    std::size_t x = 0;
    float top = most;
#if defined(__SSE2__)
    // The same arithmetic as float_to_u8, four pixels at a time: max against zero sends a
    // not-a-number to zero as its test does, and the truncation is its int().
    const __m128 tiny = _mm_set1_ps(0x1p-100f), zero = _mm_setzero_ps();
    const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128i colour = _mm_set1_epi32(int(rgb));
    __m128 top4 = _mm_set1_ps(top), odd = zero;
    for (; x + 4 <= width; x += 4) {
        const __m128 v = _mm_loadu_ps(o + x);
        top4 = _mm_max_ps(v, top4);  // a not-a-number coverage leaves it as it is
        const __m128 steady = _mm_cmpge_ps(v, tiny);
        odd = _mm_or_ps(odd, _mm_andnot_ps(steady, _mm_cmpgt_ps(v, zero)));
        __m128 t = _mm_add_ps(_mm_mul_ps(v, k255), half);
        t = _mm_min_ps(_mm_max_ps(t, zero), k255);
        const __m128i a = _mm_slli_epi32(_mm_cvttps_epi32(t), 24);
        const __m128i px = _mm_and_si128(_mm_or_si128(a, colour), _mm_castps_si128(steady));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), px);
    }
    if (_mm_movemask_ps(odd)) return false;
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, top4);
    for (float l : lanes) top = std::max(top, l);
#endif
    for (; x < width; ++x) {
        const float v = o[x];
        top = std::max(top, v);
        std::uint8_t* px = out + 4 * x;
        if (!(v > 0)) {
            std::memset(px, 0, 4);  // the buffer may hold an earlier tile's samples
            continue;
        }
        if (!(v >= 0x1p-100f)) return false;
        px[0] = std::uint8_t(rgb), px[1] = std::uint8_t(rgb >> 8), px[2] = std::uint8_t(rgb >> 16);
        px[3] = raster::float_to_u8(v);
    }
    most = top;
    return true;
}

// The grid of tiles over a rect and, for each, the pieces reaching it in piece order; `used`
// lists the tiles some piece reaches.
struct PiecesByTile {
    std::int32_t c0 = 0, r0 = 0;
    std::size_t cols = 0;
    std::vector<std::vector<std::uint32_t>> reach;
    std::vector<std::size_t> used;
};

PiecesByTile pieces_by_tile(const Rect& rect, std::span<const CoveragePiece> pieces) {
    const auto tile_of = [](std::int32_t v) { return std::int32_t(std::floor(v / 256.0)); };
    PiecesByTile g;
    g.c0 = tile_of(rect.x0), g.r0 = tile_of(rect.y0);
    const std::int32_t c1 = tile_of(rect.x1 - 1) + 1, r1 = tile_of(rect.y1 - 1) + 1;
    g.cols = std::size_t(c1 - g.c0);
    const std::size_t rows = std::size_t(r1 - g.r0);
    g.reach.resize(g.cols * rows);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const CoveragePiece& p = pieces[i];
        const std::int64_t px1 = p.x0 + std::int64_t(p.coverage->width),
                           py1 = p.y0 + std::int64_t(p.coverage->height);
        const std::int64_t x0 = std::max<std::int64_t>(p.x0, rect.x0),
                           y0 = std::max<std::int64_t>(p.y0, rect.y0);
        const std::int64_t x1 = std::min<std::int64_t>(px1, rect.x1),
                           y1 = std::min<std::int64_t>(py1, rect.y1);
        if (!(x0 < x1 && y0 < y1)) continue;
        for (std::int32_t tr = tile_of(std::int32_t(y0)); tr <= tile_of(std::int32_t(y1 - 1)); ++tr)
            for (std::int32_t tc = tile_of(std::int32_t(x0)); tc <= tile_of(std::int32_t(x1 - 1));
                 ++tc)
                g.reach[std::size_t(tr - g.r0) * g.cols + std::size_t(tc - g.c0)].push_back(
                    std::uint32_t(i));
    }
    for (std::size_t t = 0; t < g.reach.size(); ++t)
        if (!g.reach[t].empty()) g.used.push_back(t);
    return g;
}

// The part of `whole` (a tile's share of the rect) that the pieces `reaching` it cover.
Rect reached_part(const Rect& whole, std::span<const CoveragePiece> pieces,
                  const std::vector<std::uint32_t>& reaching) {
    std::int64_t x0 = whole.x1, y0 = whole.y1, x1 = whole.x0, y1 = whole.y0;
    for (std::uint32_t i : reaching) {
        const CoveragePiece& p = pieces[i];
        x0 = std::min(x0, p.x0), y0 = std::min(y0, p.y0);
        x1 = std::max(x1, p.x0 + std::int64_t(p.coverage->width));
        y1 = std::max(y1, p.y0 + std::int64_t(p.coverage->height));
    }
    const auto in = [](std::int64_t v, std::int32_t lo, std::int32_t hi) {
        return std::int32_t(std::clamp<std::int64_t>(v, lo, hi));
    };
    return Rect{in(x0, whole.x0, whole.x1), in(y0, whole.y0, whole.y1), in(x1, whole.x0, whole.x1),
                in(y1, whole.y0, whole.y1)};
}

raster::TileBufferStore& text_tile_buffers() {
    static const auto store = raster::TileBufferStore::create(text_tile_buffer_limit);
    return *store;
}

}  // namespace

std::uint64_t text_tile_buffer_bytes() {
    return text_tile_buffers().bytes();
}

void clear_text_tile_buffers() {
    text_tile_buffers().clear();
}

// The colour laid over a layer image through the summed coverage of `pieces` (as
// fill_rect_with_colour blends it), tile by tile side by side: each tile adds up the pieces
// that reach it in their order, so the sums and the pixels do not depend on the number of
// threads, and a transparent 8-bit tile is written as bytes without a float copy of it.
void fill_covered_tiles(TiledImage& image, const Rect& rect, std::span<const float> colour,
                        std::span<const CoveragePiece> pieces) {
    const unsigned n = raster::colour_channels(image.mode());
    const unsigned spp = image.samples_per_pixel();
    const bool alpha = image.extra_channels() > 0;
    float col[4] = {0, 0, 0, 0};
    for (unsigned c = 0; c < n && c < 4; ++c) col[c] = c < colour.size() ? colour[c] : 0.0f;
    std::optional<std::uint8_t> steady[4];
    std::uint8_t steady_bytes[4] = {0, 0, 0, 0};
    bool all_steady = n <= 4;
    for (unsigned c = 0; c < n && c < 4; ++c) {
        steady[c] = steady_u8(col[c]);
        all_steady = all_steady && steady[c];
        steady_bytes[c] = steady[c].value_or(0);
    }

    // Three colour samples and an alpha with steady bytes: the common case, written four
    // pixels at a time.
    const bool steady_rgba = all_steady && n == 3 && spp == 4 && alpha;
    const std::uint32_t steady_word = std::uint32_t(steady_bytes[0]) |
                                      std::uint32_t(steady_bytes[1]) << 8 |
                                      std::uint32_t(steady_bytes[2]) << 16;

    const PiecesByTile grid = pieces_by_tile(rect, pieces);
    const std::int32_t c0 = grid.c0, r0 = grid.r0;
    const std::size_t cols = grid.cols;
    const std::vector<std::vector<std::uint32_t>>& reach = grid.reach;
    const std::vector<std::size_t>& used = grid.used;

    std::vector<raster::TileRef> made(used.size());
    std::vector<char> keep(used.size(), 0);
    common::parallel_for(used.size(), [&](std::size_t k) {
        const raster::TileKey key{c0 + std::int32_t(used[k] % cols),
                                  r0 + std::int32_t(used[k] / cols)};
        const Rect tr = key.rect();
        // Summed over the pixels the tile's pieces reach, not the whole tile: the rest stays
        // as it is either way.
        const Rect part = reached_part(tr.intersect(rect), pieces, reach[used[k]]);
        if (part.empty()) return;
        const std::size_t pw = part.width();
        thread_local std::vector<float> plane;
        plane.assign(pw * part.height(), 0.0f);
        add_pieces(plane, part, pieces, reach[used[k]]);
        const bool fresh_u8 = image.depth() == raster::SampleDepth::u8 && alpha &&
                              image.default_value() == 0 && !image.tile(key);
        if (fresh_u8 && steady_rgba) {
            // The bytes and the largest coverage in one pass over the plane, into a buffer an
            // earlier text tile gave back when there is one: every byte is written.
            raster::TileBufferStore& store = text_tile_buffers();
            bool reused = false;
            raster::SampleBuffer sb =
                store.take(raster::SampleDepth::u8, image.tile_sample_count(), reused);
            std::uint8_t* bytes = sb.u8().data();
            constexpr std::size_t row_bytes = std::size_t(raster::tile_size) * 4;
            const std::size_t left = std::size_t(part.x0 - tr.x0) * 4, width = pw * 4;
            if (reused) {
                std::memset(bytes, 0, std::size_t(part.y0 - tr.y0) * row_bytes);
                const std::size_t end = std::size_t(part.y1 - tr.y0) * row_bytes;
                std::memset(bytes + end, 0, sb.byte_size() - end);
            }
            float most = 0;
            bool steady_rows = true;
            for (std::int32_t y = part.y0; y < part.y1 && steady_rows; ++y) {
                std::uint8_t* row = bytes + std::size_t(y - tr.y0) * row_bytes;
                if (reused) {
                    std::memset(row, 0, left);
                    std::memset(row + left + width, 0, row_bytes - left - width);
                }
                steady_rows = write_steady_rgba_row(plane.data() + std::size_t(y - part.y0) * pw,
                                                    pw, steady_word, row + left, most);
            }
            if (steady_rows && most > raster::default_tolerance) {
                keep[k] = 1;
                made[k] = store.make_tile(image.pool(), std::move(sb));
                return;
            }
            store.put_back(std::move(sb));
            if (steady_rows) {
                // Over a transparent pixel the blend gives S = o and colour (c o) / o: at most
                // the tolerance, the tile is the default, as make_tile would find.
                keep[k] = most > 0;
                return;
            }
        }
        float most = 0;
        for (float o : plane) most = std::max(most, o);
        if (!(most > 0)) return;
        keep[k] = 1;
        if (fresh_u8) {
            // Over a transparent pixel the blend below gives S = o and colour (c o) / o.
            if (!(most > raster::default_tolerance)) return;  // as make_tile: the default
            raster::SampleBuffer sb(raster::SampleDepth::u8, image.tile_sample_count());
            std::uint8_t* bytes = sb.u8().data();
            for (std::int32_t y = part.y0; y < part.y1; ++y) {
                const float* row = plane.data() + std::size_t(y - part.y0) * pw;
                std::uint8_t* p = bytes + (std::size_t(y - tr.y0) * raster::tile_size +
                                           std::size_t(part.x0 - tr.x0)) *
                                              spp;
                for (std::size_t x = 0; x < pw; ++x, p += spp) {
                    const float o = row[x];
                    if (!(o > 0)) continue;
                    if (all_steady && o >= 0x1p-100f) {
                        std::memcpy(p, steady_bytes, n);
                    } else {
                        for (unsigned c = 0; c < n; ++c)
                            p[c] = steady[c] && o >= 0x1p-100f
                                       ? *steady[c]
                                       : raster::float_to_u8(col[c] * o / o);
                    }
                    p[n] = raster::float_to_u8(o);
                }
            }
            made[k] = raster::Tile::make(image.pool(), std::move(sb));
            return;
        }
        raster::FloatBuffer tile = image.read_rect(tr);
        for (std::int32_t y = part.y0; y < part.y1; ++y)
            for (std::int32_t x = part.x0; x < part.x1; ++x) {
                const float o = plane[std::size_t(y - part.y0) * pw + std::size_t(x - part.x0)];
                if (!(o > 0)) continue;
                raster::paint_colour_over(
                    tile.pixel(std::size_t(x - tr.x0), std::size_t(y - tr.y0)), col, n, alpha, o);
            }
        made[k] = image.make_tile(tile.data);
    });
    for (std::size_t k = 0; k < used.size(); ++k)
        if (keep[k])
            image.set_tile({c0 + std::int32_t(used[k] % cols), r0 + std::int32_t(used[k] / cols)},
                           std::move(made[k]));
}

}  // namespace corvel_app::ops
