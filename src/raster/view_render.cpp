#include "raster/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>
#include <tbb/task_arena.h>

#include "common/pool.h"
#include "raster/composite.h"
#include "raster/stroke_view_copies.h"

namespace raster {

namespace {

// std::floor without the library call (exact for the magnitudes of view coordinates).
inline double floor_fast(double v) {
    const double t = double(std::int64_t(v));
    return t > v ? t - 1 : t;
}

std::uint8_t to_byte(float v) {
    const float c = std::clamp(v + 0.5f, 0.0f, 255.0f);
    return std::uint8_t(c);
}

}  // namespace

double ViewTransform::scale() const {
    return std::max(std::sqrt(std::abs(a * d - b * c)), 1e-9);
}

std::uint32_t top_view_level(const Document& doc) {
    const std::uint64_t side = std::max(doc.width, doc.height);
    std::uint32_t n = 0;
    while (n < 20 && (std::uint64_t(256) << n) < side) ++n;
    return n;
}

std::optional<ColourTransform> display_transform(ViewCache& cache,
                                                 const SharedProfile& document_profile,
                                                 ColourMode mode,
                                                 const ViewRenderOptions& options) {
    const SharedProfile source = profile_or_default_for_mode(document_profile, mode);
    const SharedProfile target =
        options.display_profile ? options.display_profile : picture_io::colour::srgb_profile();
    std::lock_guard g(cache.transform_lock_);
    auto& e = cache.transform_;
    if (e && e->mode == mode && e->source && source && e->source->same_as(*source) && e->target &&
        target && e->target->same_as(*target))
        return e->transform;
    std::optional<ColourTransform> t;
    if (options.display_profile || document_profile || mode == ColourMode::cmyk ||
        mode == ColourMode::lab) {
        auto made = make_colour_transform(mode, source, ColourMode::rgb, target, options.bpc,
                                          options.intent);
        if (made.ok()) t = std::move(made.value());
    }
    e = ViewCache::TransformEntry{mode, source, target, t};
    return t;
}

namespace {

// A tile on the picture's right or bottom edge of opaque_layer_tile's kind: the layer's bytes
// inside the picture, zeros outside it (the composite clears what lies outside). None when a
// pixel inside is not opaque. The tile is a copy, for the layer may hold pixels outside the
// picture (a dab over the edge paints them) and the view must not show them.
std::optional<ViewTile> opaque_edge_tile(const Document& doc, const TiledImage& img,
                                         std::int32_t col, std::int32_t row) {
    const TileRef t = img.tile({col, row});
    if (!t || t->lost()) return std::nullopt;
    const std::shared_ptr<const SampleBuffer> samples = t->load();
    if (!samples || samples->size() != view_tile_bytes || t->lost()) return std::nullopt;
    const std::size_t w =
        std::size_t(std::min<std::int64_t>(256, std::int64_t(doc.width) - std::int64_t(col) * 256));
    const std::size_t h = std::size_t(
        std::min<std::int64_t>(256, std::int64_t(doc.height) - std::int64_t(row) * 256));
    const std::uint8_t* p = samples->u8().data();
    const bool opaque = t->opaque8() == Tile::Opaque8::yes || [&] {
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                if (p[(y * 256 + x) * 4 + 3] != 255) return false;
        return true;
    }();
    if (!opaque) return std::nullopt;
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    for (std::size_t y = 0; y < h; ++y) std::memcpy(out->data() + y * 1024, p + y * 1024, w * 4);
    return out;
}

// The tile of a picture that is one opaque 8-bit RGB layer shown as it is: the layer's samples
// are the view tile's bytes, for those are the bytes the composite gives an opaque pixel. None
// where any of that does not hold (a pixel not opaque, a part tile, a mask, another layer...),
// and the tile takes the composite.
std::optional<ViewTile> opaque_layer_tile(const Document& doc, std::int32_t col, std::int32_t row) {
    if (doc.mode != ColourMode::rgb || doc.layers.size() != 1) return std::nullopt;
    const Layer& l = doc.layers[0];
    if (!std::holds_alternative<PixelContent>(l.kind) || !l.visible || l.clipped ||
        l.opacity != 1.0f || l.fill_opacity != 1.0f || l.blend != BlendMode::normal || l.mask ||
        l.vector_mask)
        return std::nullopt;
    const TiledImage* img = l.content_image();
    if (!img || img->depth() != SampleDepth::u8 || img->mode() != ColourMode::rgb ||
        img->extra_channels() != 1)
        return std::nullopt;
    if (col < 0 || row < 0 || std::int64_t(col) * 256 >= std::int64_t(doc.width) ||
        std::int64_t(row) * 256 >= std::int64_t(doc.height))
        return std::nullopt;
    if (std::int64_t(col + 1) * 256 > std::int64_t(doc.width) ||
        std::int64_t(row + 1) * 256 > std::int64_t(doc.height))
        return opaque_edge_tile(doc, *img, col, row);
    const TileRef t = img->tile({col, row});
    if (!t || (t->part() && !t->part()->whole_opaque()) || t->lost()) return std::nullopt;
    const std::shared_ptr<const SampleBuffer> samples = t->load();
    if (!samples || samples->size() != view_tile_bytes || t->lost()) return std::nullopt;
    // Every alpha byte 255, worked out once a tile (the painted ones come knowing it), two
    // pixels a word at a time: a byte at a time this scan cost as much as shrinking the tile.
    Tile::Opaque8 opaque = t->opaque8();
    if (opaque == Tile::Opaque8::unknown) {
        const std::uint8_t* p = samples->u8().data();
        std::uint64_t all = ~std::uint64_t(0);
        for (std::size_t i = 0; i < view_tile_bytes; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            all &= w;
        }
        constexpr std::uint64_t alphas = 0xFF000000FF000000ull;  // bytes 3 and 7, little-endian
        const bool yes = (all & alphas) == alphas;
        if (!t->lost()) t->note_opaque8(yes);
        opaque = yes ? Tile::Opaque8::yes : Tile::Opaque8::no;
    }
    if (opaque != Tile::Opaque8::yes) return std::nullopt;
    // The layer's own bytes, shared rather than copied: a tile's samples never change, and a
    // big dab would otherwise copy hundreds of them on every event only to shrink them.
    return ViewTile(samples, &samples->u8());
}

// The half-size copy a level 0 tile of opaque_layer_tile's kind came with, none when it has
// none or is not of that kind (then the tile is made and shrunk as any other).
Tile::Half8 opaque_layer_half(const Document& doc, std::int32_t col, std::int32_t row,
                              const ViewRenderOptions& options) {
    if (options.channel || doc.profile || options.display_profile) return nullptr;
    if (doc.mode != ColourMode::rgb || doc.layers.size() != 1) return nullptr;
    const Layer& l = doc.layers[0];
    if (!std::holds_alternative<PixelContent>(l.kind) || !l.visible || l.clipped ||
        l.opacity != 1.0f || l.fill_opacity != 1.0f || l.blend != BlendMode::normal || l.mask ||
        l.vector_mask)
        return nullptr;
    const TiledImage* img = l.content_image();
    if (!img || img->depth() != SampleDepth::u8 || img->mode() != ColourMode::rgb ||
        img->extra_channels() != 1)
        return nullptr;
    if (col < 0 || row < 0 || std::int64_t(col + 1) * 256 > std::int64_t(doc.width) ||
        std::int64_t(row + 1) * 256 > std::int64_t(doc.height))
        return nullptr;
    const TileRef t = img->tile({col, row});
    if (!t || t->part() || t->lost() || t->opaque8() != Tile::Opaque8::yes) return nullptr;
    Tile::Half8 half = t->half8();
    if (!half || (half->size() != stroke_half_bytes && half->size() != stroke_copies_bytes))
        return nullptr;
    return half;
}

ViewTile render_level0(ViewCache& cache, const Document& doc, std::int32_t col, std::int32_t row,
                       const ViewRenderOptions& options) {
    const Rect r = TileKey{col, row}.rect();
    if (!options.channel && !doc.profile && !options.display_profile)
        if (auto tile = opaque_layer_tile(doc, col, row)) return *tile;
    // Each thread keeps its composite buffer: a fresh megabyte a tile is fresh pages a tile,
    // and faulting them in costs more than compositing a flat picture. A tile rendered while
    // this thread waits inside the composite (for workers of its own) takes a buffer of its own.
    thread_local FloatBuffer kept;
    thread_local bool kept_busy = false;
    FloatBuffer own;
    const bool use_kept = !kept_busy;
    FloatBuffer& b = use_kept ? kept : own;
    struct Busy {
        bool on;
        explicit Busy(bool o) : on(o) {
            if (on) kept_busy = true;
        }
        ~Busy() {
            if (on) kept_busy = false;
        }
    } busy(use_kept);
    composite_rect_into(doc, r, b);
    const unsigned cc = colour_channels(doc.mode);
    const std::size_t ch = cc + 1, count = std::size_t(r.width()) * r.height();
    const std::optional<ColourTransform> t =
        display_transform(cache, doc.profile, doc.mode, options);
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    // Colours shown as they are: the same steps as below, a pixel at a time, without staging.
    if (!t && !(options.channel && *options.channel < cc)) {
        const unsigned grey = doc.mode == ColourMode::gray;
        std::size_t i = 0;
        if (cc == 3) {
            // Four lanes at once; alpha's lane runs the colour steps with colour 1, which
            // leaves a * 255 + 0.5 exactly. max and min with the constant second give the
            // scalar rule's answer for NaN too.
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
            const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
            const __m128 alpha_lane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
            for (; i < count; ++i) {
                const __m128 p = _mm_loadu_ps(&b.data[i * 4]);
                const __m128 raw = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3));
                const __m128 a = _mm_min_ps(_mm_max_ps(raw, zero), one);
                const __m128 colour = _mm_and_ps(_mm_div_ps(p, raw), _mm_cmpgt_ps(raw, zero));
                __m128 c = _mm_min_ps(_mm_max_ps(colour, zero), one);
                c = _mm_or_ps(_mm_andnot_ps(alpha_lane, c), _mm_and_ps(alpha_lane, one));
                __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(c, a), k255), half);
                v = _mm_min_ps(_mm_max_ps(v, zero), k255);
                __m128i q = _mm_cvttps_epi32(v);
                q = _mm_packs_epi32(q, q);
                const std::int32_t px = _mm_cvtsi128_si32(_mm_packus_epi16(q, q));
                std::memcpy(&(*out)[i * 4], &px, 4);
            }
        }
        for (; i < count; ++i) {
            const float* p = &b.data[i * ch];
            const float a = std::clamp(p[cc], 0.0f, 1.0f);
            std::uint8_t* o = &(*out)[i * 4];
            for (unsigned c = 0; c < 3; ++c) {
                const float colour = p[cc] > 0 ? p[grey ? 0 : c] / p[cc] : 0.0f;
                const float v = std::min(std::max(0.0f, colour), 1.0f) * a * 255.0f + 0.5f;
                o[c] = std::uint8_t(std::min(255.0f, std::max(0.0f, v)));
            }
            o[3] = to_byte(a * 255.0f);
        }
        return out;
    }
    std::vector<float> rgb(count * 3, 0.0f);
    std::vector<float> colour(count * cc);
    for (std::size_t i = 0; i < count; ++i) {
        float* p = &b.data[i * ch];
        const float a = p[cc];
        for (unsigned c = 0; c < cc; ++c) colour[i * cc + c] = a > 0 ? p[c] / a : 0.0f;
    }
    if (options.channel && *options.channel < cc) {
        const unsigned k = *options.channel;
        for (std::size_t i = 0; i < count; ++i) {
            float v = colour[i * cc + k];
            if (doc.mode == ColourMode::cmyk) v = 1 - v;
            rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = v;
        }
    } else if (!convert_colour_mode(rgb, colour, *t).ok()) {
        std::fill(rgb.begin(), rgb.end(), 0.0f);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float a = std::clamp(b.data[i * ch + cc], 0.0f, 1.0f);
        std::uint8_t* o = &(*out)[i * 4];
        for (unsigned c = 0; c < 3; ++c) {
            const float v = std::min(std::max(0.0f, rgb[i * 3 + c]), 1.0f) * a * 255.0f + 0.5f;
            o[c] = std::uint8_t(std::min(255.0f, std::max(0.0f, v)));
        }
        o[3] = to_byte(a * 255.0f);
    }
    return out;
}

}  // namespace

namespace {

// The levels' 2 x 2 box over a square of `side` x `side` RGBA pixels, rows `stride` pixels
// apart, into side / 2 x side / 2 pixels at `out`, rows `out_stride` pixels apart.
void shrink_box(const std::uint8_t* s, std::size_t side, std::size_t stride, std::uint8_t* out,
                std::size_t out_stride) {
    const __m128i z = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    // The four bytes of each channel summed in 16 bits (at most 1022), two output pixels
    // from a pair of 16-byte rows.
    auto two_pixels = [&](const std::uint8_t* a, const std::uint8_t* b) {
        const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(ra, z), _mm_unpacklo_epi8(rb, z));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(ra, z), _mm_unpackhi_epi8(rb, z));
        const __m128i sum = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                               _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
        return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    };
    for (std::size_t y = 0; y < side / 2; ++y) {
        const std::uint8_t* a = s + (2 * y) * stride * 4;
        const std::uint8_t* b = a + stride * 4;
        std::uint8_t* d = out + y * out_stride * 4;
        for (std::size_t x = 0; x < side / 2; x += 4, a += 32, b += 32, d += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             _mm_packus_epi16(two_pixels(a, b), two_pixels(a + 16, b + 16)));
    }
}

}  // namespace

void shrink_view_quarter(const std::uint8_t* s, std::uint8_t* out, std::size_t out_stride) {
    shrink_box(s, 256, 256, out, out_stride);
}

void shrink_for_stroke(const std::uint8_t* tile, std::uint8_t* out) {
    shrink_box(tile, 256, 256, out, 128);
    shrink_box(out, 128, 128, out + stroke_half_bytes, 64);
}

namespace {

// The tile one level up from its four quarters; with `keep`, the quarters whose bit is set in
// `keep_mask` are copied from it instead (a 2 x 2 box filter reads no pixel across a quarter).
// A quarter with a half already shrunk is copied from that; one with `quads` is shrunk from the
// four halves of the tiles two levels down that its tile one level down would be made of.
using HalfQuad = std::array<Tile::Half8, 4>;
ViewTile downsample(const ViewTile q[4], const ViewTile& keep = nullptr, std::uint8_t keep_mask = 0,
                    const Tile::Half8* halves = nullptr, const HalfQuad* quads = nullptr) {
    auto out = keep ? std::make_shared<std::vector<std::uint8_t>>(*keep)
                    : std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    for (int quarter = 0; quarter < 4; ++quarter) {
        if (keep && (keep_mask >> quarter) & 1) continue;
        const std::size_t ox = (quarter & 1) * 128, oy = (quarter >> 1) * 128;
        std::uint8_t* d = out->data() + (oy * 256 + ox) * 4;
        if (halves && halves[quarter]) {
            const std::uint8_t* h = halves[quarter]->data();
            for (std::size_t y = 0; y < 128; ++y)
                std::memcpy(d + y * 256 * 4, h + y * 128 * 4, 128 * 4);
            continue;
        }
        if (quads && quads[quarter][0]) {
            for (std::size_t k = 0; k < 4; ++k) {
                const std::vector<std::uint8_t>& h = *quads[quarter][k];
                std::uint8_t* at = d + ((k >> 1) * 64 * 256 + (k & 1) * 64) * 4;
                if (h.size() == stroke_copies_bytes) {
                    const std::uint8_t* q = h.data() + stroke_half_bytes;
                    for (std::size_t y = 0; y < 64; ++y)
                        std::memcpy(at + y * 256 * 4, q + y * 64 * 4, 64 * 4);
                } else {
                    shrink_box(h.data(), 128, 128, at, 256);
                }
            }
            continue;
        }
        shrink_view_quarter(q[quarter]->data(), d, 256);
    }
    return out;
}

}  // namespace

namespace {

// A level tile that holds no pixel of the document reads as the blank tile.
bool level_tile_outside(const Document& doc, const ViewTileKey& k) {
    if (k.level >= view_levels) return true;
    const std::int64_t side = std::int64_t(256) << k.level;
    return k.col < 0 || k.row < 0 || std::int64_t(k.col) * side >= std::int64_t(doc.width) ||
           std::int64_t(k.row) * side >= std::int64_t(doc.height);
}

}  // namespace

ViewTile LevelTileFetch::make(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                              std::uint32_t level, std::int32_t col, std::int32_t row,
                              const ViewRenderOptions& options, std::uint32_t keep_from) {
    if (level_tile_outside(doc, {level, col, row})) return cache.blank_;
    const ViewTileKey key{level, col, row};
    if (auto hit = cache.lookup(key)) return *hit;
    ViewTile tile;
    if (level == 0) {
        tile = render_level0(cache, doc, col, row, options);
    } else {
        // The four quarters side by side: at a picture's first frame the few tiles of its top
        // level hold all the work, which would otherwise leave most workers idle.
        // After a change only the quarters it touched are drawn again; the others come from
        // the tile as it was, so a small edit costs a few tiles per level, not the whole
        // pyramid under the tile.
        const std::optional<ViewCache::Stale> old = cache.take_stale(key);
        const std::uint8_t clean = old && old->tile->size() == view_tile_bytes ? old->clean : 0;
        std::size_t redraw[4], n = 0;
        for (std::size_t i = 0; i < 4; ++i)
            if (!((clean >> i) & 1)) redraw[n++] = i;
        ViewTile q[4];
        Tile::Half8 halves[4];
        // On the second level a quarter painted by a stroke comes shrunk already: the stroke
        // shrank it while its bytes were at hand, and reading it here is a quarter of the
        // memory traffic of shrinking the layer's tile again.
        if (level == 1)
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t i = redraw[j];
                halves[i] = opaque_layer_half(doc, 2 * col + std::int32_t(i & 1),
                                              2 * row + std::int32_t(i >> 1), options);
            }
        // On the third level, a quarter whose tile below is not at hand and would be made of
        // four such halves alone is shrunk from them straight away: the tile below would be
        // those halves side by side, so its shrink is theirs, and making it first would
        // allocate and copy a tile for each of them on every event of a big dab.
        HalfQuad quads[4];
        if (level == 2)
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t i = redraw[j];
                const ViewTileKey below{1, 2 * col + std::int32_t(i & 1),
                                        2 * row + std::int32_t(i >> 1)};
                if (level_tile_outside(doc, below)) continue;
                if (auto hit = cache.lookup(below)) {
                    q[i] = *hit;
                    continue;
                }
                HalfQuad h;
                bool all = true;
                for (std::size_t k = 0; k < 4 && all; ++k) {
                    h[k] = opaque_layer_half(doc, 2 * below.col + std::int32_t(k & 1),
                                             2 * below.row + std::int32_t(k >> 1), options);
                    all = bool(h[k]);
                }
                if (all) quads[i] = std::move(h);
            }
        common::parallel_for(n, [&](std::size_t j) {
            const std::size_t i = redraw[j];
            if (halves[i] || q[i] || quads[i][0]) return;
            q[i] = make(cache, doc, stamp, level - 1, 2 * col + std::int32_t(i & 1),
                        2 * row + std::int32_t(i >> 1), options, keep_from);
        });
        tile = clean ? downsample(q, old->tile, clean, halves, quads)
                     : downsample(q, nullptr, 0, halves, quads);
    }
    if (level >= keep_from)
        cache.store(key, tile, stamp);
    else
        cache.count_render();
    return tile;
}

ViewTile render_view_tile(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                          std::uint32_t level, std::int32_t col, std::int32_t row,
                          const ViewRenderOptions& options) {
    return LevelTileFetch::make(cache, doc, stamp, level, col, row, options, 0);
}

namespace {

// Where an output pixel's centre lands on one axis of the render's level: the two bilinear
// neighbours (one pixel twice for nearest) as a tile of the frame's grid and a pixel in it.
struct AxisSample {
    std::uint32_t tile0 = 0, tile1 = 0;
    std::uint32_t px0 = 0, px1 = 0;
    float weight = 0;  // of the second neighbour
    bool inside = false;
    bool adjacent = false;    // the bilinear neighbours side by side in one tile
    std::uint8_t parity = 0;  // of the checker square's index
};

struct AxisParams {
    double extent;  // of the document
    double inv_u;   // a power of two: exact
    std::int64_t max;
    std::int64_t first_tile, tiles;
    double q;  // checker square in document pixels
    bool bilinear, checker;
};

inline std::uint32_t grid_tile(std::int64_t level_px, const AxisParams& p) {
    const std::int64_t t = (level_px >> 8) - p.first_tile;
    return std::uint32_t(t >= 0 && t < p.tiles ? t : p.tiles);
}

AxisSample axis_sample(double v, const AxisParams& p) {
    AxisSample s;
    s.inside = v >= 0 && v < p.extent;  // false for NaN
    if (!s.inside) return s;
    std::int64_t a, b;
    if (p.bilinear) {
        const double X = v * p.inv_u - 0.5;
        const double f0 = floor_fast(X);
        s.weight = float(X - f0);
        const std::int64_t i = std::int64_t(f0);
        a = std::clamp<std::int64_t>(i, 0, p.max);
        b = std::clamp<std::int64_t>(i + 1, 0, p.max);
    } else {
        a = b = std::int64_t(v * p.inv_u);
    }
    s.tile0 = grid_tile(a, p), s.tile1 = grid_tile(b, p);
    s.px0 = std::uint32_t(a & 255), s.px1 = std::uint32_t(b & 255);
    s.adjacent = p.bilinear && s.tile0 == s.tile1 && s.px1 == s.px0 + 1;
    // v is not negative here, so truncation is the floor.
    if (p.checker) s.parity = std::uint8_t(std::int64_t(v / p.q) & 1);
    return s;
}

[[gnu::always_inline]] inline __m128 load_texel(const std::uint8_t* p) {
    std::int32_t b;
    std::memcpy(&b, p, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(b), z), z));
}

// The two level rows an output row reads.
struct RowSample {
    const std::uint8_t* const* g0;
    const std::uint8_t* const* g1;
    std::size_t y0, y1;
    __m128 fy;
    RowSample(const std::uint8_t* const* grid, std::size_t gcols, const AxisSample& s)
        : g0(grid + s.tile0 * gcols),
          g1(grid + s.tile1 * gcols),
          y0(std::size_t(s.px0) << 10),
          y1(std::size_t(s.px1) << 10),
          fy(_mm_set1_ps(s.weight)) {}

    // Premultiplied R, G, B, A as floats 0..255, in the scalar rule's order of operations.
    [[gnu::always_inline]] __m128 sample(const AxisSample& sx, bool bilinear) const {
        const __m128 p00 = load_texel(g0[sx.tile0] + y0 + sx.px0 * 4);
        if (!bilinear) return p00;
        const __m128 p10 = load_texel(g0[sx.tile1] + y0 + sx.px1 * 4);
        const __m128 p01 = load_texel(g1[sx.tile0] + y1 + sx.px0 * 4);
        const __m128 p11 = load_texel(g1[sx.tile1] + y1 + sx.px1 * 4);
        const __m128 fx = _mm_set1_ps(sx.weight);
        const __m128 top = _mm_add_ps(p00, _mm_mul_ps(_mm_sub_ps(p10, p00), fx));
        const __m128 bottom = _mm_add_ps(p01, _mm_mul_ps(_mm_sub_ps(p11, p01), fx));
        return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy));
    }
};

// A sampled pixel over the background, to B, G, R, A bytes.
struct PixelShade {
    __m128 colour[2];
    bool background;
    explicit PixelShade(const ViewRenderOptions& o)
        : background(o.background != ViewRenderOptions::Background::none) {
        for (int k = 0; k < 2; ++k)
            colour[k] = _mm_setr_ps(float(o.colours[k][0]), float(o.colours[k][1]),
                                    float(o.colours[k][2]), 0.0f);
    }
    [[gnu::always_inline]] void put(__m128 px, unsigned k, std::uint8_t* o) const {
        put(px, k, o, background);
    }
    [[gnu::always_inline]] void put(__m128 px, unsigned k, std::uint8_t* o, bool background) const {
        __m128 v = px;
        if (background) {
            const float a = _mm_cvtss_f32(_mm_shuffle_ps(px, px, _MM_SHUFFLE(3, 3, 3, 3))) / 255.0f;
            v = _mm_add_ps(_mm_mul_ps(colour[k & 1], _mm_set1_ps(1 - a)), px);
        }
        // to_byte on each lane, R and B swapped.
        v = _mm_min_ps(_mm_max_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_setzero_ps()),
                       _mm_set1_ps(255.0f));
        __m128i b = _mm_cvttps_epi32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)));
        b = _mm_packs_epi32(b, b);
        std::uint32_t r = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(b, b)));
        if (background) r |= 0xFF000000u;
        std::memcpy(o, &r, 4);
    }
};

using RowFn = void (*)(const AxisSample*, std::uint32_t, const RowSample&, std::uint8_t,
                       const PixelShade&, std::uint32_t, std::uint8_t*);

// One output row of a frame without rotation, sampled at the columns' precomputed places.
template <bool Bilinear, bool Background>
void shade_row_sse2(const AxisSample* cols, std::uint32_t width, const RowSample& row_in,
                    std::uint8_t parity, const PixelShade& shade_in, std::uint32_t outside,
                    std::uint8_t* o) {
    // Copies, so that the stores into the frame need not be assumed to change them.
    const RowSample row = row_in;
    const PixelShade shade = shade_in;
    for (std::uint32_t i = 0; i < width; ++i, o += 4) {
        if (!cols[i].inside)
            std::memcpy(o, &outside, 4);
        else
            shade.put(row.sample(cols[i], Bilinear), cols[i].parity ^ parity, o, Background);
    }
}

// The first step of RowSample::sample's bilinear rule for neighbours side by side in memory:
// the upper pair's blend in the low half, the lower pair's in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 blend_pairs_avx2(
    const std::uint8_t* upper, const std::uint8_t* lower, float fx) {
    const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper));
    const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower));
    const __m128i m = _mm_unpacklo_epi32(u, l);  // p00 p01 p10 p11
    const __m256 left = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(m));
    const __m256 right = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(m, m)));
    return _mm256_add_ps(left, _mm256_mul_ps(_mm256_sub_ps(right, left), _mm256_set1_ps(fx)));
}

// PixelShade::put for two pixels, one in each half.
[[gnu::target("avx2"), gnu::always_inline]] inline void put_pair_avx2(__m256 px, __m256 colour,
                                                                      bool background,
                                                                      std::uint8_t* o) {
    __m256 v = px;
    if (background) {
        const __m256 a = _mm256_div_ps(px, _mm256_set1_ps(255.0f));
        const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_permute_ps(a, 0xFF));
        v = _mm256_add_ps(_mm256_mul_ps(colour, rest), px);
    }
    v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()),
                      _mm256_set1_ps(255.0f));
    const __m256i w = _mm256_cvttps_epi32(_mm256_permute_ps(v, _MM_SHUFFLE(3, 0, 1, 2)));
    const __m128i h = _mm_packs_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
    __m128i b = _mm_packus_epi16(h, h);
    if (background) b = _mm_or_si128(b, _mm_set1_epi32(std::int32_t(0xFF000000u)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), b);
}

// shade_row_sse2 two pixels a step where both are inside and, for bilinear, have their
// neighbours side by side; the same operations on each lane, so the same bytes.
template <bool Bilinear, bool Background>
[[gnu::target("avx2")]] void shade_row_avx2(const AxisSample* cols, std::uint32_t width,
                                            const RowSample& row_in, std::uint8_t parity,
                                            const PixelShade& shade_in, std::uint32_t outside,
                                            std::uint8_t* o) {
    // Copies, so that the stores into the frame need not be assumed to change them.
    const RowSample row = row_in;
    const PixelShade shade = shade_in;
    __m256 colours[4];  // by the two pixels' checker squares
    for (int k = 0; k < 4; ++k)
        colours[k] = _mm256_set_m128(shade.colour[k >> 1], shade.colour[k & 1]);
    const __m256 fy = _mm256_set1_ps(_mm_cvtss_f32(row.fy));
    auto one = [&](const AxisSample& e, std::uint8_t* q) {
        if (!e.inside)
            std::memcpy(q, &outside, 4);
        else
            shade.put(row.sample(e, Bilinear), e.parity ^ parity, q, Background);
    };
    std::uint32_t i = 0;
    for (; i + 1 < width; i += 2, o += 8) {
        const AxisSample& c = cols[i];
        const AxisSample& d = cols[i + 1];
        const bool pair = Bilinear ? c.adjacent && d.adjacent : c.inside && d.inside;
        if (!pair) {
            one(c, o);
            one(d, o + 4);
            continue;
        }
        __m256 px;
        if (Bilinear) {
            const __m256 tc = blend_pairs_avx2(row.g0[c.tile0] + row.y0 + c.px0 * 4,
                                               row.g1[c.tile0] + row.y1 + c.px0 * 4, c.weight);
            const __m256 td = blend_pairs_avx2(row.g0[d.tile0] + row.y0 + d.px0 * 4,
                                               row.g1[d.tile0] + row.y1 + d.px0 * 4, d.weight);
            const __m256 top = _mm256_permute2f128_ps(tc, td, 0x20);
            const __m256 bottom = _mm256_permute2f128_ps(tc, td, 0x31);
            px = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy));
        } else {
            std::int32_t pc, pd;
            std::memcpy(&pc, row.g0[c.tile0] + row.y0 + c.px0 * 4, 4);
            std::memcpy(&pd, row.g0[d.tile0] + row.y0 + d.px0 * 4, 4);
            px = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_setr_epi32(pc, pd, 0, 0)));
        }
        const unsigned k = ((c.parity ^ parity) & 1) | (((d.parity ^ parity) & 1) << 1);
        put_pair_avx2(px, colours[k], Background, o);
    }
    if (i < width) one(cols[i], o);
}

}  // namespace

// The level tiles of a frame, each made once. Several render threads drawing one frame need
// the same few tiles of a high level, each of which stands on thousands of level 0 tiles: a
// render claims the missing tiles nobody makes yet and makes those on the workers, then waits
// for the ones others make. Waiting is only safe outside the worker arena (a worker that
// waited could be the one whose work another maker needs), so inside it a render makes
// whatever it misses, as before.
void LevelTileFetch::fetch(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                           std::uint32_t L, std::int64_t tc0, std::int64_t tr0, std::int64_t tcols,
                           std::vector<ViewTile>& tiles, const ViewRenderOptions& options) {
    const auto key_of = [&](std::size_t i) {
        return ViewTileKey{L, std::int32_t(tc0 + std::int64_t(i) % tcols),
                           std::int32_t(tr0 + std::int64_t(i) / tcols)};
    };
    // The frame's level and the one below are kept; the levels under those were only the way
    // there, and holding them would double the memory a picture at fit takes. A change then
    // composites the few level 0 tiles under a changed tile of the level below again.
    const std::uint32_t keep_from = L > 0 ? L - 1 : 0;
    const auto make_at = [&](std::size_t i) {
        const ViewTileKey k = key_of(i);
        tiles[i] = make(cache, doc, stamp, k.level, k.col, k.row, options, keep_from);
    };
    const bool may_wait =
        tbb::this_task_arena::current_thread_index() == tbb::task_arena::not_initialized;
    if (!may_wait) {
        common::parallel_for(tiles.size(), make_at);
        return;
    }
    std::vector<std::size_t> mine, theirs;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const ViewTileKey k = key_of(i);
        if (level_tile_outside(doc, k)) {
            tiles[i] = cache.blank_;
            continue;
        }
        switch (cache.claim(k, tiles[i])) {
            case ViewCache::Claim::cached:
                break;
            case ViewCache::Claim::mine:
                mine.push_back(i);
                break;
            case ViewCache::Claim::theirs:
                theirs.push_back(i);
                break;
        }
    }
    // A claim is given up even when the making throws, or the others would wait forever.
    struct Release {
        ViewCache& cache;
        const std::vector<ViewTileKey>& keys;
        ~Release() {
            for (const ViewTileKey& k : keys) cache.release(k);
        }
    };
    {
        std::vector<ViewTileKey> claimed;
        claimed.reserve(mine.size());
        for (std::size_t i : mine) claimed.push_back(key_of(i));
        const Release release{cache, claimed};
        common::parallel_for(mine.size(), [&](std::size_t j) { make_at(mine[j]); });
    }
    // What the others made is in the cache unless a change came in the meantime (then it was
    // not stored) or the budget pushed it out; either way this render makes it itself.
    for (std::size_t i : theirs) cache.wait_until_made(key_of(i));
    std::vector<std::size_t> missed;
    for (std::size_t i : theirs) {
        if (auto hit = cache.lookup(key_of(i)))
            tiles[i] = *hit;
        else
            missed.push_back(i);
    }
    common::parallel_for(missed.size(), [&](std::size_t j) { make_at(missed[j]); });
}

namespace {

RowFn pick_row_fn(bool bilinear, bool background) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return bilinear ? (background ? shade_row_avx2<true, true> : shade_row_avx2<true, false>)
                        : (background ? shade_row_avx2<false, true> : shade_row_avx2<false, false>);
    return bilinear ? (background ? shade_row_sse2<true, true> : shade_row_sse2<true, false>)
                    : (background ? shade_row_sse2<false, true> : shade_row_sse2<false, false>);
}

}  // namespace

std::vector<std::uint8_t> render_view_mipmapped(ViewCache& cache, const Document& doc,
                                                std::uint64_t stamp, const ViewTransform& v,
                                                std::uint32_t width, std::uint32_t height,
                                                const ViewRenderOptions& options) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4, 0);
    if (width == 0 || height == 0) return out;
    const std::uint32_t n = top_view_level(doc);
    const double s = v.scale();
    std::uint32_t L = 0;
    bool bilinear = options.smooth;
    if (s < 1) {
        const double lv = std::floor(std::log2(1.0 / s));
        L = std::uint32_t(std::clamp(lv, 0.0, double(n)));
        bilinear = true;
    }
    const double u = double(std::uint64_t(1) << L);
    const bool checker = options.background == ViewRenderOptions::Background::checkerboard;
    const double q = checker ? double(std::max(options.square, 1u)) / s : 1.0;
    const double W = doc.width, H = doc.height;
    const double det = v.a * v.d - v.b * v.c;
    const bool invertible = std::isfinite(det) && det != 0;
    auto inverse = [&](double X, double Y, double& x, double& y) {
        X -= v.e, Y -= v.f;
        x = (v.d * X - v.c * Y) / det;
        y = (-v.b * X + v.a * Y) / det;
    };
    // Level pixels of the document: the clamp range of the bilinear neighbours.
    const std::int64_t lw = std::int64_t(std::ceil(W / u)), lh = std::int64_t(std::ceil(H / u));
    const std::int64_t max_x = std::max<std::int64_t>(lw - 1, 0),
                       max_y = std::max<std::int64_t>(lh - 1, 0);

    // The tiles the view can touch: those under the inverse image of the output rect.
    std::int64_t tc0 = 0, tc1 = -1, tr0 = 0, tr1 = -1;
    if (invertible && lw > 0 && lh > 0) {
        double xs[4], ys[4];
        inverse(0, 0, xs[0], ys[0]);
        inverse(width, 0, xs[1], ys[1]);
        inverse(0, height, xs[2], ys[2]);
        inverse(width, height, xs[3], ys[3]);
        const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
        const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
        auto level_px = [&](double d, std::int64_t hi) {
            if (!(d == d)) return std::int64_t(0);
            return std::int64_t(std::clamp(std::floor(d / u), 0.0, double(hi)));
        };
        tc0 = level_px(x0 - u, max_x) >> 8, tc1 = level_px(x1 + u, max_x) >> 8;
        tr0 = level_px(y0 - u, max_y) >> 8, tr1 = level_px(y1 + u, max_y) >> 8;
    }
    const std::int64_t tcols = tc1 - tc0 + 1, trows = tr1 - tr0 + 1;
    std::vector<ViewTile> tiles(tcols > 0 && trows > 0 ? std::size_t(tcols * trows) : 0);
    LevelTileFetch::fetch(cache, doc, stamp, L, tc0, tr0, tcols, tiles, options);
    // Building missing tiles stores their lower levels too, and under a tight budget those
    // stores can push out level tiles this render fetched earlier; keeping the frame's own
    // tiles as the most recent lets the next frame of the same view hit them all.
    if (L > 0)
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] != cache.blank_)
                cache.retain({L, std::int32_t(tc0 + std::int64_t(i) % tcols),
                              std::int32_t(tr0 + std::int64_t(i) / tcols)},
                             tiles[i], stamp);
    // Tile rows and columns one past the frame's range point at the blank tile, so a sample
    // outside the fetched tiles reads zeros.
    const std::int64_t gx = std::max<std::int64_t>(tcols, 0), gy = std::max<std::int64_t>(trows, 0);
    const std::size_t gcols = std::size_t(gx) + 1;
    std::vector<const std::uint8_t*> grid(gcols * std::size_t(gy + 1), cache.blank_->data());
    for (std::size_t r = 0; r < std::size_t(gy); ++r)
        for (std::size_t c = 0; c < std::size_t(gx); ++c)
            grid[r * gcols + c] = tiles[r * std::size_t(gx) + c]->data();
    const AxisParams px_axis{W, 1.0 / u, max_x, tc0, gx, q, bilinear, checker};
    const AxisParams py_axis{H, 1.0 / u, max_y, tr0, gy, q, bilinear, checker};
    const PixelShade shade(options);
    std::uint32_t outside;
    std::memcpy(&outside, options.outside.data(), 4);
    auto fill_outside = [&](std::uint8_t* o, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) std::memcpy(o + 4 * i, &outside, 4);
    };

    // Without rotation or shear an output column always maps to the same document x and a row
    // to the same y (the cross terms are zeros), so each axis is sampled once per frame.
    const bool separable = invertible && v.b == 0 && v.c == 0 && std::isfinite(v.a) &&
                           std::isfinite(v.d) && std::isfinite(v.e) && std::isfinite(v.f);
    if (separable) {
        std::vector<AxisSample> cols(width), rows(height);
        for (std::uint32_t i = 0; i < width; ++i) {
            double x, y;
            inverse(i + 0.5, 0.5, x, y);
            cols[i] = axis_sample(x, px_axis);
        }
        for (std::uint32_t j = 0; j < height; ++j) {
            double x, y;
            inverse(0.5, double(j) + 0.5, x, y);
            rows[j] = axis_sample(y, py_axis);
        }
        const RowFn shade_row = pick_row_fn(bilinear, shade.background);
        common::parallel_for_chunks(height, [&](std::size_t j0, std::size_t j1) {
            for (std::size_t j = j0; j < j1; ++j) {
                std::uint8_t* o = out.data() + j * std::size_t(width) * 4;
                if (!rows[j].inside)
                    fill_outside(o, width);
                else
                    shade_row(cols.data(), width, RowSample(grid.data(), gcols, rows[j]),
                              rows[j].parity, shade, outside, o);
            }
        });
        return out;
    }

    common::parallel_for(height, [&](std::size_t j) {
        std::uint8_t* o = out.data() + j * std::size_t(width) * 4;
        if (!invertible) {
            fill_outside(o, width);
            return;
        }
        for (std::uint32_t i = 0; i < width; ++i, o += 4) {
            double x, y;
            inverse(i + 0.5, double(j) + 0.5, x, y);
            const AxisSample sx = axis_sample(x, px_axis);
            const AxisSample sy = axis_sample(y, py_axis);
            if (!sx.inside || !sy.inside) {
                std::memcpy(o, &outside, 4);
                continue;
            }
            const RowSample row(grid.data(), gcols, sy);
            shade.put(row.sample(sx, bilinear), sx.parity ^ sy.parity, o);
        }
    });
    return out;
}

}  // namespace raster
