#pragma once
// The compositor's road before a tile was quantised band by band over a backdrop it never
// zeroed: each band composited over a zeroed buffer, cleared outside the canvas,
// un-premultiplied and copied into the tile's floats, the tile then stored by make_tile. Tests
// hold today's tiles and rects to its bits, and the composite benchmark runs it beside today's
// road, so it keeps that road's buffers and four-lane steps.
#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pool.h"
#include "raster/composite.h"

namespace composite_reference {

using namespace raster;

// composite_rect_into as it was: the layers laid over a zeroed buffer, then zeros outside the
// canvas.
inline void zeroed_rect_into(const Document& doc, const Rect& rect, FloatBuffer& b) {
    const unsigned cc = colour_channels(doc.mode);
    b.width = rect.width();
    b.height = rect.height();
    b.channels = cc + 1;
    b.data.assign(b.width * b.height * b.channels, 0.0f);
    if (rect.empty()) return;
    composite_layers(b, doc, doc.layers, transparent_backdrop(doc), rect);
    const Rect in = rect.intersect({0, 0, sat_i32(doc.width), sat_i32(doc.height)});
    const std::size_t ch = cc + 1, w = rect.width();
    for (std::size_t y = 0; y < rect.height(); ++y) {
        const std::int64_t py = std::int64_t(rect.y0) + std::int64_t(y);
        float* row = b.pixel(0, y);
        if (in.empty() || py < in.y0 || py >= in.y1) {
            std::fill_n(row, w * ch, 0.0f);
            continue;
        }
        std::fill_n(row, std::size_t(std::int64_t(in.x0) - rect.x0) * ch, 0.0f);
        std::fill(row + std::size_t(std::int64_t(in.x1) - rect.x0) * ch, row + w * ch, 0.0f);
    }
}

inline FloatBuffer zeroed_rect(const Document& doc, const Rect& rect) {
    FloatBuffer b;
    zeroed_rect_into(doc, rect, b);
    return b;
}

// unpremultiply, four lanes a pixel for rgb and lab as the compositor ran it.
inline void unpremultiply_four_lanes(FloatBuffer& b, unsigned cc) {
#if defined(__SSE2__)
    if (b.channels == 4 && cc == 3) {
        const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const __m128 zero = _mm_setzero_ps();
        float* p = b.data.data();
        for (std::size_t i = 0; i + 4 <= b.data.size(); i += 4, p += 4) {
            const __m128 v = _mm_loadu_ps(p);
            const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128 c = _mm_and_ps(_mm_div_ps(v, a), _mm_cmpgt_ps(a, zero));
            _mm_storeu_ps(p, _mm_or_ps(_mm_andnot_ps(lane3, c), _mm_and_ps(lane3, v)));
        }
        return;
    }
#endif
    unpremultiply(b, cc);
}

// composite_all as it was, each tile made on the workers: in 32-row bands into the tile's
// floats when no layer reads around its pixels, else whole.
inline TiledImage whole_tiles(const Document& doc) {
    const unsigned cc = colour_channels(doc.mode);
    TiledImage out(doc.pool, doc.mode, doc.depth, 1, 0.0f);
    const std::vector<TileKey> keys =
        TiledImage::tiles_in_rect({0, 0, sat_i32(doc.width), sat_i32(doc.height)});
    const bool in_bands = adjustment_render_margin(doc.layers) == 0;
    std::vector<TileRef> made(keys.size());
    common::parallel_for(keys.size(), [&](std::size_t i) {
        const Rect tr = keys[i].rect();
        thread_local FloatBuffer band, tile;
        if (!in_bands) {
            zeroed_rect_into(doc, tr, tile);
            unpremultiply_four_lanes(tile, cc);
            made[i] = out.make_tile(tile.data);
            return;
        }
        constexpr std::int32_t rows = 32;
        const std::size_t row = std::size_t(tile_size) * (cc + 1);
        tile.data.resize(std::size_t(tile_size) * row);
        for (std::int32_t y = 0; y < tile_size; y += rows) {
            zeroed_rect_into(doc, {tr.x0, tr.y0 + y, tr.x1, tr.y0 + y + rows}, band);
            unpremultiply_four_lanes(band, cc);
            std::copy(band.data.begin(), band.data.end(),
                      tile.data.begin() + std::ptrdiff_t(std::size_t(y) * row));
        }
        made[i] = out.make_tile(tile.data);
    });
    for (std::size_t i = 0; i < keys.size(); ++i) out.set_tile(keys[i], std::move(made[i]));
    return out;
}

}  // namespace composite_reference
