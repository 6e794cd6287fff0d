/*
 * Approximates the conversion between two matrix-and-curve RGB profiles with sampled tables.
 * Building reads both profiles under the creation lock, fills a linearising and an encoding table
 * per channel plus a single 3x3 matrix, then sends a fixed set of colours through the result and
 * through the library's transform, and gives nothing if a value strays too far. Running a pixel
 * goes curve, matrix, clamp, square root, curve; with AVX2, whole groups of eight go first and the
 * plain loop finishes the rest. A caller that already holds linear light can enter after the first
 * curve.
 */
#include "colour/detail/screen_road.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "colour/detail/lcms.h"

namespace colour::detail {

namespace {

// The library's own reading of the colorants, as XYZ columns of a row-major matrix.
bool colorants(cmsHPROFILE h, double m[9]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, tags[c]));
        if (!xyz) return false;
        // Colorant c fills column c and the rows are X, Y and Z, so m times a linear RGB triple
        // adds up the colorants by their amounts.
        m[c] = xyz->X;
        m[3 + c] = xyz->Y;
        m[6 + c] = xyz->Z;
    }
    return true;
}

// Cofactors over the determinant. The comparison is negated so that a NaN determinant is refused
// along with one near zero; `out` is then left untouched.
bool invert(const double a[9], double out[9]) {
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (!(std::abs(det) > 1e-12)) return false;
    out[0] = (a[4] * a[8] - a[5] * a[7]) / det;
    out[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    out[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    out[3] = (a[5] * a[6] - a[3] * a[8]) / det;
    out[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    out[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    out[6] = (a[3] * a[7] - a[4] * a[6]) / det;
    out[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    out[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    return true;
}

// Interpolates between neighbouring entries. x must lie in 0..1, as the index made from it is not
// checked. At x = 1 the index is `steps` and f is 0, yet t[steps + 1] is still read.
float lookup(const ScreenRoad::Table& t, float x) {
    const float at = x * float(ScreenRoad::steps);
    const auto i = std::size_t(at);
    const float f = at - float(i);
    return t[i] + f * (t[i + 1] - t[i]);
}

// Samples the source's curves forwards and the target's backwards, then folds both matrices into
// one. A false return can leave `road` half filled, so the caller has to drop it.
bool fill_tables(cmsHPROFILE source, cmsHPROFILE target, ScreenRoad& road) {
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, trcs[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(target, trcs[c]));
        if (!in || !out) return false;
        cmsToneCurve* reversed = cmsReverseToneCurve(out);
        if (!reversed) return false;
        for (std::size_t i = 0; i <= ScreenRoad::steps; ++i) {
            const float x = float(i) / float(ScreenRoad::steps);
            road.linear[c][i] = cmsEvalToneCurveFloat(in, x);
            // Entry i holds the code for light x * x, so a reader must look up the square root of
            // the light. That gives the darks more entries: light 0.0001 lies 0.01 of the way
            // along the table, not 0.0001.
            road.encoded[c][i] = std::clamp(cmsEvalToneCurveFloat(reversed, x * x), 0.0f, 1.0f);
        }
        // The spare last entry repeats the one before it, so that lookup has a right-hand
        // neighbour at x = 1.
        road.linear[c][ScreenRoad::steps + 1] = road.linear[c][ScreenRoad::steps];
        road.encoded[c][ScreenRoad::steps + 1] = road.encoded[c][ScreenRoad::steps];
        cmsFreeToneCurve(reversed);
    }
    double s[9], t[9], inv[9];
    if (!colorants(source, s) || !colorants(target, t) || !invert(t, inv)) return false;
    // inverse(target) * source: source light to XYZ and on to the target's light in one product.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            road.matrix[std::size_t(r * 3 + c)] =
                float(inv[r * 3] * s[c] + inv[r * 3 + 1] * s[3 + c] + inv[r * 3 + 2] * s[6 + c]);
    return true;
}

// Every level of the cube's twelve edges and a 17-step lattice through it.
std::vector<float> check_colours() {
    std::vector<float> v;
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner)
            for (int level = 0; level < 256; ++level) {
                float p[3];
                p[axis] = float(level) / 255.0f;
                // Axis 1 with corner 2 holds blue at 0 and red at 1 while green runs through its
                // 256 levels. The edges give 12 * 256 = 3072 colours, the lattice below 4913 more.
                p[(axis + 1) % 3] = float(corner & 1);
                p[(axis + 2) % 3] = float(corner >> 1);
                v.insert(v.end(), p, p + 3);
            }
    constexpr int n = 17;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                for (const int k : {r, g, b}) v.push_back(float(k) / float(n - 1));
    return v;
}

}  // namespace

// Null means the pair cannot take this road and the caller must stay with `exact`, which has to be
// the library's transform for the same two profiles and intent.
std::shared_ptr<const ScreenRoad> ScreenRoad::build(cmsHPROFILE source, cmsHPROFILE target,
                                                    cmsUInt32Number intent,
                                                    const LibraryTransform& exact) {
    // A matrix made from the colorants alone leaves out the white scaling of this intent.
    if (intent == INTENT_ABSOLUTE_COLORIMETRIC) return nullptr;
    auto road = std::make_shared<ScreenRoad>();
    {
        std::lock_guard g(creation_lock());
        // A profile with lookup tables for the intent is refused, since the library would use
        // those instead of its matrix and curves.
        if (cmsGetColorSpace(source) != cmsSigRgbData ||
            cmsGetColorSpace(target) != cmsSigRgbData || !cmsIsMatrixShaper(source) ||
            !cmsIsMatrixShaper(target) || cmsIsCLUT(source, intent, LCMS_USED_AS_INPUT) ||
            cmsIsCLUT(target, intent, LCMS_USED_AS_OUTPUT) || !fill_tables(source, target, *road))
            return nullptr;
    }
    const std::vector<float> in = check_colours();
    const std::size_t n = in.size() / 3;
    std::vector<float> want(in.size()), got(in.size());
    exact.run(in.data(), want.data(), n);
    road->run(in.data(), got.data(), n);
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The encoded entries lie in 0..1, so the library's answer is brought there first;
        // otherwise its 1.02 against a 1 here would count as a miss.
        const float w = std::isfinite(want[i]) ? std::clamp(want[i], 0.0f, 1.0f) : 0.0f;
        // About 0.00098; written so that a NaN difference fails too.
        if (!(std::abs(w - got[i]) <= 0.25f / 255.0f)) return nullptr;
    }
    return road;
}

#if defined(__x86_64__)
namespace {

// Needs x in 0..1 just as lookup does: the gathers read at whatever index it gives.
__attribute__((target("avx2"))) __m256 lookup8(const ScreenRoad::Table& t, __m256 x) {
    const __m256 at = _mm256_mul_ps(x, _mm256_set1_ps(float(ScreenRoad::steps)));
    const __m256i i = _mm256_cvttps_epi32(at);
    const __m256 f = _mm256_sub_ps(at, _mm256_cvtepi32_ps(i));
    const __m256 lo = _mm256_i32gather_ps(t.data(), i, 4);
    const __m256 hi = _mm256_i32gather_ps(t.data() + 1, i, 4);
    return _mm256_add_ps(lo, _mm256_mul_ps(f, _mm256_sub_ps(hi, lo)));
}

// Eight pixels a step with the one-pixel form's operations in its order (no fused
// multiply-adds), so both give the same bits; returns the pixels done.
template <bool from_linear>
__attribute__((target("avx2"))) std::size_t run_avx2(const ScreenRoad& road, const float* src,
                                                     float* dst, std::size_t pixels) {
    const __m256i step = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    std::size_t p = 0;
    // Whole groups only: of 20 pixels 16 are done here and the last 4 are left to the caller.
    for (; p + 8 <= pixels; p += 8) {
        const float* s = src + 3 * p;
        __m256 lin[3];
        for (int c = 0; c < 3; ++c) {
            lin[c] = _mm256_i32gather_ps(s + c, step, 4);
            if constexpr (!from_linear) lin[c] = lookup8(road.linear[std::size_t(c)], lin[c]);
        }
        alignas(32) float out[3][8];
        for (std::size_t c = 0; c < 3; ++c) {
            const float* m = &road.matrix[c * 3];
            __m256 l = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(m[0]), lin[0]),
                                     _mm256_mul_ps(_mm256_set1_ps(m[1]), lin[1]));
            l = _mm256_add_ps(l, _mm256_mul_ps(_mm256_set1_ps(m[2]), lin[2]));
            // max then min with the constants second: std::clamp's answer.
            l = _mm256_min_ps(_mm256_max_ps(l, zero), one);
            _mm256_store_ps(out[c], lookup8(road.encoded[c], _mm256_sqrt_ps(l)));
        }
        float* d = dst + 3 * p;
        for (std::size_t k = 0; k < 8; ++k) {
            d[3 * k] = out[0][k];
            d[3 * k + 1] = out[1][k];
            d[3 * k + 2] = out[2][k];
        }
    }
    return p;
}

}  // namespace
#endif

// With from_linear the input may lie outside 0..1, because the matrix result is clamped before it
// becomes a table position. Without it the input is itself a table position and must be in range.
template <bool from_linear>
void ScreenRoad::run_any(const float* src, float* dst, std::size_t pixels) const {
    const float* m = matrix.data();
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        const std::size_t done = run_avx2<from_linear>(*this, src, dst, pixels);
        src += 3 * done;
        dst += 3 * done;
        pixels -= done;
    }
#endif
    for (std::size_t p = 0; p < pixels; ++p, src += 3, dst += 3) {
        float r = src[0], g = src[1], b = src[2];
        if constexpr (!from_linear) {
            r = lookup(linear[0], r);
            g = lookup(linear[1], g);
            b = lookup(linear[2], b);
        }
        for (std::size_t c = 0; c < 3; ++c) {
            const float l = (m[c * 3] * r + m[c * 3 + 1] * g) + m[c * 3 + 2] * b;
            // The lanes' max and min: NaN comes out 0.
            dst[c] = lookup(encoded[c], std::sqrt(std::min(std::max(l, 0.0f), 1.0f)));
        }
    }
}

void ScreenRoad::run(const float* src, float* dst, std::size_t pixels) const {
    run_any<false>(src, dst, pixels);
}

// The value run holds after its first step, so three channels of these can go on through
// run_from_linear.
float ScreenRoad::linear_light(std::size_t channel, float value) const {
    return lookup(linear[channel], value);
}

void ScreenRoad::run_from_linear(const float* src, float* dst, std::size_t pixels) const {
    run_any<true>(src, dst, pixels);
}

}  // namespace colour::detail
