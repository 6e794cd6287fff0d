#include "raster/stroke_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "common/pool.h"
#include "raster/blend.h"
#include "raster/kernels.h"
#include "raster/stroke_view_copies.h"
#include "raster/tile_sampler.h"
#include "raster/view_render.h"

namespace raster {

namespace {

constexpr unsigned max_channels = 4;  // colour channels of any mode

const TiledImage* clone_source(const BrushMode& m, std::int32_t& dx, std::int32_t& dy) {
    if (const auto* c = std::get_if<BrushClone>(&m)) {
        dx = c->dx, dy = c->dy;
        return &c->source;
    }
    if (const auto* h = std::get_if<BrushHeal>(&m)) {
        dx = h->dx, dy = h->dy;
        return &h->source;
    }
    return nullptr;
}

// What the byte road needs to know of a stroke: the paint's straight colour, or erasing.
struct ByteDab {
    const float* paint = nullptr;  // cc colour channels; none when erasing
};

// Paint of coverage S (above 0) over the 8-bit RGBA pixel at q: four channels a lane each,
// every lane doing the float road's operations in its order (SSE rounds as scalar floats do);
// the alpha lane's colour result is replaced by the new alpha. True when the new alpha keeps
// the tile (the float road judges that from the float, before it is a byte).
inline bool paint_pixel(std::uint8_t* q, float S, __m128 paint_v) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 k255 = _mm_set1_ps(255.0f), inv255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 alpha_lane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    std::int32_t word;
    std::memcpy(&word, q, 4);
    const __m128i wide = _mm_unpacklo_epi16(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128()), _mm_setzero_si128());
    const __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(wide), inv255);
    const __m128 da = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    // The paint's alpha is 1: as the general composite has it, S times that alpha.
    const __m128 as = _mm_mul_ps(_mm_set1_ps(S), one);
    const __m128 rest = _mm_sub_ps(one, as);
    const __m128 d =
        _mm_add_ps(_mm_mul_ps(paint_v, _mm_set1_ps(S)), _mm_mul_ps(_mm_mul_ps(v, da), rest));
    const __m128 E = _mm_add_ps(as, _mm_mul_ps(da, rest));
    __m128 res = _mm_and_ps(_mm_div_ps(d, E), _mm_cmpgt_ps(E, zero));
    res = _mm_or_ps(_mm_andnot_ps(alpha_lane, res), _mm_and_ps(alpha_lane, E));
    __m128 t = _mm_add_ps(_mm_mul_ps(res, k255), half);
    t = _mm_min_ps(_mm_max_ps(t, zero), k255);
    __m128i b = _mm_cvttps_epi32(t);
    b = _mm_packs_epi32(b, b);
    word = _mm_cvtsi128_si32(_mm_packus_epi16(b, b));
    std::memcpy(q, &word, 4);
    return !(_mm_cvtss_f32(E) <= default_tolerance);
}

// Byte `shift` / 8 of each 32-bit lane as a float, over 255.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 byte_channel(__m256i px, int shift) {
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    return _mm256_mul_ps(
        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, shift), low_byte)),
        _mm256_set1_ps(1.0f / 255.0f));
}

// v * 255 + 0.5 kept within 0..255 and truncated, as float_to_u8 does it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i lane_byte(__m256 v) {
    const __m256 k255 = _mm256_set1_ps(255.0f);
    __m256 t = _mm256_add_ps(_mm256_mul_ps(v, k255), _mm256_set1_ps(0.5f));
    t = _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), k255);
    return _mm256_cvttps_epi32(t);
}

// The pixels [x0, x1) of a row of paint, eight at a time with a channel in each register: every
// lane does paint_pixel's float operations in its order, so each pixel comes out as that road
// makes it; those whose mask is not above 0 keep their bytes. True when any worked pixel keeps
// the tile.
[[gnu::target("avx2")]] bool paint_row_avx2(const float* m, std::uint8_t* o, int x0, int x1,
                                            __m128 paint_v) {
    alignas(16) float colour[4];
    _mm_store_ps(colour, paint_v);
    const __m256 pr = _mm256_set1_ps(colour[0]), pg = _mm256_set1_ps(colour[1]),
                 pb = _mm256_set1_ps(colour[2]);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f),
                 tolerance = _mm256_set1_ps(default_tolerance);
    // Under full coverage the old pixel drops out of the float road's operations altogether
    // (times 1 - 1, an exact 0, for bytes are finite): every such pixel becomes the same four
    // bytes, worked out once here by that very road.
    std::uint8_t full[4] = {};
    const bool full_kept = paint_pixel(full, 1.0f, paint_v);
    bool any_full = false;
    std::int32_t full_word;
    std::memcpy(&full_word, full, 4);
    const __m256i full8 = _mm256_set1_epi32(full_word);
    __m256 kept = zero;
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const __m256 S = _mm256_loadu_ps(m + x);
        std::uint8_t* q = o + std::size_t(x) * 4;
        if (_mm256_movemask_ps(_mm256_cmp_ps(S, one, _CMP_EQ_OQ)) == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), full8);
            any_full = true;
            continue;
        }
        const __m256 worked = _mm256_cmp_ps(S, zero, _CMP_GT_OQ);
        if (_mm256_movemask_ps(worked) == 0) continue;
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256 r = byte_channel(before, 0), g = byte_channel(before, 8),
                     b = byte_channel(before, 16), da = byte_channel(before, 24);
        // The paint's alpha is 1: as the general composite has it, S times that alpha.
        const __m256 as = _mm256_mul_ps(S, one);
        const __m256 rest = _mm256_sub_ps(one, as);
        __m256 dr = _mm256_add_ps(_mm256_mul_ps(pr, S), _mm256_mul_ps(_mm256_mul_ps(r, da), rest));
        __m256 dg = _mm256_add_ps(_mm256_mul_ps(pg, S), _mm256_mul_ps(_mm256_mul_ps(g, da), rest));
        __m256 db = _mm256_add_ps(_mm256_mul_ps(pb, S), _mm256_mul_ps(_mm256_mul_ps(b, da), rest));
        const __m256 E = _mm256_add_ps(as, _mm256_mul_ps(da, rest));
        // Over opaque pixels E comes out exactly 1, and d / 1 is d: the division, the slowest
        // step by far, is left out when all eight have it so.
        if (_mm256_movemask_ps(_mm256_cmp_ps(E, one, _CMP_NEQ_UQ)) != 0) {
            const __m256 positive = _mm256_cmp_ps(E, zero, _CMP_GT_OQ);
            dr = _mm256_and_ps(_mm256_div_ps(dr, E), positive);
            dg = _mm256_and_ps(_mm256_div_ps(dg, E), positive);
            db = _mm256_and_ps(_mm256_div_ps(db, E), positive);
        }
        const __m256i after =
            _mm256_or_si256(_mm256_or_si256(lane_byte(dr), _mm256_slli_epi32(lane_byte(dg), 8)),
                            _mm256_or_si256(_mm256_slli_epi32(lane_byte(db), 16),
                                            _mm256_slli_epi32(lane_byte(E), 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q),
                            _mm256_castps_si256(_mm256_blendv_ps(
                                _mm256_castsi256_ps(before), _mm256_castsi256_ps(after), worked)));
        // The float road's test, !(E <= tolerance), on the worked pixels.
        kept = _mm256_or_ps(kept, _mm256_and_ps(_mm256_cmp_ps(E, tolerance, _CMP_NLE_UQ), worked));
    }
    bool any = _mm256_movemask_ps(kept) != 0 || (any_full && full_kept);
    for (; x < x1; ++x)
        if (m[x] > 0) any |= paint_pixel(o + std::size_t(x) * 4, m[x], paint_v);
    return any;
}

bool paint_row(const float* m, std::uint8_t* o, int x0, int x1, __m128 paint_v) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return paint_row_avx2(m, o, x0, x1, paint_v);
    bool any = false;
    for (int x = x0; x < x1; ++x)
        if (m[x] > 0) any |= paint_pixel(o + std::size_t(x) * 4, m[x], paint_v);
    return any;
}

// The eraser on the pixels [x0, x1) of a row, one at a time: a worked pixel's (mask above 0)
// alpha byte read as a float times 1 - S; true when one keeps the tile.
bool erase_span(const float* m, std::uint8_t* o, int x0, int x1) {
    bool any = false;
    for (int x = x0; x < x1; ++x) {
        const float S = m[x];
        if (!(S > 0)) continue;
        std::uint8_t* q = o + std::size_t(x) * 4;
        const float a = u8_to_float(q[3]) * (1.0f - S);
        any |= !(a <= default_tolerance);
        q[3] = float_to_u8(a);
    }
    return any;
}

// The eraser's pixels [x0, x1) of a row, eight at a time: each worked one (mask above 0) takes
// the float road's alpha, its byte read as a float times 1 - S and made a byte again, with the
// same float operations in the same order; its colour bytes and every other pixel stay. True
// when a worked alpha keeps the tile (the float road's !(a <= tolerance), before the byte).
[[gnu::target("avx2")]] bool erase_row_avx2(const float* m, std::uint8_t* o, int x0, int x1) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f),
                 tolerance = _mm256_set1_ps(default_tolerance);
    const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
    __m256 kept = zero;
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const __m256 S = _mm256_loadu_ps(m + x);
        const __m256 worked = _mm256_cmp_ps(S, zero, _CMP_GT_OQ);
        if (_mm256_movemask_ps(worked) == 0) continue;
        std::uint8_t* q = o + std::size_t(x) * 4;
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256 a = _mm256_mul_ps(byte_channel(before, 24), _mm256_sub_ps(one, S));
        kept = _mm256_or_ps(kept, _mm256_and_ps(_mm256_cmp_ps(a, tolerance, _CMP_NLE_UQ), worked));
        const __m256i after =
            _mm256_or_si256(_mm256_and_si256(before, colours), _mm256_slli_epi32(lane_byte(a), 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q),
                            _mm256_castps_si256(_mm256_blendv_ps(
                                _mm256_castsi256_ps(before), _mm256_castsi256_ps(after), worked)));
    }
    const bool tail = erase_span(m, o, x, x1);
    return _mm256_movemask_ps(kept) != 0 || tail;
}

bool erase_row(const float* m, std::uint8_t* o, int x0, int x1) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? erase_row_avx2(m, o, x0, x1) : erase_span(m, o, x0, x1);
}

// Whether every alpha byte of an RGBA tile is 255.
bool all_opaque(const std::uint8_t* p, std::size_t n) {
    std::uint64_t all = ~std::uint64_t(0);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        all &= w;
    }
    constexpr std::uint64_t alphas = 0xFF000000FF000000ull;  // bytes 3 and 7, little-endian
    return (all & alphas) == alphas;
}

// The road for the strokes painted most: paint of the normal blend mode or the eraser on an
// 8-bit RGBA layer, without a selection. It takes the bytes of the snapshot and the target as
// they are and works out only the pixels the mask covers, with the very float operations of
// the float road below in the same order, so each pixel comes out as that road makes it; the
// others are copied, for a byte read as a float and written back is that byte. False when the
// tile is not of that kind (a part tile, another depth...), and the float road makes it. The
// tile made knows whether it is opaque, which the view's first level asks of every tile.
bool dab_tile_bytes(const TiledImage& target, const BrushStroke& s, const ByteDab& dab, TileKey key,
                    const Rect& part, const std::vector<float>& mask, TileRef& made) {
    const Rect tr = key.rect();
    if (tr.width() != std::uint32_t(tile_size) || tr.height() != std::uint32_t(tile_size))
        return false;
    constexpr std::size_t count = std::size_t(tile_pixels) * 4;
    const auto bytes_of = [&](const TiledImage& img, std::shared_ptr<const SampleBuffer>& held,
                              const std::uint8_t*& at) {
        at = nullptr;
        const TileRef t = img.tile(key);
        if (!t) return true;
        held = t->load();
        if (!held || held->depth() != SampleDepth::u8 || held->size() != count) return false;
        at = held->u8().data();
        return true;
    };
    std::shared_ptr<const SampleBuffer> snap_held, cur_held;
    const std::uint8_t *snap = nullptr, *cur = nullptr;
    const bool whole = part == tr;
    if (!bytes_of(s.snapshot, snap_held, snap)) return false;
    if (!whole && !bytes_of(target, cur_held, cur)) return false;
    const int px0 = part.x0 - tr.x0, px1 = part.x1 - tr.x0;
    const int py0 = part.y0 - tr.y0, py1 = part.y1 - tr.y0;
    constexpr std::size_t row_bytes = std::size_t(tile_size) * 4;
    // Rows and columns outside the part stay as the target holds them, the part starts from
    // the snapshot; a missing tile reads as zeros (the default of both). The bytes are copied
    // in rather than laid over zeros first.
    SampleBuffer sb;
    std::vector<std::uint8_t>& bytes = sb.u8();
    const std::uint8_t* base = whole ? snap : cur;
    if (base)
        bytes.assign(base, base + count);
    else
        bytes.assign(count, 0);
    std::uint8_t* out = bytes.data();
    if (!whole) {
        const std::size_t at = std::size_t(px0) * 4, n = std::size_t(px1 - px0) * 4;
        for (int y = py0; y < py1; ++y) {
            const std::size_t row = std::size_t(y) * row_bytes + at;
            if (snap)
                std::memcpy(out + row, snap + row, n);
            else
                std::memset(out + row, 0, n);
        }
    }
    const float* paint = dab.paint;
    // The float road judges a tile empty from its floats, before they are bytes: a worked
    // pixel whose alpha rounds to byte 0 may still keep the tile.
    bool kept = false;
    const __m128 paint_v =
        paint ? _mm_setr_ps(paint[0], paint[1], paint[2], 0.0f) : _mm_setzero_ps();
    for (int y = py0; y < py1; ++y) {
        const float* m = mask.data() + std::size_t(y) * tile_size;
        std::uint8_t* o = out + std::size_t(y) * row_bytes;
        kept |= paint ? paint_row(m, o, px0, px1, paint_v) : erase_row(m, o, px0, px1);
    }
    for (std::size_t i = 3; i < count && !kept; i += 4) kept = out[i] != 0;
    if (!kept) {
        made = nullptr;
        return true;
    }
    const bool opaque = all_opaque(out, count);
    // An opaque tile is shown from its own bytes, and its shrunk copies are worked out here,
    // while they are at hand, for the view's next two levels.
    Tile::Half8 half;
    if (opaque) {
        auto h = std::make_shared<std::vector<std::uint8_t>>(stroke_copies_bytes);
        shrink_for_stroke(out, h->data());
        half = std::move(h);
    }
    made = Tile::make(target.pool(), std::move(sb));
    made->note_opaque8(opaque);
    if (half) made->keep_half8(std::move(half));
    return true;
}

// The tiles under `rect` the render must draw, with what the target holds there now and the
// part of each to draw. A tile this stroke made whole, still in the target, holds what the
// snapshot and mask give everywhere but where the mask changed since: only that part under
// the rect is drawn again, and with no change there the tile is left out. A heal's correction
// is not what a plain render made, so a corrected render redraws everything and keeps nothing.
void tiles_to_render(const TiledImage& target, const BrushStroke& s, const Rect& rect,
                     const HealCorrection* corr, std::vector<TileKey>& keys,
                     std::vector<TileRef>& before, std::vector<Rect>& parts) {
    for (const TileKey key : TiledImage::tiles_in_rect(rect)) {
        if (!s.mask_tiles.count(key)) continue;
        TileRef now = target.tile(key);
        Rect part = key.rect().intersect(rect);
        if (!corr)
            if (auto it = s.rendered_tiles.find(key); it != s.rendered_tiles.end())
                if (it->second.tile && now == it->second.tile) {
                    part = it->second.changed.intersect(part);
                    if (part.empty()) continue;
                }
        keys.push_back(key);
        before.push_back(std::move(now));
        parts.push_back(part);
    }
}

// The target takes the made tiles on this thread, in order, and the stroke notes which of them
// are whole what the snapshot and mask give.
void store_rendered_tiles(TiledImage& target, const BrushStroke& s, const Rect& rect,
                          const HealCorrection* corr, const std::vector<TileKey>& keys,
                          const std::vector<TileRef>& before, std::vector<TileRef>& made) {
    for (std::size_t t = 0; t < keys.size(); ++t) {
        const TileKey key = keys[t];
        const Rect tr = key.rect(), part = tr.intersect(rect);
        // The new tile is whole what the snapshot and mask give when the render covered the
        // tile, or when the tile before was such a one and every mask change since lies in the
        // part drawn again.
        const auto it = s.rendered_tiles.find(key);
        const bool was_whole = it != s.rendered_tiles.end() && it->second.tile &&
                               before[t] == it->second.tile &&
                               (it->second.changed.empty() || part.contains(it->second.changed));
        if (!corr && made[t] && (part == tr || was_whole))
            s.rendered_tiles[key] = {made[t], {}};
        else if (it != s.rendered_tiles.end())
            s.rendered_tiles.erase(it);
        target.set_tile(key, std::move(made[t]));
    }
}

}  // namespace

common::Status<RasterOpError> render_brush_dabs(TiledImage& target, const BrushStroke& s,
                                                const Rect& rect, const HealCorrection* corr) {
    if (rect.empty()) return common::ok();
    if (s.working_copy) {
        for (const TileKey key : TiledImage::tiles_in_rect(rect)) {
            if (TileRef t = s.working_copy->tile(key))
                target.tiles_mut()[key] = std::move(t);
            else if (target.tile(key))
                target.tiles_mut().erase(key);
        }
        return common::ok();
    }
    if (s.mask_tiles.empty()) return common::ok();
    const ColourMode mode = s.snapshot.mode();
    const unsigned cc = colour_channels(mode);
    const unsigned n = s.snapshot.samples_per_pixel();
    const bool alpha = s.snapshot.extra_channels() > 0;
    std::int32_t dx = 0, dy = 0;
    const TiledImage* source = clone_source(s.mode, dx, dy);
    if (source && colour_channels(source->mode()) < cc)
        return common::err(RasterOpError::source_channels);
    const unsigned sn = source ? source->samples_per_pixel() : 0;
    const bool src_alpha = source && source->extra_channels() > 0;
    const std::vector<float>* paint = nullptr;
    if (const auto* p = std::get_if<BrushPaint>(&s.mode)) paint = &p->colour;
    // The paint's straight colour and alpha, the same for every pixel.
    float paint_src[max_channels + 1] = {};
    if (paint) {
        for (unsigned c = 0; c < cc; ++c) paint_src[c] = c < paint->size() ? (*paint)[c] : 0.0f;
        paint_src[cc] = 1.0f;
    }
    const bool erase = std::holds_alternative<BrushErase>(s.mode);
    const bool bytes = !corr && !s.selection &&
                       (erase || (paint && s.blend_mode == BlendMode::normal)) &&
                       mode == ColourMode::rgb && n == 4 && alpha &&
                       s.snapshot.depth() == SampleDepth::u8 && target.depth() == SampleDepth::u8 &&
                       target.mode() == ColourMode::rgb && target.extra_channels() == 1 &&
                       s.snapshot.default_value() == 0.0f && target.default_value() == 0.0f;
    const ByteDab byte_dab{erase ? nullptr : paint_src};
    std::vector<TileKey> keys;
    std::vector<TileRef> before;
    std::vector<Rect> parts;
    tiles_to_render(target, s, rect, corr, keys, before, parts);
    // The tiles side by side on the workers, each read from the snapshot and made into a tile
    // of the target's; the target takes them afterwards on this thread, in order.
    std::vector<TileRef> made(keys.size());
    common::parallel_for_chunks(keys.size(), [&](std::size_t first, std::size_t last) {
        std::optional<TileSampler> sampler;
        if (source) sampler.emplace(*source, 64, false);
        std::vector<float> spx(std::max(sn, 1u));
        // Fixed arrays rather than vectors let the compiler keep a pixel in registers.
        float srcp[max_channels + 1], dstp[max_channels + 1];
        for (std::size_t t = first; t < last; ++t) {
            const TileKey key = keys[t];
            const std::vector<float>& mask = s.mask_tiles.find(key)->second;
            const Rect tr = key.rect();
            const Rect& part = parts[t];
            if (bytes && dab_tile_bytes(target, s, byte_dab, key, part, mask, made[t])) continue;
            const int px0 = part.x0 - tr.x0, px1 = part.x1 - tr.x0;
            const int py0 = part.y0 - tr.y0, py1 = part.y1 - tr.y0;
            FloatBuffer buf =
                FloatBuffer::filled(tile_size, tile_size, n, s.snapshot.default_value());
            if (part == tr) {
                read_tiles_into_buffer(buf, s.snapshot, tr);
            } else {
                // The target's tile as it stands, the part under the dab from the snapshot.
                read_tiles_into_buffer(buf, target, tr);
                FloatBuffer under =
                    FloatBuffer::filled(part.width(), part.height(), n, s.snapshot.default_value());
                read_tiles_into_buffer(under, s.snapshot, part);
                for (std::uint32_t y = 0; y < part.height(); ++y)
                    std::copy_n(under.pixel(0, y), std::size_t(part.width()) * n,
                                buf.pixel(std::size_t(px0), std::size_t(py0) + y));
            }
            FloatBuffer sel;
            if (s.selection) {
                sel = FloatBuffer::filled(tile_size, tile_size, s.selection->samples_per_pixel(),
                                          s.selection->default_value());
                read_tiles_into_buffer(sel, *s.selection, tr);
            }
            for (int y = py0; y < py1; ++y)
                for (int x = px0; x < px1; ++x) {
                    const std::size_t i = std::size_t(y) * tile_size + std::size_t(x);
                    const float S = mask[i] * (s.selection ? sel.data[i * sel.channels] : 1.0f);
                    if (!(S > 0)) continue;
                    float* v = buf.data.data() + i * n;
                    const std::int32_t ax = tr.x0 + x, ay = tr.y0 + y;
                    // The source pixel to lay on, straight, colour channels then alpha.
                    bool have_src = false;
                    if (paint) {
                        std::copy_n(paint_src, cc + 1, srcp);
                        have_src = true;
                    } else if (std::holds_alternative<BrushErase>(s.mode)) {
                        if (alpha) v[n - 1] *= 1.0f - S;
                        continue;
                    } else if (source) {
                        sampler->fetch(sat_add(ax, dx), sat_add(ay, dy), spx);
                        for (unsigned c = 0; c < cc; ++c) srcp[c] = spx[c];
                        srcp[cc] = src_alpha ? spx[sn - 1] : 1.0f;
                        if (corr && ax >= corr->rect.x0 && ax < corr->rect.x1 &&
                            ay >= corr->rect.y0 && ay < corr->rect.y1) {
                            const float* k = corr->buffer.pixel(std::size_t(ax - corr->rect.x0),
                                                                std::size_t(ay - corr->rect.y0));
                            const unsigned m =
                                std::min<unsigned>(cc, unsigned(corr->buffer.channels));
                            for (unsigned c = 0; c < m; ++c)
                                srcp[c] = std::clamp(srcp[c] + k[c], 0.0f, 1.0f);
                        }
                        have_src = true;
                    }
                    if (!have_src) continue;
                    if (!alpha) {
                        // Without alpha the colour mixes straight toward the source by the mask.
                        for (unsigned c = 0; c < cc; ++c) v[c] += (srcp[c] - v[c]) * S;
                        continue;
                    }
                    const float da = v[n - 1];
                    for (unsigned c = 0; c < cc; ++c) dstp[c] = v[c] * da;
                    dstp[cc] = da;
                    for (unsigned c = 0; c < cc; ++c) srcp[c] *= srcp[cc];
                    composite_pixel(dstp, srcp, S, s.blend_mode, mode, ax, ay);
                    const float E = dstp[cc];
                    for (unsigned c = 0; c < cc; ++c) v[c] = E > 0 ? dstp[c] / E : 0.0f;
                    v[n - 1] = E;
                }
            auto tile = target.make_tiles(tr.x0, tr.y0, buf);
            if (!tile.empty()) made[t] = std::move(tile.front().second);
        }
    });
    store_rendered_tiles(target, s, rect, corr, keys, before, made);
    return common::ok();
}

namespace {

// The stroke's tiles give up the shrunk copies they carried for the view while it painted.
void drop_halves(const TiledImage& target, const Rect& rect) {
    for (const TileKey key : TiledImage::tiles_in_rect(rect))
        if (const TileRef t = target.tile(key)) t->keep_half8(nullptr);
}

}  // namespace

common::Result<Rect, RasterOpError> finish_brush_stroke(TiledImage& target, BrushStroke&& s) {
    const Rect whole = s.stroke_rect;
    struct Drop {
        const TiledImage& target;
        const Rect& rect;
        ~Drop() { drop_halves(target, rect); }
    } drop{target, whole};
    BrushStroke stroke = std::move(s);
    stroke.pending_rect = {};
    const Rect sr = stroke.stroke_rect;
    if (const auto* heal = std::get_if<BrushHeal>(&stroke.mode);
        heal && !sr.empty() && !stroke.mask_tiles.empty()) {
        const unsigned cc = colour_channels(stroke.snapshot.mode());
        if (colour_channels(heal->source.mode()) < cc)
            return common::err(RasterOpError::source_channels);
        const float sigma = std::clamp(stroke.size * 0.25f, 2.0f, 64.0f);
        const std::int32_t m = std::int32_t(std::ceil(3.0f * sigma));
        const Rect G{sat_add(sr.x0, -m), sat_add(sr.y0, -m), sat_add(sr.x1, m), sat_add(sr.y1, m)};
        const std::uint64_t px = std::uint64_t(G.width()) * G.height();
        const std::uint64_t per_px =
            4ull * (stroke.snapshot.samples_per_pixel() + heal->source.samples_per_pixel() + cc) *
            2;
        if (px > working_memory_limit(stroke.snapshot.pool().get()) / per_px)
            return common::err(RasterOpError::too_large);
        FloatBuffer A =
            FloatBuffer::filled(G.width(), G.height(), stroke.snapshot.samples_per_pixel(),
                                stroke.snapshot.default_value());
        read_tiles_into_buffer(A, stroke.snapshot, G);
        const Rect Gs{sat_add(G.x0, heal->dx), sat_add(G.y0, heal->dy), sat_add(G.x1, heal->dx),
                      sat_add(G.y1, heal->dy)};
        FloatBuffer B = FloatBuffer::filled(G.width(), G.height(), heal->source.samples_per_pixel(),
                                            heal->source.default_value());
        read_tiles_into_buffer(B, heal->source, Gs);
        gaussian_blur_buffer(A, sigma);
        gaussian_blur_buffer(B, sigma);
        HealCorrection corr{FloatBuffer::filled(G.width(), G.height(), cc, 0.0f), G};
        for (std::size_t p = 0; p < std::size_t(G.width()) * G.height(); ++p)
            for (unsigned c = 0; c < cc; ++c)
                corr.buffer.data[p * cc + c] =
                    A.data[p * A.channels + c] - B.data[p * B.channels + c];
        LUMARA_TRY(render_brush_dabs(target, stroke, sr, &corr));
        return sr;
    }
    LUMARA_TRY(render_brush_dabs(target, stroke, sr, nullptr));
    return sr;
}

}  // namespace raster
