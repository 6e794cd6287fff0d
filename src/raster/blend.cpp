/*
 * Combines a source with a backdrop, for single pixels and for whole rows. The formulas at the top
 * work on straight colour; the compositing functions divide premultiplied samples by their alpha,
 * call blend_any and weight the result back by coverage. The span functions turn the run-time mode
 * into a compile-time constant through with_blend_mode and pick a row kernel by mode, channel
 * count and processor, falling back to a per-pixel loop for a mode value they do not know. Scalar
 * and vector rows repeat the same float operations in the same order, so a change to one formula
 * has to be made in its twins as well.
 */
#include "raster/blend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "common/luma.h"

#include "raster/kernels.h"
#include "raster/simd_lanes.h"
#include "raster/unit_clamp.h"

namespace raster {

namespace {

// The white-backdrop test comes first, so white stays white even under a black source; the second
// test keeps the division away from zero. With cb = 0.8 and cs = 0.5 the result is 1 - 0.2 / 0.5 =
// 0.6.
inline float burn(float cb, float cs) {
    if (cb >= 1) return 1;
    if (cs <= 0) return 0;
    return 1 - std::min(1.0f, (1 - cb) / cs);
}
// Mirrors burn: a black backdrop stays black even under a white source, and cs >= 1 is caught
// before 1 - cs becomes zero. With cb = 0.3 and cs = 0.4 the result is 0.3 / 0.6 = 0.5.
inline float dodge(float cb, float cs) {
    if (cb <= 0) return 0;
    if (cs >= 1) return 1;
    return std::min(1.0f, cb / (1 - cs));
}

// Forced inline so that a constant m removes the switch from the row loops. Whether cb and cs
// arrive clamped to 0..1 is settled per mode in blend_any, not here.
[[gnu::always_inline]] inline float separable(BlendMode m, float cb, float cs) {
    switch (m) {
        case BlendMode::darken:
            return std::min(cb, cs);
        case BlendMode::multiply:
            return cb * cs;
        case BlendMode::color_burn:
            return burn(cb, cs);
        case BlendMode::linear_burn:
            return std::max(0.0f, cb + cs - 1);
        case BlendMode::lighten:
            return std::max(cb, cs);
        case BlendMode::screen:
            return cb + cs - cb * cs;
        case BlendMode::color_dodge:
            return dodge(cb, cs);
        case BlendMode::linear_dodge:
            // The plain sum has no cap at this point: 0.7 and 0.6 give 1.3, whereas linear_light
            // below clamps.
            return cb + cs;
        case BlendMode::overlay:
            // The backdrop picks the half: up to 0.5 it multiplies with 2 * cb, above that it
            // screens with 2 * cb - 1. For cs = 0.6, cb = 0.25 gives 0.3 and cb = 0.75 gives 0.8.
            // Both halves yield cs at cb = 0.5, so there is no jump. hard_light is the same with
            // the roles exchanged.
            return cb <= 0.5f ? 2 * cb * cs : cs + (2 * cb - 1) - (2 * cb - 1) * cs;
        case BlendMode::soft_light:
            return cs <= 0.5f ? 2 * cb * cs + cb * cb * (1 - 2 * cs)
                              : 2 * cb * (1 - cs) + std::sqrt(cb) * (2 * cs - 1);
        case BlendMode::hard_light:
            return cs <= 0.5f ? 2 * cb * cs : cb + (2 * cs - 1) - (2 * cs - 1) * cb;
        case BlendMode::vivid_light:
            // Each half of the source range is stretched to 0..1 first: cs = 0.25 burns with 0.5
            // and cs = 0.75 dodges with 0.5. At cs = 0.5 burn gets 1 and leaves the backdrop as it
            // was.
            return cs <= 0.5f ? burn(cb, 2 * cs) : dodge(cb, 2 * (cs - 0.5f));
        case BlendMode::linear_light:
            return clamp01(cb + 2 * cs - 1);
        case BlendMode::pin_light:
            // A dark source sets a ceiling and a light one a floor: cs = 0.3 caps the backdrop at
            // 0.6, cs = 0.8 lifts it to at least 0.6.
            return cs <= 0.5f ? std::min(cb, 2 * cs) : std::max(cb, 2 * cs - 1);
        case BlendMode::hard_mix:
            return cb + cs >= 1 ? 1.0f : 0.0f;
        case BlendMode::difference:
            return std::abs(cb - cs);
        case BlendMode::exclusion:
            return cb + cs - 2 * cb * cs;
        case BlendMode::subtract:
            return std::max(0.0f, cb - cs);
        case BlendMode::divide:
            // A zero source must not reach the division; the result is white, except that black
            // over black stays black.
            if (cs <= 0) return cb > 0 ? 1.0f : 0.0f;
            return std::min(1.0f, cb / cs);
        default:
            return cs;  // pass-through, normal, dissolve
    }
}

// The last comparison relies on the enum's order: hue and whatever follows it count as modes that
// mix channels. lane_separable repeats this test at compile time and must agree with it.
inline bool non_separable(BlendMode m) {
    return m == BlendMode::darker_color || m == BlendMode::lighter_color || m >= BlendMode::hue;
}

struct C3 {
    float v[3];
};

inline float lum3(const C3& c) {
    return common::blend_luma(c.v[0], c.v[1], c.v[2]);
}
inline float max3(const C3& c) {
    return std::max(c.v[0], std::max(c.v[1], c.v[2]));
}
inline float min3(const C3& c) {
    return std::min(c.v[0], std::min(c.v[1], c.v[2]));
}

// Scales the distances from the luminance l, so l itself is kept while the lowest channel lands on
// 0 or the highest on 1. For (1.2, 0.5, 0.5), l is 0.71 and the result is about (1, 0.586, 0.586),
// again with luminance 0.71. The 1e-9 tests skip a colour with practically no spread, where the
// divisor would vanish.
inline C3 clip_color3(C3 c) {
    const float l = lum3(c), n = min3(c), x = max3(c);
    if (n < 0 && l - n > 1e-9f)
        for (float& v : c.v) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 1e-9f)
        for (float& v : c.v) v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

// The luminance weights add up to 1, so the same d on each channel moves the luminance by d and
// leaves the differences between channels alone. The shift can push channels out of range, hence
// the clip afterwards.
inline C3 set_lum3(C3 c, float l) {
    const float d = l - lum3(c);
    for (float& v : c.v) v += d;
    return clip_color3(c);
}

// Moves the lowest channel to 0 and the highest to s, and places the middle one in proportion:
// (0.2, 0.8, 0.5) with s = 0.3 becomes (0, 0.3, 0.15). A gray input has no hue to stretch and
// gives three zeros.
inline C3 set_sat3(C3 c, float s) {
    int imax = 0, imin = 0;
    for (int i = 1; i < 3; ++i) {
        if (c.v[i] > c.v[imax]) imax = i;
        if (c.v[i] < c.v[imin]) imin = i;
    }
    C3 r{{0, 0, 0}};
    if (c.v[imax] > c.v[imin]) {
        // The indices add up to 3, so this is the one left over. It needs imax and imin to differ,
        // which the test above ensures.
        const int imid = 3 - imax - imin;
        r.v[imid] = (c.v[imid] - c.v[imin]) * s / (c.v[imax] - c.v[imin]);
        r.v[imax] = s;
    }
    return r;
}

// rgb and cmyk: the first three channels, clamped; the fourth (cmyk black) is copied.
[[gnu::always_inline]] inline void non_separable_rgb(BlendMode m, bool cmyk, const float* cb_in,
                                                     const float* cs_in, float* out) {
    C3 cb{{clamp01(cb_in[0]), clamp01(cb_in[1]), clamp01(cb_in[2])}};
    C3 cs{{clamp01(cs_in[0]), clamp01(cs_in[1]), clamp01(cs_in[2])}};
    C3 r;
    // In cmyk, black follows the colour for the darker and lighter modes and comes from the source
    // for luminosity; hue, saturation and color keep the backdrop's.
    bool black_from_source = false;
    switch (m) {
        case BlendMode::darker_color:
            // The comparison is strict, so equal luminances keep the backdrop, black included.
            black_from_source = lum3(cs) < lum3(cb);
            r = black_from_source ? cs : cb;
            break;
        case BlendMode::lighter_color:
            black_from_source = lum3(cs) > lum3(cb);
            r = black_from_source ? cs : cb;
            break;
        case BlendMode::hue:
            // Saturation is set before luminance because stretching the channels changes their
            // luminance; in the other order the backdrop's luminance would be lost.
            r = set_lum3(set_sat3(cs, max3(cb) - min3(cb)), lum3(cb));
            break;
        case BlendMode::saturation:
            r = set_lum3(set_sat3(cb, max3(cs) - min3(cs)), lum3(cb));
            break;
        case BlendMode::color:
            r = set_lum3(cs, lum3(cb));
            break;
        default:  // luminosity
            r = set_lum3(cb, lum3(cs));
            black_from_source = true;
            break;
    }
    out[0] = r.v[0], out[1] = r.v[1], out[2] = r.v[2];
    // Without cmyk, out[3] is left unwritten, so a caller that reads four floats has to fill it
    // itself.
    if (cmyk) out[3] = black_from_source ? cs_in[3] : cb_in[3];
}

// Treats the second and third samples as a point around the neutral centre 0.5: chroma is its
// distance, hue its angle. Samples 0.8 and 0.9 are offsets 0.3 and 0.4, a chroma of 0.5. A neutral
// colour has no angle of its own; atan2 then gives 0.
inline void non_separable_lab(BlendMode m, const float* cb, const float* cs, float* out) {
    auto chroma = [](const float* p) { return std::hypot(p[1] - 0.5f, p[2] - 0.5f); };
    auto hue = [](const float* p) { return std::atan2(p[2] - 0.5f, p[1] - 0.5f); };
    switch (m) {
        case BlendMode::darker_color:
            std::copy_n(cs[0] < cb[0] ? cs : cb, 3, out);
            return;
        case BlendMode::lighter_color:
            std::copy_n(cs[0] > cb[0] ? cs : cb, 3, out);
            return;
        case BlendMode::hue: {
            const float c = chroma(cb), h = hue(cs);
            out[0] = cb[0], out[1] = 0.5f + c * std::cos(h), out[2] = 0.5f + c * std::sin(h);
            break;
        }
        case BlendMode::saturation: {
            const float c = chroma(cs), h = hue(cb);
            out[0] = cb[0], out[1] = 0.5f + c * std::cos(h), out[2] = 0.5f + c * std::sin(h);
            break;
        }
        case BlendMode::color:
            out[0] = cb[0], out[1] = cs[1], out[2] = cs[2];
            break;
        default:
            out[0] = cs[0], out[1] = cb[1], out[2] = cb[2];
            break;  // luminosity
    }
    // Turning a chroma to another angle can leave the range: a corner's chroma of about 0.707 laid
    // along one axis reaches 1.207. The darker and lighter modes have already returned with their
    // samples copied unclamped.
    out[1] = clamp01(out[1]);
    out[2] = clamp01(out[2]);
}

// The body of blend_pixels; inlined where the mode is a constant, it folds to that mode's formula.
[[gnu::always_inline]] inline void blend_any(BlendMode m, ColourMode mode, const float* cb,
                                             const float* cs, float* out) {
    const unsigned n = colour_channels(mode);
    if (non_separable(m)) {
        switch (mode) {
            case ColourMode::gray:
                // One channel carries lightness and nothing else, so hue, saturation and color
                // leave the backdrop unchanged.
                out[0] = m == BlendMode::darker_color    ? std::min(cb[0], cs[0])
                         : m == BlendMode::lighter_color ? std::max(cb[0], cs[0])
                         : m == BlendMode::luminosity    ? cs[0]
                                                         : cb[0];
                return;
            case ColourMode::lab:
                non_separable_lab(m, cb, cs, out);
                return;
            default:
                non_separable_rgb(m, mode == ColourMode::cmyk, cb, cs, out);
                return;
        }
    }
    if (blend_clamps_inputs(m)) {
        for (unsigned c = 0; c < n; ++c) out[c] = separable(m, clamp01(cb[c]), clamp01(cs[c]));
    } else {
        for (unsigned c = 0; c < n; ++c) out[c] = separable(m, cb[c], cs[c]);
    }
}

// Calls f with the mode as a compile-time constant; false for a value outside the enum.
template <class F>
inline bool with_blend_mode(BlendMode m, F&& f) {
#define LUMARA_BLEND_CASE(name)                                  \
    case BlendMode::name:                                        \
        f(std::integral_constant<BlendMode, BlendMode::name>{}); \
        return true;
    // Each case makes its own instantiation of the caller's kernel. A mode missing from this list
    // would still work through the callers' fallback loops, but without a specialised row.
    switch (m) {
        LUMARA_BLEND_CASE(pass_through)
        LUMARA_BLEND_CASE(normal)
        LUMARA_BLEND_CASE(dissolve)
        LUMARA_BLEND_CASE(darken)
        LUMARA_BLEND_CASE(multiply)
        LUMARA_BLEND_CASE(color_burn)
        LUMARA_BLEND_CASE(linear_burn)
        LUMARA_BLEND_CASE(darker_color)
        LUMARA_BLEND_CASE(lighten)
        LUMARA_BLEND_CASE(screen)
        LUMARA_BLEND_CASE(color_dodge)
        LUMARA_BLEND_CASE(linear_dodge)
        LUMARA_BLEND_CASE(lighter_color)
        LUMARA_BLEND_CASE(overlay)
        LUMARA_BLEND_CASE(soft_light)
        LUMARA_BLEND_CASE(hard_light)
        LUMARA_BLEND_CASE(vivid_light)
        LUMARA_BLEND_CASE(linear_light)
        LUMARA_BLEND_CASE(pin_light)
        LUMARA_BLEND_CASE(hard_mix)
        LUMARA_BLEND_CASE(difference)
        LUMARA_BLEND_CASE(exclusion)
        LUMARA_BLEND_CASE(subtract)
        LUMARA_BLEND_CASE(divide)
        LUMARA_BLEND_CASE(hue)
        LUMARA_BLEND_CASE(saturation)
        LUMARA_BLEND_CASE(color)
        LUMARA_BLEND_CASE(luminosity)
    }
#undef LUMARA_BLEND_CASE
    return false;
}

}  // namespace

void blend_pixels(float* out, const float* cb, const float* cs, BlendMode m, ColourMode mode) {
    blend_any(m, mode, cb, cs, out);
}

// Hashes the position alone, so a pixel gets the same threshold on each redraw and whatever span
// it is drawn in. The casts to unsigned give negative coordinates a defined wraparound.
float dissolve_noise(std::int32_t x, std::int32_t y) {
    std::uint32_t h =
        (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u) ^ 0xDB65B479u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result
    // therefore stays below 1, and a pixel with full coverage passes the dissolve test.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

void composite_pixel(float* dst, const float* src, float opacity, BlendMode blend, ColourMode mode,
                     std::int32_t x, std::int32_t y) {
    const unsigned n = colour_channels(mode);
    const float as = opacity * src[n];
    const float ab = dst[n];
    // Written as a negated comparison so that a NaN coverage also leaves dst untouched.
    if (!(as > 0)) return;
    if (blend == BlendMode::dissolve) {
        if (dissolve_noise(x, y) >= as) return;
        // Dissolve either drops the pixel or writes it fully opaque, so the source's
        // premultiplication is undone. With opacity 0.5 and alpha 0.8, as is 0.4 and k is 1.25,
        // which is 1 / 0.8.
        const float k = opacity / as;
        for (unsigned c = 0; c < n; ++c) dst[c] = src[c] * k;
        dst[n] = 1;
        return;
    }
    // A backdrop without coverage has no colour to blend with, so the source goes in as in normal
    // mode, and the division by ab below is avoided.
    if (blend == BlendMode::normal || blend == BlendMode::pass_through || !(ab > 0)) {
        for (unsigned c = 0; c < n; ++c) dst[c] = src[c] * opacity + dst[c] * (1 - as);
        dst[n] = as + ab * (1 - as);
        return;
    }
    float cs[4], cb[4], b[4];
    // The source is multiplied by a reciprocal while the backdrop is divided. The two can round
    // differently, so the row kernels keep the same split.
    const float inv_s = 1.0f / std::max(src[n], 1e-12f);
    for (unsigned c = 0; c < n; ++c) cs[c] = src[c] * inv_s, cb[c] = dst[c] / ab;
    blend_pixels(b, cb, cs, blend, mode);
    // Adds three areas: source alone, backdrop alone, and the overlap, which takes the blended
    // colour. With as = ab = 0.5 each weighs 0.25 and the resulting alpha is 0.75.
    for (unsigned c = 0; c < n; ++c)
        dst[c] = cs[c] * as * (1 - ab) + dst[c] * (1 - as) + b[c] * as * ab;
    dst[n] = as + ab - as * ab;
}

void blend_adjusted_pixels(float* dst, const float* adjusted, float opacity, BlendMode blend,
                           ColourMode mode) {
    const unsigned n = colour_channels(mode);
    const float ab = dst[n];
    if (!(opacity > 0) || !(ab > 0)) return;
    float cb[4], b[4];
    for (unsigned c = 0; c < n; ++c) cb[c] = dst[c] / ab;
    blend_pixels(b, cb, adjusted, blend, mode);
    // Fades from the old colour to the blended one and multiplies by the unchanged alpha again.
    // With ab = 0.5, dst = 0.2, b = 0.8 and opacity 0.25, cb is 0.4, the mix is 0.5 and 0.25 is
    // stored.
    for (unsigned c = 0; c < n; ++c) dst[c] = (cb[c] + (b[c] - cb[c]) * opacity) * ab;
}

namespace {

// ---- Row kernels ----
// Each loop below does, pixel by pixel, exactly the float operations of its per-pixel function
// above, in the same order; only the mode is fixed per call. Three colour channels and alpha
// (rgb, lab) fill one SSE register, and SSE lanes round as scalar floats do, so those rows run
// four channels at a time; other layouts run the scalar body. None of it may become fused
// multiply-adds, which round once instead of twice: the baseline target has none, and nothing
// here asks for them.

template <BlendMode M>
void composite_row_scalar(float* dst, const float* src, std::size_t count, float opacity,
                          ColourMode mode) {
    const unsigned n = colour_channels(mode), ch = n + 1;
    for (std::size_t i = 0; i < count; ++i, dst += ch, src += ch) {
        const float as = opacity * src[n];
        const float ab = dst[n];
        if (!(as > 0)) continue;
        // M is a constant, so for normal and pass_through the compiler can drop the blending half
        // of the loop.
        if (M == BlendMode::normal || M == BlendMode::pass_through || !(ab > 0)) {
            for (unsigned c = 0; c < n; ++c) dst[c] = src[c] * opacity + dst[c] * (1 - as);
            dst[n] = as + ab * (1 - as);
            continue;
        }
        float cs[4], cb[4], b[4];
        const float inv_s = 1.0f / std::max(src[n], 1e-12f);
        for (unsigned c = 0; c < n; ++c) cs[c] = src[c] * inv_s, cb[c] = dst[c] / ab;
        blend_any(M, mode, cb, cs, b);
        for (unsigned c = 0; c < n; ++c)
            dst[c] = cs[c] * as * (1 - ab) + dst[c] * (1 - as) + b[c] * as * ab;
        dst[n] = as + ab - as * ab;
    }
}

template <BlendMode M>
void clipped_row_scalar(float* d, const float* sp, std::size_t count, float lo, ColourMode mode) {
    const unsigned n = colour_channels(mode), ch = n + 1;
    for (std::size_t i = 0; i < count; ++i, d += ch, sp += ch) {
        const float aL = sp[n];
        if (!(aL > 0)) continue;
        // The source's alpha acts only as strength here; the content's own alpha aC is not
        // written, so clipped pixels cannot spread beyond the content. Alpha 0.5 at lo = 0.5 mixes
        // in a quarter of the blend.
        const float m = aL * lo;
        const float aC = d[n];
        if (!(m > 0) || !(aC > 0)) continue;
        float cs[4], cb[4], B[4];
        for (unsigned c = 0; c < n; ++c) cs[c] = sp[c] / aL, cb[c] = d[c] / aC;
        blend_any(M, mode, cb, cs, B);
        for (unsigned c = 0; c < n; ++c) d[c] = (cb[c] + (B[c] - cb[c]) * m) * aC;
    }
}

template <BlendMode M>
void adjusted_row_scalar(float* dst, const float* adjusted, std::size_t ach, const float* coverage,
                         std::size_t count, float t, ColourMode mode) {
    const unsigned n = colour_channels(mode), ch = n + 1;
    for (std::size_t i = 0; i < count; ++i, dst += ch, adjusted += ach) {
        // A null coverage means strength t for the whole row. adjusted advances by its own stride
        // ach, since its pixels may come without alpha.
        const float opacity = coverage ? t * coverage[i] : t;
        const float ab = dst[n];
        if (!(opacity > 0) || !(ab > 0)) continue;
        float cb[4], b[4];
        for (unsigned c = 0; c < n; ++c) cb[c] = dst[c] / ab;
        blend_any(M, mode, cb, adjusted, b);
        for (unsigned c = 0; c < n; ++c) dst[c] = (cb[c] + (b[c] - cb[c]) * opacity) * ab;
    }
}

#if defined(__SSE2__)

template <BlendMode M>
constexpr bool lane_separable() {
    return !(M == BlendMode::darker_color || M == BlendMode::lighter_color || M >= BlendMode::hue);
}

// Which modes have a planes form, for the layouts it serves: separable ones on rgb and lab,
// colour and luminosity on rgb.
template <BlendMode M>
constexpr bool has_planes_form() {
    return lane_separable<M>() || M == BlendMode::color || M == BlendMode::luminosity;
}
template <BlendMode M>
constexpr bool planes_form_serves(ColourMode mode) {
    return mode == ColourMode::rgb || (lane_separable<M>() && mode == ColourMode::lab);
}

namespace sse_lanes {

using Lanes = simd::Sse2;

#include "raster/blend_lanes.inc"

}  // namespace sse_lanes

using sse_lanes::vclamp01;
using sse_lanes::vmax;
using sse_lanes::vmin;
using sse_lanes::vsel;
using sse_lanes::vseparable;

inline __m128 vsplat3(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
}
// Lanes 0-2 of `colour`, lane 3 of `alpha`.
inline __m128 vwith_alpha(__m128 colour, __m128 alpha) {
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return vsel(lane3, alpha, colour);
}

// B(cb, cs) in lanes 0-2; the modes that mix channels go through the scalar body.
template <BlendMode M>
inline __m128 vblend(__m128 cb, __m128 cs, ColourMode mode) {
    if constexpr (lane_separable<M>()) {
        // Lane 3 is computed along with the colours, but its value means nothing; the callers put
        // the proper alpha back with vwith_alpha.
        return vseparable<M>(cb, cs);
    } else {
        alignas(16) float b[4], s[4], o[4];
        _mm_store_ps(b, cb);
        _mm_store_ps(s, cs);
        // blend_any writes three samples for rgb and lab, yet the load below reads four, so the
        // last one is given a value first.
        o[3] = 0;
        blend_any(M, mode, b, s, o);
        return _mm_load_ps(o);
    }
}

template <BlendMode M>
void composite_row_sse(float* dst, const float* src, std::size_t count, float opacity,
                       ColourMode mode) {
    const __m128 op = _mm_set1_ps(opacity), one = _mm_set1_ps(1.0f);
    const __m128 tiny = _mm_set1_ps(1e-12f);
    for (std::size_t i = 0; i < count; ++i, dst += 4, src += 4) {
        const __m128 s = _mm_loadu_ps(src), d = _mm_loadu_ps(dst);
        const __m128 as = _mm_mul_ps(op, vsplat3(s));
        if (!(_mm_cvtss_f32(as) > 0)) continue;
        const __m128 ab = vsplat3(d);
        const __m128 k = _mm_sub_ps(one, as);
        // Over (and the alpha lane of over): s * opacity + d * (1 - as).
        const __m128 over = _mm_add_ps(_mm_mul_ps(s, op), _mm_mul_ps(d, k));
        // Both alphas were spread over all lanes, so looking at the lowest lane is enough to
        // decide for the pixel.
        if (M == BlendMode::normal || M == BlendMode::pass_through || !(_mm_cvtss_f32(ab) > 0)) {
            _mm_storeu_ps(dst, over);
            continue;
        }
        const __m128 inv_s = _mm_div_ps(one, vmax(vsplat3(s), tiny));
        const __m128 cs = _mm_mul_ps(s, inv_s), cb = _mm_div_ps(d, ab);
        const __m128 b = vblend<M>(cb, cs, mode);
        // The nesting follows the left-to-right order of the scalar expression; regrouping the
        // products or sums would change the last bits.
        const __m128 c = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_mul_ps(cs, as), _mm_sub_ps(one, ab)), _mm_mul_ps(d, k)),
            _mm_mul_ps(_mm_mul_ps(b, as), ab));
        const __m128 a = _mm_sub_ps(_mm_add_ps(as, ab), _mm_mul_ps(as, ab));
        _mm_storeu_ps(dst, vwith_alpha(c, a));
    }
}

template <BlendMode M>
void clipped_row_sse(float* d, const float* sp, std::size_t count, float lo, ColourMode mode) {
    for (std::size_t i = 0; i < count; ++i, d += 4, sp += 4) {
        const float aL = sp[3];
        if (!(aL > 0)) continue;
        const float m = aL * lo;
        const float aC = d[3];
        if (!(m > 0) || !(aC > 0)) continue;
        const __m128 dv = _mm_loadu_ps(d), ac = _mm_set1_ps(aC);
        const __m128 cs = _mm_div_ps(_mm_loadu_ps(sp), _mm_set1_ps(aL));
        const __m128 cb = _mm_div_ps(dv, ac);
        const __m128 B = vblend<M>(cb, cs, mode);
        const __m128 r =
            _mm_mul_ps(_mm_add_ps(cb, _mm_mul_ps(_mm_sub_ps(B, cb), _mm_set1_ps(m))), ac);
        // Lane 3 comes from the loaded pixel rather than from the arithmetic, so the content's
        // alpha survives bit for bit.
        _mm_storeu_ps(d, vwith_alpha(r, dv));
    }
}

template <BlendMode M>
void adjusted_row_sse(float* dst, const float* adjusted, std::size_t ach, const float* coverage,
                      std::size_t count, float t, ColourMode mode) {
    for (std::size_t i = 0; i < count; ++i, dst += 4, adjusted += ach) {
        const float opacity = coverage ? t * coverage[i] : t;
        const float ab = dst[3];
        if (!(opacity > 0) || !(ab > 0)) continue;
        const __m128 dv = _mm_loadu_ps(dst), abv = _mm_set1_ps(ab);
        const __m128 cb = _mm_div_ps(dv, abv);
        // Only the three colour samples of the adjusted pixel are read.
        const __m128 adj = ach >= 4 ? _mm_loadu_ps(adjusted)
                                    : _mm_setr_ps(adjusted[0], adjusted[1], adjusted[2], 0.0f);
        const __m128 b = vblend<M>(cb, adj, mode);
        const __m128 r =
            _mm_mul_ps(_mm_add_ps(cb, _mm_mul_ps(_mm_sub_ps(b, cb), _mm_set1_ps(opacity))), abv);
        _mm_storeu_ps(dst, vwith_alpha(r, dv));
    }
}

#if defined(__x86_64__)
// Includes the same lane code a second time with Lanes bound to the AVX2 type. The separate
// namespace keeps its templates apart from the SSE2 set, and composite_span chooses between them
// at run time through kernel_lanes().
RASTER_AVX2_BEGIN

namespace avx2_lanes {

using Lanes = simd::Avx2;

#include "raster/blend_lanes.inc"

}  // namespace avx2_lanes

RASTER_AVX2_END
#endif

#endif

}  // namespace

void composite_span(float* dst, const float* src, std::size_t count, float opacity, BlendMode blend,
                    ColourMode mode, std::int32_t x, std::int32_t y) {
    const unsigned n = colour_channels(mode);
    const auto per_pixel = [&] {
        for (std::size_t i = 0; i < count; ++i)
            composite_pixel(dst + i * (n + 1), src + i * (n + 1), opacity, blend, mode,
                            x + std::int32_t(i), y);
    };
    // Dissolve needs each pixel's position for its noise, and the row kernels are not given x and
    // y.
    if (blend == BlendMode::dissolve) return per_pixel();
    const bool known = with_blend_mode(blend, [&](auto k) {
        constexpr BlendMode M = decltype(k)::value;
#if defined(__SSE2__)
        // The compile-time test keeps the planes template from being instantiated for modes
        // without that form; the run-time one then checks the colour mode. Hue on rgb or color on
        // lab, for instance, falls through to the four-lane row below.
        if constexpr (has_planes_form<M>()) {
            if (planes_form_serves<M>(mode)) {
#if defined(__x86_64__)
                if (kernel_lanes() == KernelLanes::avx2)
                    return avx2_lanes::composite_row_planes<M>(dst, src, count, opacity, mode);
#endif
                return sse_lanes::composite_row_planes<M>(dst, src, count, opacity, mode);
            }
        }
        if (n == 3) return composite_row_sse<M>(dst, src, count, opacity, mode);
#endif
        composite_row_scalar<M>(dst, src, count, opacity, mode);
    });
    if (!known) per_pixel();
}

void blend_clipped_span(float* content, const float* src, std::size_t count, float opacity,
                        BlendMode blend, ColourMode mode) {
    // There is no position here to draw noise from and no group to pass through, so both modes act
    // as normal.
    if (blend == BlendMode::dissolve || blend == BlendMode::pass_through) blend = BlendMode::normal;
    const unsigned n = colour_channels(mode);
    const bool known = with_blend_mode(blend, [&](auto k) {
        constexpr BlendMode M = decltype(k)::value;
#if defined(__SSE2__)
        if (n == 3) return clipped_row_sse<M>(content, src, count, opacity, mode);
#endif
        clipped_row_scalar<M>(content, src, count, opacity, mode);
    });
    // A mode value outside the enum gets the same arithmetic with the mode passed at run time,
    // which ends in separable's default and acts as normal, or in the luminosity branch if the
    // value lies beyond the last mode.
    if (!known) {
        const std::size_t ch = n + 1;
        for (std::size_t i = 0; i < count; ++i) {
            const float* sp = src + i * ch;
            float* d = content + i * ch;
            const float aL = sp[n];
            if (!(aL > 0)) continue;
            const float m = aL * opacity;
            const float aC = d[n];
            if (!(m > 0) || !(aC > 0)) continue;
            float cs[4], cb[4], B[4];
            for (unsigned c = 0; c < n; ++c) cs[c] = sp[c] / aL, cb[c] = d[c] / aC;
            blend_pixels(B, cb, cs, blend, mode);
            for (unsigned c = 0; c < n; ++c) d[c] = (cb[c] + (B[c] - cb[c]) * m) * aC;
        }
    }
}

void blend_adjusted_span(float* dst, const float* adjusted, std::size_t adjusted_channels,
                         const float* coverage, std::size_t count, float opacity, BlendMode blend,
                         ColourMode mode) {
    const unsigned n = colour_channels(mode);
    // Dissolve is not singled out here: its formula returns the source colour, so it works as
    // normal does.
    const bool known = with_blend_mode(blend, [&](auto k) {
        constexpr BlendMode M = decltype(k)::value;
#if defined(__SSE2__)
        if (n == 3)
            return adjusted_row_sse<M>(dst, adjusted, adjusted_channels, coverage, count, opacity,
                                       mode);
#endif
        adjusted_row_scalar<M>(dst, adjusted, adjusted_channels, coverage, count, opacity, mode);
    });
    if (!known)
        for (std::size_t i = 0; i < count; ++i)
            blend_adjusted_pixels(dst + i * (n + 1), adjusted + i * adjusted_channels,
                                  coverage ? opacity * coverage[i] : opacity, blend, mode);
}

}  // namespace raster
