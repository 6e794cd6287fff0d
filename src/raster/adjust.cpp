/*
 * Runs one adjustment over single pixels, float buffers or a tiled image. The settings and colour
 * mode are first compiled into tables or a plan, which each thread keeps for its next calls; a
 * buffer loop then chooses between table and formula once per pass. Tables and formulas work on
 * straight colour, so the image pass premultiplies each tile and the buffer pass divides alpha out
 * again, after the crop and blur where there are any. Tiles are computed in parallel into separate
 * slots and stored only after the whole loop has finished.
 */
#include "raster/adjust.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/pool.h"
#include "raster/kernels.h"
#include "raster/unit_clamp.h"
#include "records/adjust/settings.h"

namespace raster {

namespace adj = records::adjust;
using records::Adjustment;

namespace {

// ---- buffer helpers: crop, straight/premultiplied colour (the box blur is in kernels.h) ----

FloatBuffer crop(const FloatBuffer& src, std::size_t x, std::size_t y, std::size_t w,
                 std::size_t h) {
    // The caller must keep x + w and y + h inside the source, as nothing is checked here.
    FloatBuffer out = FloatBuffer::filled(w, h, src.channels, 0.0f);
    for (std::size_t row = 0; row < h; ++row)
        std::copy_n(src.pixel(x, y + row), w * src.channels, out.pixel(0, row));
    return out;
}

// ---- Lab <-> sRGB for the formula kinds in Lab documents (D50) ----

float lab_f_inv(float f) {
    // The cube and the straight line meet at the threshold: both give about 0.008856 there. Below
    // f = 0.1379 the line goes negative, so the XYZ values built from it can be negative too.
    return f > 0.20689656f ? f * f * f : (f - 0.13793103f) * 0.12841856f;
}
float lab_f(float t) {
    // Inverse of lab_f_inv; the threshold is the cube of the one there. The straight part replaces
    // the cube root near black, where the root's slope grows without bound.
    return t > 0.008856453f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f;
}
float encode(float v) {
    // Negative input takes the straight part, so pow gets no negative base.
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}
float decode(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// ---- the formula kinds over one pixel of any mode ----

template <class K>
void formula_pixel(const K& k, const CompiledAdjustment& c, float* v, ColourMode mode) {
    // K is either a settings type or the hue/saturation plan; overload resolution on apply_formula
    // picks the arithmetic. Values past the mode's colour channels are not touched.
    switch (mode) {
        case ColourMode::rgb: {
            Rgb o = detail::apply_formula(k, Rgb{v[0], v[1], v[2]});
            v[0] = o[0], v[1] = o[1], v[2] = o[2];
            break;
        }
        // The grey goes in as three equal channels. A formula may return a tinted colour, and its
        // luminance is what the single channel can hold.
        case ColourMode::gray:
            v[0] = lum(detail::apply_formula(k, Rgb{v[0], v[0], v[0]}));
            break;
        // The first three inks go through the RGB formula as stored, and black goes through its
        // own table. That table exists only when the adjustment was compiled for CMYK; otherwise
        // black stays as it is.
        case ColourMode::cmyk: {
            Rgb o = detail::apply_formula(k, Rgb{v[0], v[1], v[2]});
            v[0] = o[0], v[1] = o[1], v[2] = o[2];
            if (c.grey_response) v[3] = c.grey_response->lookup(v[3]);
            break;
        }
        // The formula has its result before srgb_to_lab writes, so v can serve as both input and
        // output.
        case ColourMode::lab:
            srgb_to_lab(detail::apply_formula(k, lab_to_srgb(v)), v);
            break;
    }
}

// Needs c.master to be set. The channel's own table comes before the master, and swapping them
// would change the result, since two curves seldom commute. With master_on_all clear, only channel
// 0 passes through the master. The limit of 4 is the size of per_channel.
void lut_pixel(const CompiledAdjustment& c, float* v, unsigned n) {
    for (unsigned ch = 0; ch < n && ch < 4; ++ch) {
        float x = v[ch];
        if (c.per_channel[ch]) x = c.per_channel[ch]->lookup(x);
        if (ch == 0 || c.master_on_all) x = c.master->lookup(x);
        v[ch] = x;
    }
}

// These are the kinds for which compile_adjustment fills the master table. The two lists must
// agree: a kind listed here without a master would be skipped by the formula loops and leave
// pixels unchanged.
template <class K>
constexpr bool table_driven = std::is_same_v<K, adj::Levels> || std::is_same_v<K, adj::Curves> ||
                              std::is_same_v<K, adj::Invert> || std::is_same_v<K, adj::Posterize>;

// ctx is read only during this call, so callers may pass the address of a local. The samples
// include both 0 and 1, and the extra one at the end lets lookup read v[i + 1] at i = 4095.
Lut lut_of(float (*f)(float, const void*), const void* ctx) {
    Lut l;
    for (int i = 0; i < Lut::size; ++i) l.v[std::size_t(i)] = f(float(i) / 4096, ctx);
    return l;
}

}  // namespace

// The stored a and b are shifted, so neutral lies at 128/255. For white, {1, 128/255, 128/255}, L
// is 100 and a and b are 0; fx, fy and fz are then 1, XYZ is the white point itself, and all three
// channels come out at about 1.
Rgb lab_to_srgb(const float* lab) {
    float L = 100 * lab[0], a = 255 * lab[1] - 128, b = 255 * lab[2] - 128;
    float fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    float X = 0.96422f * lab_f_inv(fx), Y = lab_f_inv(fy), Z = 0.82521f * lab_f_inv(fz);
    float r = 3.133856f * X - 1.616867f * Y - 0.490615f * Z;
    float g = -0.978768f * X + 1.916142f * Y + 0.033454f * Z;
    float bl = 0.071945f * X - 0.228991f * Y + 1.405243f * Z;
    // Only the low side is held. A Lab colour outside the sRGB gamut can give channels above 1, so
    // the formulas must accept them.
    return {encode(std::max(r, 0.0f)), encode(std::max(g, 0.0f)), encode(std::max(bl, 0.0f))};
}

// Dividing by the white point makes neutral greys give equal fx, fy and fz, so a and b land on
// 128/255. Results that do not fit the stored form are clamped, so very strong colours do not
// survive the round trip.
void srgb_to_lab(const Rgb& rgb, float* lab) {
    float r = decode(rgb[0]), g = decode(rgb[1]), b = decode(rgb[2]);
    float x = (0.436074f * r + 0.385065f * g + 0.14308f * b) / 0.96422f;
    float y = 0.222504f * r + 0.716879f * g + 0.060617f * b;
    float z = (0.013932f * r + 0.097105f * g + 0.714173f * b) / 0.82521f;
    float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    lab[0] = clamp01((116 * fy - 16) / 100);
    lab[1] = clamp01((500 * (fx - fy) + 128) / 255);
    lab[2] = clamp01((200 * (fy - fz) + 128) / 255);
}

Lut levels_lut(const records::LevelsChannel& c) {
    return lut_of(
        [](float x, const void* p) {
            const auto& ch = *static_cast<const records::LevelsChannel*>(p);
            // The floor keeps the division finite when white is at or below black; the table then
            // becomes a step just above in_black. With black 0.2, white 0.8, gamma 2 and outputs 0
            // and 1, x = 0.5 gives v = 0.5 and then 0.5^(1/2), about 0.707.
            float w = std::max(ch.in_white - ch.in_black, 1e-6f);
            float v = clamp01((x - ch.in_black) / w);
            constexpr auto& gamma = records::declared_setting(records::levels_settings, "gamma");
            // Skipping pow near gamma 1 leaves the linear result without rounding from it.
            if (std::fabs(ch.gamma - 1) > 1e-6f)
                v = std::pow(v, 1 / std::clamp(ch.gamma, gamma.kept.lo, gamma.kept.hi));
            // out_black may lie above out_white, which reverses the channel.
            return ch.out_black + v * (ch.out_white - ch.out_black);
        },
        &c);
}

// Solves for the second derivative at each point, which sample_curve_lut reads from m. For (0,0),
// (0.5,0.75), (1,1) the single inner row is M/3 = 0.5 - 1.5, so m = {0, -3, 0}.
CurveSpline build_curve_spline(const std::vector<records::CurvePoint>& pts) {
    CurveSpline s{pts, std::vector<double>(pts.size(), 0.0)};
    const std::size_t n = pts.size();
    // Two points make a straight line, for which zeros are right. The return also keeps n - 2
    // below from wrapping around for shorter lists.
    if (n <= 2) return s;
    // The floor stops points that share an x from dividing by zero; sample_curve_lut applies the
    // same one to its widths.
    auto h = [&](std::size_t i) { return std::max(double(pts[i + 1].x) - pts[i].x, 1e-9); };
    // Tridiagonal system for the inner second derivatives, M = 0 at both ends.
    std::vector<double> diag(n, 0), upper(n, 0), rhs(n, 0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        diag[i] = (h(i - 1) + h(i)) / 3;
        upper[i] = h(i) / 6;
        // The right side is the change of slope at point i; points on one line give 0 and no bend.
        rhs[i] =
            (double(pts[i + 1].y) - pts[i].y) / h(i) - (double(pts[i].y) - pts[i - 1].y) / h(i - 1);
    }
    // Forward elimination. The entry left of the diagonal in row i is h(i - 1) / 6, the same as
    // upper[i - 1], so it needs no array of its own.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        double f = (h(i - 1) / 6) / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] -= f * rhs[i - 1];
    }
    // Back substitution from the last inner point; m[n - 1] is still 0, so the first step needs no
    // special case.
    for (std::size_t i = n - 2; i >= 1; --i) {
        s.m[i] = (rhs[i] - upper[i] * s.m[i + 1]) / diag[i];
        if (i == 1) break;
    }
    return s;
}

// No points give the identity, one point gives a constant, and outside the end points the curve
// stays flat. With the three points of the example in build_curve_spline, x = 0.25 has A = B =
// 0.5: the line gives 0.375 and the bend adds 0.046875, so v = 0.421875.
Lut sample_curve_lut(const CurveSpline& s) {
    Lut l;
    const auto& p = s.points;
    for (int i = 0; i < Lut::size; ++i) {
        double x = double(i) / 4096, v;
        if (p.empty())
            v = x;
        else if (p.size() == 1)
            v = p[0].y;
        else if (x <= p.front().x)
            v = p.front().y;
        else if (x >= p.back().x)
            v = p.back().y;
        else {
            // The search relies on x rising through the list; the points are not sorted here or in
            // build_curve_spline.
            std::size_t lo = 0, hi = p.size() - 1;  // p[lo].x <= x < p[hi].x
            while (hi - lo > 1) {
                std::size_t mid = (lo + hi) / 2;
                (double(p[mid].x) <= x ? lo : hi) = mid;
            }
            std::size_t j = hi;
            double hh = std::max(double(p[j].x) - p[j - 1].x, 1e-9);
            double A = (p[j].x - x) / hh, B = (x - p[j - 1].x) / hh;
            v = A * p[j - 1].y + B * p[j].y +
                (s.m[j - 1] * (A * A * A - A) + s.m[j] * (B * B * B - B)) * hh * hh / 6;
        }
        // A spline can overshoot between its points, even when all of them lie within 0..1.
        l.v[std::size_t(i)] = float(std::clamp(v, 0.0, 1.0));
    }
    return l;
}

CompiledAdjustment compile_adjustment(const Adjustment& a, ColourMode mode) {
    CompiledAdjustment c;
    // This copy is what compiled_for compares with on a later call and what
    // apply_compiled_adjustment visits.
    c.adjustment = a;
    if (const auto* hs = std::get_if<adj::HueSaturation>(&a)) {
        // The plan keeps a reference to its settings: both live in one block it shares.
        struct Owned {
            explicit Owned(const adj::HueSaturation& s) : settings(s), plan(settings) {}
            // Must stay declared before plan: members are built in declaration order, and the plan
            // reads the settings while it is built.
            adj::HueSaturation settings;
            detail::HueSaturationPlan plan;
        };
        auto owned = std::make_shared<const Owned>(*hs);
        // The aliasing constructor gives a pointer to the plan that keeps the whole block alive,
        // so copies of the compiled adjustment share one plan and its settings stay at one
        // address.
        c.hue_saturation = std::shared_ptr<const detail::HueSaturationPlan>(owned, &owned->plan);
    }
    const unsigned cc = colour_channels(mode);
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, adj::Levels>) {
                // Entry 0 is the master and entry ch + 1 belongs to channel ch. The master is
                // built even for an empty list, because its presence is what marks a table kind
                // later.
                c.master =
                    levels_lut(k.channels.empty() ? records::LevelsChannel{} : k.channels[0]);
                // Identity channels get no table, which saves a lookup per pixel and lets
                // master_lut_lanes take the buffer.
                for (unsigned ch = 0; ch < cc; ++ch)
                    if (ch + 1 < k.channels.size() && !k.channels[ch + 1].is_identity())
                        c.per_channel[ch] = levels_lut(k.channels[ch + 1]);
                c.master_on_all = mode != ColourMode::lab;
            } else if constexpr (std::is_same_v<K, adj::Curves>) {
                static const std::vector<records::CurvePoint> straight{{0, 0}, {1, 1}};
                c.master =
                    sample_curve_lut(build_curve_spline(k.curves.empty() ? straight : k.curves[0]));
                // A channel curve with fewer than two points counts as absent, while a master
                // curve with one point gives a constant table.
                for (unsigned ch = 0; ch < cc; ++ch)
                    if (ch + 1 < k.curves.size() && k.curves[ch + 1].size() > 1)
                        c.per_channel[ch] = sample_curve_lut(build_curve_spline(k.curves[ch + 1]));
                c.master_on_all = mode != ColourMode::lab;
            } else if constexpr (std::is_same_v<K, adj::Invert>) {
                c.master = lut_of([](float x, const void*) { return 1 - x; }, nullptr);
            } else if constexpr (std::is_same_v<K, adj::Posterize>) {
                // Counts of 0 and 1 become 2, so steps is at least 1 and the division below is
                // sound. With 4 levels steps is 3, and 0.4 becomes round(1.2) / 3 = 1/3.
                std::uint32_t n = k.levels < 3 ? 2 : std::min<std::uint32_t>(k.levels, 255);
                c.master = lut_of(
                    [](float x, const void* p) {
                        float steps = float(*static_cast<const std::uint32_t*>(p) - 1);
                        return std::round(x * steps) / steps;
                    },
                    &n);
            } else if (mode == ColourMode::cmyk) {
                // Black cannot pass through an RGB formula, so it follows what the formula does to
                // greys, sampled here once instead of per pixel.
                Lut g;
                for (int i = 0; i < Lut::size; ++i) {
                    float v = float(i) / 4096;
                    g.v[std::size_t(i)] = lum(detail::apply_formula(k, Rgb{v, v, v}));
                }
                c.grey_response = g;
            }
        },
        a.variant());
    return c;
}

void apply_compiled_adjustment(float* values, unsigned n, const CompiledAdjustment& c,
                               ColourMode mode) {
    // Table kinds accept any n, while a formula needs all the colour channels of the mode and
    // leaves a shorter pixel as it is. The mode must be the one c was compiled for.
    if (c.master) return lut_pixel(c, values, n);
    if (n < colour_channels(mode)) return;
    if (c.hue_saturation) return formula_pixel(*c.hue_saturation, c, values, mode);
    std::visit(
        [&](const auto& k) {
            if constexpr (!table_driven<std::decay_t<decltype(k)>>)
                formula_pixel(k, c, values, mode);
        },
        c.adjustment.variant());
}

namespace {

#if defined(__x86_64__)
// Lut::lookup of the colour of two rgb pixels a step, alpha kept: the same clamps (NaN to 0),
// the same index and the same operations in the same order, so the bits are the same.
__attribute__((target("avx2"))) std::size_t master_lut_avx2(const Lut& lut, float* p,
                                                            std::size_t count) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 steps = _mm256_set1_ps(4096.0f);
    const __m256i last = _mm256_set1_epi32(4095);
    const __m256 alpha = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const float* v = lut.v.data();
    std::size_t i = 0;
    // Handles pairs only: for a count of 5 it does 4 pixels and returns 4, and the caller does the
    // last one.
    for (; i + 2 <= count; i += 2, p += 8) {
        const __m256 raw = _mm256_loadu_ps(p);
        // The operand order matters. The max returns its second operand when one is NaN, giving 0;
        // with the operands swapped, NaN would get through and the min would turn it into 1.
        const __m256 x = _mm256_min_ps(_mm256_max_ps(raw, zero), one);
        const __m256 t = _mm256_mul_ps(x, steps);
        // An x of 1 gives t = 4096; held to 4095, the second gather reads the last sample and f is
        // 1.
        const __m256i at = _mm256_min_epi32(_mm256_cvttps_epi32(t), last);
        const __m256 lo = _mm256_i32gather_ps(v, at, 4);
        const __m256 hi = _mm256_i32gather_ps(v + 1, at, 4);
        const __m256 f = _mm256_sub_ps(t, _mm256_cvtepi32_ps(at));
        // Multiply and add stay separate, because a fused operation rounds once and could differ
        // from lookup in the last bit.
        const __m256 r = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), f));
        // Alpha comes from the unclamped input, so its bits pass through unchanged.
        _mm256_storeu_ps(p, _mm256_or_ps(_mm256_andnot_ps(alpha, r), _mm256_and_ps(alpha, raw)));
    }
    return i;
}
#endif

// The first of `count` straight rgb pixels through a master table alone, on eight lanes where
// the processor has them; returns how many it did.
std::size_t master_lut_lanes(const CompiledAdjustment& c, float* p, std::size_t count) {
#if defined(__x86_64__)
    const bool master_alone =
        c.master_on_all && !c.per_channel[0] && !c.per_channel[1] && !c.per_channel[2];
    // The check must come before the call: the function holds AVX2 instructions, which stop the
    // program on a processor without them.
    if (master_alone && kernel_lanes() == KernelLanes::avx2)
        return master_lut_avx2(*c.master, p, count);
#else
    (void)c, (void)p, (void)count;
#endif
    return 0;
}

// A composite runs one setting over every 32-row band of every tile, and building a kind's
// tables took longer than looking a band up in them: each thread keeps the last settings it
// compiled. Settings compare by value, so a changed setting is compiled afresh.
std::shared_ptr<const CompiledAdjustment> compiled_for(const Adjustment& a, ColourMode mode) {
    struct Kept {
        std::shared_ptr<const CompiledAdjustment> compiled;
        ColourMode mode = ColourMode::rgb;
    };
    // One cache per thread needs no lock. The most recently used entry stands first.
    thread_local std::array<Kept, 2> kept;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].compiled && kept[i].mode == mode && kept[i].compiled->adjustment == a) {
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return kept[0].compiled;
        }
    // Brings the older entry to the front to be overwritten. A caller that still holds its pointer
    // keeps that compiled adjustment alive.
    std::rotate(kept.begin(), kept.end() - 1, kept.end());
    kept[0] = {std::make_shared<const CompiledAdjustment>(compile_adjustment(a, mode)), mode};
    return kept[0].compiled;
}

}  // namespace

void apply_adjustment_chunks(FloatBuffer& buffer, const Adjustment& a, ColourMode mode) {
    const unsigned cc = colour_channels(mode);
    if (buffer.channels < cc) return;
    const std::shared_ptr<const CompiledAdjustment> compiled = compiled_for(a, mode);
    const CompiledAdjustment& c = *compiled;
    const std::size_t step = buffer.channels;
    float* d = buffer.data.data();
    // Whole pixels only; a tail shorter than one pixel is left alone.
    const std::size_t end = buffer.data.size() / step * step;
    if (c.master) {
        std::size_t from = 0;
        // The vector path assumes four floats per pixel with colour in the first three; the loop
        // below continues from where it stopped.
        if (step == 4 && cc == 3) from = master_lut_lanes(c, d, end / 4) * 4;
        for (std::size_t i = from; i < end; i += step) lut_pixel(c, d + i, cc);
        return;
    }
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, adj::HueSaturation>) {
                // The shared plan replaces k here, since the overload taking settings would build
                // a new plan for every pixel.
                const detail::HueSaturationPlan& plan = *c.hue_saturation;
                for (std::size_t i = 0; i < end; i += step) formula_pixel(plan, c, d + i, mode);
            } else if constexpr (!table_driven<K>) {
                for (std::size_t i = 0; i < end; i += step) formula_pixel(k, c, d + i, mode);
            }
        },
        a.variant());
}

// A margin of 0 tells callers that no neighbours are read, so they need no crop.
unsigned adjustment_margin(const Adjustment& a) {
    return std::holds_alternative<adj::ShadowsHighlights>(a) ? shadows_highlights_margin : 0;
}

namespace {

// The kinds without a margin: the premultiplied buffer itself becomes the straight result.
FloatBuffer adjust_without_margin(const Adjustment& a, FloatBuffer buf, ColourMode mode) {
    unpremultiply(buf, colour_channels(mode));
    apply_adjustment_chunks(buf, a, mode);
    return buf;
}

}  // namespace

FloatBuffer apply_adjustment_to_buffer(const FloatBuffer& buf, const Adjustment& a,
                                       ColourMode mode) {
    const std::size_t m = adjustment_margin(a);
    if (m == 0) return adjust_without_margin(a, buf, mode);
    // A buffer no wider than both margins gives 0 instead of wrapping around; one of 438 gives 438
    // - 182 = 256.
    const std::size_t w = buf.width > 2 * m ? buf.width - 2 * m : 0;
    const std::size_t h = buf.height > 2 * m ? buf.height - 2 * m : 0;
    const unsigned cc = colour_channels(mode);
    FloatBuffer inner = crop(buf, m, m, w, h);
    unpremultiply(inner, cc);
    if (buf.channels < cc || w == 0 || h == 0) return inner;
    const auto* sh = std::get_if<adj::ShadowsHighlights>(&a);
    // CMYK and Lab fall through to the chunk loop, where the pixel's own luminance stands in for
    // the blurred one.
    if (sh && (mode == ColourMode::gray || mode == ColourMode::rgb)) {
        FloatBuffer blurred = buf;
        // The blur runs on premultiplied colour, so transparent pixels add no colour of their own.
        // The radii add up to 88, which fits in the margin of 91.
        for (unsigned r : {29u, 29u, 30u}) box_blur_buffer(blurred, r);
        blurred = crop(blurred, m, m, w, h);
        unpremultiply(blurred, cc);
        // Both buffers were cropped to the same size and have the same channels, so one index
        // serves both.
        for (std::size_t i = 0; i + inner.channels <= inner.data.size(); i += inner.channels) {
            const float* b = &blurred.data[i];
            float* v = &inner.data[i];
            if (mode == ColourMode::gray) {
                v[0] = shadows_highlights_with(*sh, Rgb{v[0], v[0], v[0]}, b[0])[0];
            } else {
                Rgb o =
                    shadows_highlights_with(*sh, Rgb{v[0], v[1], v[2]}, lum(Rgb{b[0], b[1], b[2]}));
                v[0] = o[0], v[1] = o[1], v[2] = o[2];
            }
        }
        return inner;
    }
    apply_adjustment_chunks(inner, a, mode);
    return inner;
}

void apply_adjustment_to_image(TiledImage& image, const TiledImage* selection, const Rect& rect,
                               const Adjustment& a, ColourMode mode) {
    Rect r = rect;
    // A selection that reads 0 outside its tiles selects nothing there; one with another
    // default selects beyond its content too, so its bounds would cut away selected pixels.
    if (selection && !(selection->default_value() > 0))
        r = r.intersect(selection->content_bounds());
    if (r.empty()) return;
    const std::int32_t m = std::int32_t(adjustment_margin(a));
    const unsigned cc = colour_channels(mode);
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(r);
    // Each task writes only its own slot, so no lock is needed; an empty slot means the tile is
    // not stored.
    std::vector<std::optional<FloatBuffer>> results(keys.size());

    common::parallel_for(keys.size(), [&](std::size_t i) {
        const Rect t = keys[i].rect();
        const Rect g{sat_add(t.x0, -m), sat_add(t.y0, -m), sat_add(t.x1, m), sat_add(t.y1, m)};
        FloatBuffer grown = image.read_rect(g);
        premultiply(grown, cc);
        FloatBuffer adjusted = m == 0 ? adjust_without_margin(a, std::move(grown), mode)
                                      : apply_adjustment_to_buffer(grown, a, mode);
        // Near the 32-bit limits the grown rect saturates; such a tile is left as it is.
        if (adjusted.width != t.width() || adjusted.height != t.height()) return;
        // A tile wholly inside the rect without a selection takes the adjusted samples as they
        // are: the adjustment leaves alpha and the extra channels alone.
        if (!selection && r.contains(t)) {
            results[i] = std::move(adjusted);
            return;
        }
        // Read again because grown was premultiplied and perhaps moved from; the blend needs the
        // samples as stored.
        FloatBuffer before = image.read_rect(t);
        const std::size_t ch = before.channels;
        std::optional<FloatBuffer> cover;
        if (selection) cover = selection->read_rect(t);
        for (std::size_t y = 0; y < before.height; ++y) {
            const std::int32_t py = t.y0 + std::int32_t(y);
            for (std::size_t x = 0; x < before.width; ++x) {
                const std::int32_t px = t.x0 + std::int32_t(x);
                // A tile can reach past r, and pixels there keep weight 0. Inside r the weight is
                // the selection's first channel, or 1 without a selection.
                float w = 0;
                if (px >= r.x0 && px < r.x1 && py >= r.y0 && py < r.y1)
                    w = cover ? cover->data[(y * cover->width + x) * cover->channels] : 1.0f;
                // A partial weight blends: 0.4 before, 0.8 adjusted and weight 0.25 give 0.5.
                float* b = before.pixel(x, y);
                float* d = adjusted.pixel(x, y);
                if (ch > cc) d[cc] = b[cc];  // alpha stays
                if (w == 1)  // the adjusted value itself, not before + (adjusted - before)
                    std::copy_n(d, ch, b);
                else if (w != 0)
                    for (std::size_t c = 0; c < ch; ++c) b[c] = b[c] + (d[c] - b[c]) * w;
            }
        }
        results[i] = std::move(before);
    });

    // Storing waits for the loop to end because a tile with a margin reads its neighbours, which
    // must still hold their unadjusted pixels.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!results[i]) continue;
        const Rect t = keys[i].rect();
        // put_tile takes the samples of a full tile; a key whose rect is smaller goes through
        // write_buffer at its position.
        if (t.width() == tile_size && t.height() == tile_size)
            image.put_tile(keys[i].col, keys[i].row, results[i]->data);
        else
            image.write_buffer(t.x0, t.y0, *results[i]);
    }
}

}  // namespace raster
