#include "raster/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "common/pool.h"
#include "raster/composite.h"
#include "raster/kernels.h"
#include "raster/shown_bytes.h"
#include "raster/simd_lanes.h"
#include "raster/stroke_view_copies.h"
#include "raster/view_level.h"
#include "raster/view_render_internal.h"
#include "raster/view_render_wait.h"

namespace raster {

using namespace view_detail;

namespace {

std::uint8_t to_byte(float v) {
    const float c = std::clamp(v + 0.5f, 0.0f, 255.0f);
    return std::uint8_t(c);
}

#if defined(__x86_64__)
// Two pixels' bytes as whole numbers, one a lane.
__attribute__((target("avx2"))) inline __m256i shown_two(const float* p) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 k255 = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256 alpha_lane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const __m256 v = _mm256_loadu_ps(p);
    const __m256 raw = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 a = _mm256_min_ps(_mm256_max_ps(raw, zero), one);
    const __m256 colour =
        _mm256_and_ps(_mm256_div_ps(v, raw), _mm256_cmp_ps(raw, zero, _CMP_GT_OQ));
    __m256 c = _mm256_min_ps(_mm256_max_ps(colour, zero), one);
    c = _mm256_or_ps(_mm256_andnot_ps(alpha_lane, c), _mm256_and_ps(alpha_lane, one));
    __m256 r = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(c, a), k255), half);
    r = _mm256_min_ps(_mm256_max_ps(r, zero), k255);
    return _mm256_cvttps_epi32(r);
}

// render_level0's four-lane steps for straight-shown rgb on eight lanes, four pixels a step:
// every lane takes the same operations in the same order, so the bytes are the same. Returns
// how many of `count` pixels it did (none without the lanes).
__attribute__((target("avx2"))) std::size_t shown_bytes_avx2(const float* s, std::uint8_t* o,
                                                             std::size_t count) {
    // Packing works within each half: pixels 0 2 | 1 3 as words, then as bytes twice over.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, s += 16) {
        const __m256i words = _mm256_packs_epi32(shown_two(s), shown_two(s + 8));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m256i pixels = _mm256_permutevar8x32_epi32(bytes, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i * 4), _mm256_castsi256_si128(pixels));
    }
    return i;
}

std::size_t shown_bytes_lanes(const float* s, std::uint8_t* o, std::size_t count) {
    return kernel_lanes() == KernelLanes::avx2 ? shown_bytes_avx2(s, o, count) : 0;
}
#else
std::size_t shown_bytes_lanes(const float*, std::uint8_t*, std::size_t) {
    return 0;
}
#endif

namespace sse2_steps {

using Lanes = simd::Sse2;

#include "raster/view_render_lanes.inc"

}  // namespace sse2_steps

#if defined(__x86_64__)
RASTER_AVX2_BEGIN

namespace avx2_steps {

using Lanes = simd::Avx2;

#include "raster/view_render_lanes.inc"

}  // namespace avx2_steps

RASTER_AVX2_END
#endif

std::size_t shown_colour_bytes_lanes(const float* rgb, const float* alpha, std::size_t stride,
                                     std::uint8_t* o, std::size_t count) {
#if defined(__x86_64__)
    if (kernel_lanes() == KernelLanes::avx2)
        return avx2_steps::shown_colour_bytes(rgb, alpha, stride, o, count);
#endif
    return sse2_steps::shown_colour_bytes(rgb, alpha, stride, o, count);
}

}  // namespace

namespace view_detail {

std::size_t unpremultiplied_colours_lanes(const float* p, float* colour, std::size_t count) {
#if defined(__x86_64__)
    if (kernel_lanes() == KernelLanes::avx2)
        return avx2_steps::unpremultiplied_colours(p, colour, count);
#endif
    return sse2_steps::unpremultiplied_colours(p, colour, count);
}

void shown_colour_bytes(const float* rgb, const float* alpha, std::size_t stride, std::uint8_t* out,
                        std::size_t count) {
    std::size_t i = shown_colour_bytes_lanes(rgb, alpha, stride, out, count);
    for (; i < count; ++i) {
        const float a = std::clamp(alpha[i * stride], 0.0f, 1.0f);
        std::uint8_t* o = &out[i * 4];
        for (unsigned c = 0; c < 3; ++c) {
            const float v = std::min(std::max(0.0f, rgb[i * 3 + c]), 1.0f) * a * 255.0f + 0.5f;
            o[c] = std::uint8_t(std::min(255.0f, std::max(0.0f, v)));
        }
        o[3] = to_byte(a * 255.0f);
    }
}

}  // namespace view_detail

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
        options.display_profile ? options.display_profile : colour::srgb_profile();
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
        if (made.ok() && !leaves_colours_as_they_are(made.value(), mode))
            t = std::move(made.value());
    }
    e = ViewCache::TransformEntry{mode, source, target, t};
    return t;
}

bool leaves_colours_as_they_are(const ColourTransform& t, ColourMode mode) {
    // A camera's sRGB profile shown on an sRGB screen: the transform is the identity but for
    // the rounding of the profiles' numbers, and running it on every pixel of every tile made
    // colour-managed pictures several times as slow to show as plain ones. A lattice of
    // colours with every grey between decides it: another gamut or tone curve moves many
    // levels somewhere on it (gamma 2.2 against sRGB's curve some five in the shadows).
    if (mode != ColourMode::rgb && mode != ColourMode::gray) return false;
    const unsigned cc = colour_channels(mode);
    constexpr int steps = 17;
    std::vector<float> in;
    for (int g = 0; g < 256; ++g)
        for (unsigned c = 0; c < cc; ++c) in.push_back(float(g) / 255.0f);
    if (cc == 3)
        for (int r = 0; r < steps; ++r)
            for (int g = 0; g < steps; ++g)
                for (int b = 0; b < steps; ++b)
                    for (const int v : {r, g, b}) in.push_back(float(v) / float(steps - 1));
    const std::size_t n = in.size() / cc;
    std::vector<float> out(n * 3, -1.0f);
    if (!convert_colour_mode(out, in, t).ok()) return false;
    for (std::size_t i = 0; i < n; ++i)
        for (unsigned c = 0; c < 3; ++c)
            if (!(std::abs(out[i * 3 + c] - in[i * cc + (cc == 3 ? c : 0)]) <= kept_difference))
                return false;
    return true;
}

void shown_bytes_through(std::span<const float> composited, ColourMode mode,
                         const ColourTransform* t, std::optional<unsigned> channel,
                         std::uint8_t* out, bool screen_road) {
    const unsigned cc = colour_channels(mode);
    const std::size_t ch = cc + 1, count = composited.size() / ch;
    const float* b = composited.data();
    std::vector<float> rgb(count * 3, 0.0f);
    std::vector<float> colour(count * cc);
    std::size_t i = cc == 3 ? unpremultiplied_colours_lanes(b, colour.data(), count) : 0;
    for (; i < count; ++i) {
        const float* p = &b[i * ch];
        const float a = p[cc];
        for (unsigned c = 0; c < cc; ++c) colour[i * cc + c] = a > 0 ? p[c] / a : 0.0f;
    }
    if (channel && *channel < cc) {
        const unsigned k = *channel;
        for (std::size_t j = 0; j < count; ++j) {
            float v = colour[j * cc + k];
            if (mode == ColourMode::cmyk) v = 1 - v;
            rgb[j * 3] = rgb[j * 3 + 1] = rgb[j * 3 + 2] = v;
        }
    } else if (screen_road && t && t->prepared && t->source != ColourMode::gray &&
               t->target == ColourMode::rgb) {
        // Only shown: the screen's road, within a level of the exact one and many times quicker.
        expand_stored_colours(colour, t->source);
        if (!t->prepared->run_for_screen(colour.data(), rgb.data(), count).ok())
            std::fill(rgb.begin(), rgb.end(), 0.0f);
    } else if (!t || !convert_colour_mode(rgb, colour, *t).ok()) {
        std::fill(rgb.begin(), rgb.end(), 0.0f);
    }
    shown_colour_bytes(rgb.data(), b + cc, ch, out, count);
}

namespace {

// The document's colours go to the screen without a transform.
bool shows_as_is(ViewCache& cache, const Document& doc, const ViewRenderOptions& options) {
    if (!doc.profile && !options.display_profile) return true;
    return !display_transform(cache, doc.profile, doc.mode, options);
}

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
    const std::shared_ptr<const SampleBuffer> samples = opaque_tile_samples(*img, col, row);
    if (!samples) return std::nullopt;
    // The layer's own bytes, shared rather than copied: a tile's samples never change, and a
    // big dab would otherwise copy hundreds of them on every event only to shrink them.
    return ViewTile(samples, &samples->u8());
}

// The half-size copy a level 0 tile of opaque_layer_tile's kind came with, none when it has
// none or is not of that kind (then the tile is made and shrunk as any other).
Tile::Half8 opaque_layer_half(ViewCache& cache, const Document& doc, std::int32_t col,
                              std::int32_t row, const ViewRenderOptions& options) {
    if (options.channel || !shows_as_is(cache, doc, options)) return nullptr;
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

}  // namespace

namespace view_detail {

std::shared_ptr<const SampleBuffer> opaque_tile_samples(const TiledImage& image, std::int32_t col,
                                                        std::int32_t row) {
    const TileRef t = image.tile({col, row});
    if (!t || (t->part() && !t->part()->whole_opaque()) || t->lost()) return nullptr;
    const std::shared_ptr<const SampleBuffer> samples = t->load();
    if (!samples || samples->size() != view_tile_bytes || t->lost()) return nullptr;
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
    if (opaque != Tile::Opaque8::yes) return nullptr;
    return samples;
}

ViewTile render_level0(ViewCache& cache, const Document& doc, std::int32_t col, std::int32_t row,
                       const ViewRenderOptions& options, bool look_up, std::uint32_t rows) {
    Rect r = TileKey{col, row}.rect();
    r.y1 = r.y0 + std::int32_t(std::min<std::uint32_t>(rows, 256));
    if (!options.channel && shows_as_is(cache, doc, options)) {
        if (auto tile = opaque_layer_tile(doc, col, row)) return *tile;
        if (look_up)
            if (auto tile = looked_up_tile(cache, doc, col, row, options, nullptr)) return *tile;
    } else if (!options.channel && look_up) {
        const std::optional<ColourTransform> t =
            display_transform(cache, doc.profile, doc.mode, options);
        if (t)
            if (auto tile = looked_up_tile(cache, doc, col, row, options, &*t)) return *tile;
    }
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
            i = shown_bytes_lanes(b.data.data(), out->data(), count);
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
    shown_bytes_through({b.data.data(), count * ch}, doc.mode, t ? &*t : nullptr, options.channel,
                        out->data(), true);
    return out;
}

}  // namespace view_detail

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

void shrink_view_box(const std::uint8_t* s, std::size_t side, std::size_t stride, std::uint8_t* out,
                     std::size_t out_stride) {
    shrink_box(s, side, stride, out, out_stride);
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

// Whether the screen's bytes bend the picture's colours: a transform to the screen (gamut
// clipping, another tone curve) or an adjustment seen (a curve, Levels' clip). The mean of a
// box of bent pixels is then not the bent mean of the box, which the first look at the shown
// level shows, and over grain the two lie tens of levels apart.
bool bends_colours(ViewCache& cache, const Document& doc, const ViewRenderOptions& options) {
    const auto adjusts = [](const auto& self, const LayerList& layers) -> bool {
        for (const Layer& l : layers) {
            if (!l.visible) continue;
            if (std::holds_alternative<AdjustmentContent>(l.kind)) return true;
            if (const auto* g = std::get_if<GroupContent>(&l.kind))
                if (self(self, g->children)) return true;
        }
        return false;
    };
    return adjusts(adjusts, doc.layers) || !shows_as_is(cache, doc, options);
}

// A level tile of a picture whose colours the screen bends, made as its first look is: the
// layers reduced to the level first, then composited and shown, so that the tiles replacing a
// first look show what it showed. Only the quarters `clean` leaves out are drawn; the others
// come from `old`. None where the reduction would not show the same picture.
std::optional<ViewTile> reduced_first_tile(ViewCache& cache, const Document& doc,
                                           std::uint32_t level, std::int32_t col, std::int32_t row,
                                           const ViewRenderOptions& options, const ViewTile& old,
                                           std::uint8_t clean) {
    const std::optional<Document> reduced =
        reduced_document_tile(doc, level, TileKey{col, row}, std::uint8_t(~clean & 0xF),
                              cache.reductions(), !cache.cuts_tile_by_tile());
    if (!reduced) return std::nullopt;
    ViewTile made = render_level0(cache, *reduced, col, row, options);
    if (!clean) return made;
    auto out = std::make_shared<std::vector<std::uint8_t>>(*made);
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
        if (!((clean >> quarter) & 1)) continue;
        const std::size_t at = ((quarter >> 1) * 128 * 256 + (quarter & 1) * 128) * 4;
        for (std::size_t y = 0; y < 128; ++y)
            std::memcpy(out->data() + at + y * 1024, old->data() + at + y * 1024, 128 * 4);
    }
    return out;
}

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
                              const ViewRenderOptions& options, std::uint32_t keep_from,
                              const RenderCancelled* cancelled) {
    if (level_tile_outside(doc, {level, col, row})) return cache.blank_;
    const ViewTileKey key{level, col, row};
    if (auto hit = cache.lookup(key)) return *hit;
    if (cancelled && *cancelled && (*cancelled)()) return nullptr;
    ViewTile tile;
    std::optional<ViewCache::Stale> stale;
    if (level > 0 && level <= deepest_reduced_level && bends_colours(cache, doc, options)) {
        stale = cache.take_stale(key);
        const bool whole = stale && stale->tile->size() == view_tile_bytes;
        if (auto made = reduced_first_tile(cache, doc, level, col, row, options,
                                           whole ? stale->tile : nullptr, whole ? stale->clean : 0))
            tile = std::move(*made);
        else if (stale)
            cache.put_back_stale(key, std::move(*stale));
    }
    if (!tile && level == 0) {
        tile = render_level0(cache, doc, col, row, options);
    } else if (!tile) {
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
                halves[i] = opaque_layer_half(cache, doc, 2 * col + std::int32_t(i & 1),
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
                    h[k] = opaque_layer_half(cache, doc, 2 * below.col + std::int32_t(k & 1),
                                             2 * below.row + std::int32_t(k >> 1), options);
                    all = bool(h[k]);
                }
                if (all) quads[i] = std::move(h);
            }
        common::parallel_for(n, [&](std::size_t j) {
            const std::size_t i = redraw[j];
            if (halves[i] || q[i] || quads[i][0]) return;
            q[i] = make(cache, doc, stamp, level - 1, 2 * col + std::int32_t(i & 1),
                        2 * row + std::int32_t(i >> 1), options, keep_from, cancelled);
        });
        // A quarter left unmade: the render was cancelled. The tile as it was goes back, so
        // that the render that comes instead still redraws only what the change touched.
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = redraw[j];
            if (halves[i] || q[i] || quads[i][0]) continue;
            if (old) cache.put_back_stale(key, *old);
            return nullptr;
        }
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
thread_local bool makes_rather_than_waits = false;
}  // namespace

MakeRatherThanWait::MakeRatherThanWait(bool on) : before_(makes_rather_than_waits) {
    makes_rather_than_waits = before_ || on;
}

MakeRatherThanWait::~MakeRatherThanWait() {
    makes_rather_than_waits = before_;
}

bool MakeRatherThanWait::here() {
    return makes_rather_than_waits;
}

// The level tiles of a frame, each made once. Several render threads drawing one frame need
// the same few tiles of a high level, each of which stands on thousands of level 0 tiles: a
// render claims the missing tiles nobody makes yet and makes those on the workers, then waits
// for the ones others make. A worker of the pool may wait too: it holds only the chunk in its
// hands, a maker's own loop goes on with the maker's thread working in it, and a render gives
// its claims up before it waits, holding only those of the coarser levels it was called for,
// so no wait closes a circle.
bool LevelTileFetch::fetch(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                           std::uint32_t L, std::int64_t tc0, std::int64_t tr0, std::int64_t tcols,
                           std::vector<ViewTile>& tiles, const ViewRenderOptions& options,
                           const RenderCancelled* cancelled) {
    const auto stopped = [&] { return cancelled && *cancelled && (*cancelled)(); };
    const auto all_there = [&] {
        return std::all_of(tiles.begin(), tiles.end(), [](const ViewTile& t) { return bool(t); });
    };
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
        tiles[i] = make(cache, doc, stamp, k.level, k.col, k.row, options, keep_from, cancelled);
    };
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
    // not stored) or the budget pushed it out; either way this render makes it itself, as it
    // does at once on a thread that makes rather than waits.
    const bool waits = !MakeRatherThanWait::here();
    for (std::size_t i : theirs) {
        if (stopped()) return false;
        if (waits) cache.wait_until_made(key_of(i));
    }
    std::vector<std::size_t> missed;
    for (std::size_t i : theirs) {
        if (auto hit = cache.lookup(key_of(i)))
            tiles[i] = *hit;
        else
            missed.push_back(i);
    }
    common::parallel_for(missed.size(), [&](std::size_t j) { make_at(missed[j]); });
    return all_there();
}

}  // namespace raster
