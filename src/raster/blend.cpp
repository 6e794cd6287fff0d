#include "raster/blend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace raster {

namespace {

inline float clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

inline float burn(float cb, float cs) {
    if (cb >= 1) return 1;
    if (cs <= 0) return 0;
    return 1 - std::min(1.0f, (1 - cb) / cs);
}
inline float dodge(float cb, float cs) {
    if (cb <= 0) return 0;
    if (cs >= 1) return 1;
    return std::min(1.0f, cb / (1 - cs));
}

inline float separable(BlendMode m, float cb, float cs) {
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
            return cb + cs;
        case BlendMode::overlay:
            return cb <= 0.5f ? 2 * cb * cs : cs + (2 * cb - 1) - (2 * cb - 1) * cs;
        case BlendMode::soft_light:
            return cs <= 0.5f ? 2 * cb * cs + cb * cb * (1 - 2 * cs)
                              : 2 * cb * (1 - cs) + std::sqrt(cb) * (2 * cs - 1);
        case BlendMode::hard_light:
            return cs <= 0.5f ? 2 * cb * cs : cb + (2 * cs - 1) - (2 * cs - 1) * cb;
        case BlendMode::vivid_light:
            return cs <= 0.5f ? burn(cb, 2 * cs) : dodge(cb, 2 * (cs - 0.5f));
        case BlendMode::linear_light:
            return clamp01(cb + 2 * cs - 1);
        case BlendMode::pin_light:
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
            if (cs <= 0) return cb > 0 ? 1.0f : 0.0f;
            return std::min(1.0f, cb / cs);
        default:
            return cs;  // pass-through, normal, dissolve
    }
}

inline bool non_separable(BlendMode m) {
    return m == BlendMode::darker_color || m == BlendMode::lighter_color || m >= BlendMode::hue;
}

struct C3 {
    float v[3];
};

inline float lum3(const C3& c) {
    return 0.3f * c.v[0] + 0.59f * c.v[1] + 0.11f * c.v[2];
}
inline float max3(const C3& c) {
    return std::max(c.v[0], std::max(c.v[1], c.v[2]));
}
inline float min3(const C3& c) {
    return std::min(c.v[0], std::min(c.v[1], c.v[2]));
}

C3 clip_color3(C3 c) {
    const float l = lum3(c), n = min3(c), x = max3(c);
    if (n < 0 && l - n > 1e-9f)
        for (float& v : c.v) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 1e-9f)
        for (float& v : c.v) v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

C3 set_lum3(C3 c, float l) {
    const float d = l - lum3(c);
    for (float& v : c.v) v += d;
    return clip_color3(c);
}

C3 set_sat3(C3 c, float s) {
    int imax = 0, imin = 0;
    for (int i = 1; i < 3; ++i) {
        if (c.v[i] > c.v[imax]) imax = i;
        if (c.v[i] < c.v[imin]) imin = i;
    }
    C3 r{{0, 0, 0}};
    if (c.v[imax] > c.v[imin]) {
        const int imid = 3 - imax - imin;
        r.v[imid] = (c.v[imid] - c.v[imin]) * s / (c.v[imax] - c.v[imin]);
        r.v[imax] = s;
    }
    return r;
}

// rgb and cmyk: the first three channels, clamped; the fourth (cmyk black) is copied.
void non_separable_rgb(BlendMode m, bool cmyk, const float* cb_in, const float* cs_in, float* out) {
    C3 cb{{clamp01(cb_in[0]), clamp01(cb_in[1]), clamp01(cb_in[2])}};
    C3 cs{{clamp01(cs_in[0]), clamp01(cs_in[1]), clamp01(cs_in[2])}};
    C3 r;
    bool black_from_source = false;
    switch (m) {
        case BlendMode::darker_color:
            black_from_source = lum3(cs) < lum3(cb);
            r = black_from_source ? cs : cb;
            break;
        case BlendMode::lighter_color:
            black_from_source = lum3(cs) > lum3(cb);
            r = black_from_source ? cs : cb;
            break;
        case BlendMode::hue:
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
    if (cmyk) out[3] = black_from_source ? cs_in[3] : cb_in[3];
}

void non_separable_lab(BlendMode m, const float* cb, const float* cs, float* out) {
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
    out[1] = clamp01(out[1]);
    out[2] = clamp01(out[2]);
}

}  // namespace

void blend_pixels(BlendMode m, ColourMode mode, const float* cb, const float* cs, float* out) {
    const unsigned n = colour_channels(mode);
    if (non_separable(m)) {
        switch (mode) {
            case ColourMode::gray:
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

float dissolve_noise(std::int32_t x, std::int32_t y) {
    std::uint32_t h =
        (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u) ^ 0xDB65B479u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

void composite_pixel(float* dst, const float* src, float opacity, BlendMode blend, ColourMode mode,
                     std::int32_t x, std::int32_t y) {
    const unsigned n = colour_channels(mode);
    const float as = opacity * src[n];
    const float ab = dst[n];
    if (!(as > 0)) return;
    if (blend == BlendMode::dissolve) {
        if (dissolve_noise(x, y) >= as) return;
        const float k = opacity / as;
        for (unsigned c = 0; c < n; ++c) dst[c] = src[c] * k;
        dst[n] = 1;
        return;
    }
    if (blend == BlendMode::normal || blend == BlendMode::pass_through || !(ab > 0)) {
        for (unsigned c = 0; c < n; ++c) dst[c] = src[c] * opacity + dst[c] * (1 - as);
        dst[n] = as + ab * (1 - as);
        return;
    }
    float cs[4], cb[4], b[4];
    const float inv_s = 1.0f / std::max(src[n], 1e-12f);
    for (unsigned c = 0; c < n; ++c) cs[c] = src[c] * inv_s, cb[c] = dst[c] / ab;
    blend_pixels(blend, mode, cb, cs, b);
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
    blend_pixels(blend, mode, cb, adjusted, b);
    for (unsigned c = 0; c < n; ++c) dst[c] = (cb[c] + (b[c] - cb[c]) * opacity) * ab;
}

}  // namespace raster
