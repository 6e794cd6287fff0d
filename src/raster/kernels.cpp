/*
 * Crops, transposes, blurs and samples float buffers. A blur becomes a list of row and column
 * passes; run_passes works back from the wanted window to the pixels each pass has to make, then
 * runs the passes through a table of functions picked by the shared chosen_lanes. Box passes add
 * samples in whole steps of 2^-40, so that a running sum does not drift. BoxRowStream runs the
 * same box passes on rows handed in one by one. Large sample storage comes from take_samples and
 * goes back through give_back_samples.
 */
#include "raster/kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/simd_lanes.h"

namespace raster {

// The bounds are tested by subtraction because x + width could wrap around. A window outside the
// source ends the program.
FloatBuffer crop_buffer(const FloatBuffer& src, std::size_t x, std::size_t y, std::size_t width,
                        std::size_t height) {
    if (x > src.width || y > src.height || width > src.width - x || height > src.height - y)
        std::abort();
    FloatBuffer out{take_samples(width * height * src.channels), width, height, src.channels};
    if (width == 0) return out;
    for (std::size_t row = 0; row < height; ++row)
        std::copy_n(src.pixel(x, y + row), width * src.channels, out.pixel(0, row));
    return out;
}

// Pixel (x, y) moves to (y, x), with its channels kept together and in order.
FloatBuffer transpose_buffer(const FloatBuffer& b) {
    FloatBuffer t = FloatBuffer::filled(b.height, b.width, b.channels, 0.0f);
    const std::size_t ch = b.channels;
    // In blocks, so that both sides stay in cache.
    constexpr std::size_t blk = 32;
    for (std::size_t y0 = 0; y0 < b.height; y0 += blk)
        for (std::size_t x0 = 0; x0 < b.width; x0 += blk) {
            const std::size_t y1 = std::min(b.height, y0 + blk), x1 = std::min(b.width, x0 + blk);
            for (std::size_t y = y0; y < y1; ++y)
                for (std::size_t x = x0; x < x1; ++x) {
                    const float* s = b.pixel(x, y);
                    float* d = t.pixel(y, x);
                    for (std::size_t c = 0; c < ch; ++c) d[c] = s[c];
                }
        }
    return t;
}

void convolve_rows(FloatBuffer& b, std::span<const float> kernel) {
    const std::size_t w = b.width, ch = b.channels, k = kernel.size();
    // An empty kernel has no taps to add, so the result is zero everywhere.
    if (k == 0) {
        std::fill(b.data.begin(), b.data.end(), 0.0f);
        return;
    }
    if (w == 0) return;
    // The tap at index k / 2 lies on the pixel itself.
    const std::int64_t half = std::int64_t(k / 2);
    std::vector<float> row(w * ch);
    for (std::size_t y = 0; y < b.height; ++y) {
        float* out = b.pixel(0, y);
        // The output overwrites the row, while later pixels still need the old values to their
        // left, so the taps read from this copy.
        std::copy_n(out, w * ch, row.data());
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < ch; ++c) {
                float sum = 0;
                for (std::size_t i = 0; i < k; ++i) {
                    // Taps beyond an end repeat the end pixel: with 5 taps at x = 0 the columns
                    // read are 0, 0, 0, 1 and 2.
                    const std::int64_t sx = std::clamp<std::int64_t>(
                        std::int64_t(x) + std::int64_t(i) - half, 0, std::int64_t(w) - 1);
                    sum += kernel[i] * row[std::size_t(sx) * ch + c];
                }
                out[x * ch + c] = sum;
            }
    }
}

namespace {

// 2^40 steps per unit: far finer than a float near 1, and 2^22 units of headroom.
constexpr double fixed_one = 1099511627776.0;
// At this limit a sample is 2^62 steps, which still fits a signed 64-bit integer.
constexpr float fixed_limit = 4194304.0f;

inline std::int64_t to_fixed(float v) {
    // NaN would pass through the clamp, and its conversion to an integer is undefined, so it
    // counts as 0.
    if (!(v == v)) return 0;
    v = std::clamp(v, -fixed_limit, fixed_limit);
    return std::int64_t(double(v) * fixed_one);
}

}  // namespace

// Blurs rows in place with a running sum, so the cost per pixel does not grow with r. This is the
// route for samples that box_sums_fit refuses.
void box_blur_rows(FloatBuffer& b, unsigned r) {
    const std::size_t w = b.width, ch = b.channels;
    if (w == 0 || ch == 0) return;
    std::vector<std::int64_t> row(w * ch);
    // One factor both averages over the 2r + 1 pixels and takes the fixed-point scale away.
    const double scale = 1.0 / (double(2 * std::uint64_t(r) + 1) * fixed_one);
    auto at = [&](std::int64_t x, std::size_t c) {
        x = std::clamp<std::int64_t>(x, 0, std::int64_t(w) - 1);
        return row[std::size_t(x) * ch + c];
    };
    for (std::size_t y = 0; y < b.height; ++y) {
        float* out = b.pixel(0, y);
        for (std::size_t i = 0; i < w * ch; ++i) row[i] = to_fixed(out[i]);
        for (std::size_t c = 0; c < ch; ++c) {
            // Two samples at the limit already add up to 2^63, too much for 64 bits.
            __int128 sum = 0;
            const std::int64_t rr = std::int64_t(r);
            // Left of the row the first pixel repeats.
            sum += __int128(at(0, c)) * (rr + 1);
            // The first pixel has been counted for positions -r to 0; this adds positions 1 to r,
            // clamped to the last column.
            for (std::int64_t j = 1; j <= rr; ++j) sum += at(j, c);
            for (std::size_t x = 0; x < w; ++x) {
                out[x * ch + c] = float(double(sum) * scale);
                // Moves the window on after the pixel is written. With r = 1 at x = 0 it adds
                // column 2 and removes column -1, which is column 0 repeated. The values come from
                // the fixed-point copy, so pixels already written do not feed back.
                sum += __int128(at(std::int64_t(x) + rr + 1, c)) - at(std::int64_t(x) - rr, c);
            }
        }
    }
}

// Finds three box widths whose variances add up to about sigma squared. For sigma 10, ideal is
// about 20.02, so wl is 19 and wu 21; mf is 1.5 and m is 2, which gives widths 19, 19, 21 and
// radii 9, 9, 10.
void gaussian_box_radii(float sigma, unsigned radii[3]) {
    const double s2 = double(sigma) * double(sigma);
    const double ideal = std::sqrt(12.0 * s2 / 3.0 + 1.0);
    long wl = long(std::floor(ideal));
    // Widths must be odd for a box to be centred on a pixel; an even one would shift the picture.
    if (wl % 2 == 0) --wl;
    const long wu = wl + 2;
    const double mf = (12.0 * s2 - 3.0 * double(wl) * double(wl) - 12.0 * double(wl) - 9.0) /
                      (-4.0 * double(wl) - 4.0);
    const long m = long(std::round(mf));
    for (long i = 0; i < 3; ++i) {
        const long width = i < m ? wl : wu;
        radii[i] = unsigned(std::max(0L, (width - 1) / 2));
    }
}

namespace {

// The passes read and write windows of the buffer's pixel grid, row after row `stride` samples
// apart: pixel (x, y) of a window at (y - y0) * stride + (x - x0) * channels.
struct PassIn {
    const float* data;
    std::size_t x0, y0, stride, ch;
    // Points at column x0 of the window, not column 0, so a reader of column x must subtract x0
    // first.
    const float* row(std::size_t y) const { return data + (y - y0) * stride; }
};
struct PassOut {
    float* data;
    std::size_t x0, y0, width, height, ch, stride;
    float* row(std::size_t y) const { return data + (y - y0) * stride; }
};

// Column passes need a row pointer per tap of every output row (2r + height of them), or a
// running sum per sample of a row.
struct PassScratch {
    const float** rows;
    double* sums;
};

// One table per instruction set. The tables are filled by position, and several entries share a
// signature, so a swapped pair would compile without complaint. The size after the two windows is
// the whole buffer's extent along the pass, which sets where reads are clamped; the radius comes
// after it.
struct PassFns {
    void (*conv_h)(const PassIn&, const PassOut&, std::size_t, const float*, std::size_t);
    void (*conv_v)(const PassIn&, const PassOut&, std::size_t, const float*, std::size_t,
                   PassScratch&);
    void (*box_h)(const PassIn&, const PassOut&, std::size_t, std::size_t);
    void (*box_v)(const PassIn&, const PassOut&, std::size_t, std::size_t, PassScratch&);
    void (*acc_add)(double*, const float*, std::size_t);
    void (*v_row)(double*, const float*, const float*, float*, std::size_t, double);
    void (*premultiply4)(float*, std::size_t);
    void (*unpremultiply4)(float*, std::size_t);
};

inline std::int64_t clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
inline std::size_t min_size(std::size_t a, std::size_t b) {
    return a < b ? a : b;
}
inline std::size_t max_size(std::size_t a, std::size_t b) {
    return a < b ? b : a;
}

namespace scalar {
// kernels.inc is included inside each namespace after that namespace's Lanes, and the passes in
// the tables come from there. The three Lanes types must therefore offer the same operations with
// the same rounding. V holds `width` floats, while D holds four doubles.
struct Lanes {
    using V = float;
    static constexpr std::size_t width = 1;
    static V load(const float* p) { return *p; }
    static void store(float* p, V v) { *p = v; }
    static V set1(float v) { return v; }
    static V zero() { return 0.0f; }
    static V add(V a, V b) { return a + b; }
    static V mul(V a, V b) { return a * b; }
    struct D {
        double v[4];
    };
    // Cutting to whole steps makes the later additions and subtractions exact in double while the
    // sums stay in range. Unlike to_fixed it neither clamps nor replaces NaN, so run_passes checks
    // the source with box_sums_fit first.
    static D fixed4(const float* p) {
        return {{std::trunc(double(p[0]) * fixed_one), std::trunc(double(p[1]) * fixed_one),
                 std::trunc(double(p[2]) * fixed_one), std::trunc(double(p[3]) * fixed_one)}};
    }
    // The scaling happens in double, so a sample is rounded to float just once, at the end.
    static void store4(float* p, D s, double scale) {
        for (int i = 0; i < 4; ++i) p[i] = float(s.v[i] * scale);
    }
    static D dzero() { return {{0, 0, 0, 0}}; }
    static D dadd(D a, D b) {
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
    }
    static D dsub(D a, D b) {
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
    }
    static D dload(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static void dstore(double* p, D v) { std::copy_n(v.v, 4, p); }
};
#include "raster/kernels.inc"
void premultiply4(float* p, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, p += 4)
        for (int c = 0; c < 3; ++c) p[c] = p[c] * p[3];
}
void unpremultiply4(float* p, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        // Alpha that is zero, negative or NaN gives black. Multiplying by the reciprocal can
        // differ in the last bit from dividing directly, so the vector forms do it the same way.
        const float al = p[3], inv = al > 0 ? 1.0f / al : 0.0f;
        for (int c = 0; c < 3; ++c) p[c] = al > 0 ? p[c] * inv : 0.0f;
    }
}
}  // namespace scalar

#if defined(__x86_64__)
namespace sse2 {
struct Lanes : simd::Sse2 {
    struct D {
        __m128d lo, hi;
    };
    // v * 2^40 is exact in float; below 2^31 it is cut to a whole number through int32, above
    // it is whole already. Both are exact in double.
    static D fixed4(const float* p) {
        const __m128 y = _mm_mul_ps(_mm_loadu_ps(p), _mm_set1_ps(float(fixed_one)));
        // Clearing the sign bit leaves the magnitude.
        const __m128 mag = _mm_andnot_ps(_mm_set1_ps(-0.0f), y);
        // The conversion to int32 gives a fixed wrong value from 2^31 up, so those lanes keep y
        // instead of cut.
        const __m128 small = _mm_cmplt_ps(mag, _mm_set1_ps(2147483648.0f));
        const __m128 cut = _mm_cvtepi32_ps(_mm_cvttps_epi32(y));
        const __m128 t = _mm_or_ps(_mm_and_ps(small, cut), _mm_andnot_ps(small, y));
        // The conversion to double takes the two low floats only, so the upper pair is moved down
        // for the second half.
        return {_mm_cvtps_pd(t), _mm_cvtps_pd(_mm_movehl_ps(t, t))};
    }
    static void store4(float* p, D s, double scale) {
        const __m128d k = _mm_set1_pd(scale);
        const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(s.lo, k)), hi = _mm_cvtpd_ps(_mm_mul_pd(s.hi, k));
        _mm_storeu_ps(p, _mm_movelh_ps(lo, hi));
    }
    static D dzero() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
    static D dadd(D a, D b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static D dsub(D a, D b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static D dload(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
    static void dstore(double* p, D v) {
        _mm_storeu_pd(p, v.lo);
        _mm_storeu_pd(p + 2, v.hi);
    }
};
#include "raster/kernels.inc"
void premultiply4(float* p, std::size_t pixels) {
    // All bits set in the alpha lane and none in the colour lanes.
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const __m128 v = _mm_loadu_ps(p);
        const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        // The multiplication squares alpha as well, so the original alpha is put back through the
        // mask.
        _mm_storeu_ps(p, _mm_or_ps(_mm_andnot_ps(lane3, _mm_mul_ps(v, a)), _mm_and_ps(lane3, v)));
    }
}
void unpremultiply4(float* p, std::size_t pixels) {
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const __m128 v = _mm_loadu_ps(p);
        const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        // At zero alpha the division gives infinity, and the product may be NaN; the mask turns
        // both to 0, as the branch in the scalar form does.
        const __m128 c = _mm_and_ps(_mm_cmpgt_ps(a, zero), _mm_mul_ps(v, _mm_div_ps(one, a)));
        _mm_storeu_ps(p, _mm_or_ps(_mm_andnot_ps(lane3, c), _mm_and_ps(lane3, v)));
    }
}
}  // namespace sse2

// The code up to RASTER_AVX2_END runs only through avx2_fns, which is selected only after has_avx2
// has returned true.
RASTER_AVX2_BEGIN
namespace avx2 {
struct Lanes : simd::Avx2 {
    using D = __m256d;
    static D fixed4(const float* p) {
        // Widened to double first: a float times a power of two is exact there, and the cut below
        // needs no detour through int32.
        const __m256d v =
            _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(p)), _mm256_set1_pd(fixed_one));
        return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static void store4(float* p, D s, double scale) {
        _mm_storeu_ps(p, _mm256_cvtpd_ps(_mm256_mul_pd(s, _mm256_set1_pd(scale))));
    }
    static D dzero() { return _mm256_setzero_pd(); }
    static D dadd(D a, D b) { return _mm256_add_pd(a, b); }
    static D dsub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D dload(const double* p) { return _mm256_loadu_pd(p); }
    static void dstore(double* p, D v) { _mm256_storeu_pd(p, v); }
};
#include "raster/kernels.inc"
// Two pixels a vector: the multiplications and the division round each sample as one at a time
// does.
void premultiply4(float* p, std::size_t pixels) {
    std::size_t i = 0;
    for (; i + 2 <= pixels; i += 2, p += 8) {
        const __m256 v = _mm256_loadu_ps(p);
        // The permutation works within each 128-bit half, so each of the two pixels spreads its
        // own alpha.
        const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
        // Mask 0x88 takes lanes 3 and 7, the two alphas, from the unmultiplied vector.
        _mm256_storeu_ps(p, _mm256_blend_ps(_mm256_mul_ps(v, a), v, 0x88));
    }
    // An odd count leaves one pixel, and p already points at it.
    if (i < pixels) sse2::premultiply4(p, pixels - i);
}
void unpremultiply4(float* p, std::size_t pixels) {
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 2 <= pixels; i += 2, p += 8) {
        const __m256 v = _mm256_loadu_ps(p);
        const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
        // The ordered comparison is false for NaN, so a NaN alpha gives black here too.
        const __m256 c = _mm256_and_ps(_mm256_cmp_ps(a, zero, _CMP_GT_OQ),
                                       _mm256_mul_ps(v, _mm256_div_ps(one, a)));
        _mm256_storeu_ps(p, _mm256_blend_ps(c, v, 0x88));
    }
    if (i < pixels) sse2::unpremultiply4(p, pixels - i);
}
}  // namespace avx2
RASTER_AVX2_END
#endif

constexpr PassFns scalar_fns{scalar::conv_h,       scalar::conv_v,        scalar::box_h,
                             scalar::box_v,        scalar::box_acc_add,   scalar::box_v_row,
                             scalar::premultiply4, scalar::unpremultiply4};
#if defined(__x86_64__)
constexpr PassFns sse2_fns{sse2::conv_h,       sse2::conv_v,        sse2::box_h,
                           sse2::box_v,        sse2::box_acc_add,   sse2::box_v_row,
                           sse2::premultiply4, sse2::unpremultiply4};
constexpr PassFns avx2_fns{avx2::conv_h,       avx2::conv_v,        avx2::box_h,
                           avx2::box_v,        avx2::box_acc_add,   avx2::box_v_row,
                           avx2::premultiply4, avx2::unpremultiply4};
#endif

bool has_avx2() {
#if defined(__x86_64__)
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

KernelLanes widest_lanes() {
#if defined(__x86_64__)
    // SSE2 belongs to every x86-64 processor, so only AVX2 needs a test.
    return has_avx2() ? KernelLanes::avx2 : KernelLanes::sse2;
#else
    return KernelLanes::scalar;
#endif
}

// Shared by all threads. Relaxed access is enough, since the value only picks one of several
// constant tables and guards no other data. run_passes reads it once per call, BoxRowStream::feed
// at each step.
std::atomic<KernelLanes> chosen_lanes{widest_lanes()};

const PassFns& pass_fns() {
    switch (chosen_lanes.load(std::memory_order_relaxed)) {
#if defined(__x86_64__)
        case KernelLanes::avx2:
            return avx2_fns;
        case KernelLanes::sse2:
            return sse2_fns;
#endif
        default:
            return scalar_fns;
    }
}

// Half-open: column x1 and row y1 lie just outside.
struct Window {
    std::size_t x0, y0, x1, y1;
    std::size_t width() const { return x1 - x0; }
    std::size_t height() const { return y1 - y0; }
};

// One pass along rows (horizontal) or columns, with the sampled kernel or a running-sum box.
struct Pass {
    bool vertical;
    bool box;
    // Pixels reached on each side. For a sampled kernel it must be half the kernel's size, because
    // the pass receives the weights without their count.
    std::size_t radius;
};

// The sum of (2r + 1) fixed-point samples stays exact in a double while every sample is below
// 2^53 / (2r + 2) / 2^40 in magnitude; half of that leaves room for the rounding of each pass.
bool box_sums_fit(const FloatBuffer& b, const Window& w, std::size_t radius) {
    // 2^53 / 2^40 is 8192, and half of that 4096: a radius of 10 allows magnitudes up to about
    // 186.
    const float limit = float(4096.0 / (double(radius) * 2.0 + 2.0));
    const std::size_t n = w.width() * b.channels;
    for (std::size_t y = w.y0; y < w.y1; ++y) {
        const float* p = b.pixel(w.x0, y);
        std::size_t i = 0;
#if defined(__x86_64__)
        // Not-a-number fails the comparison as well.
        const __m128 lim = _mm_set1_ps(limit), sign = _mm_set1_ps(-0.0f);
        // Starts with all lanes true; each comparison can only clear lanes, so one look at the
        // mask per row suffices.
        __m128 fits = _mm_cmpeq_ps(lim, lim);
        for (; i + 4 <= n; i += 4)
            fits = _mm_and_ps(fits, _mm_cmple_ps(_mm_andnot_ps(sign, _mm_loadu_ps(p + i)), lim));
        if (_mm_movemask_ps(fits) != 0xF) return false;
#endif
        // Takes what is left of the row, or all of it without SSE. The negated comparison refuses
        // NaN as well.
        for (; i < n; ++i)
            if (!(std::fabs(p[i]) <= limit)) return false;
    }
    return true;
}

// Works on the whole buffer and turns a column pass into a row pass between two transpositions.
// Its clamped 128-bit sums cope with samples that double sums cannot hold exactly.
void run_scalar_passes(FloatBuffer& b, std::span<const Pass> passes, std::span<const float> k) {
    for (const Pass& p : passes) {
        if (p.vertical) b = transpose_buffer(b);
        if (p.box)
            box_blur_rows(b, unsigned(p.radius));
        else
            convolve_rows(b, k);
        if (p.vertical) b = transpose_buffer(b);
    }
}

// The distance in samples between the rows of a pass's scratch window holding `samples` a row:
// an odd number of cache lines. Rows a multiple of 4 KiB apart (a 256-pixel tile's are) fall
// into the same few sets of the first-level cache, and a column pass reading its taps from 25
// such rows would miss it on nearly every load.
std::size_t scratch_stride(std::size_t samples) {
    constexpr std::size_t line = 16;  // floats in 64 bytes
    std::size_t s = (samples + line - 1) / line * line;
    // A row of 256 pixels with 4 channels is 1024 samples or 64 lines, which becomes 65 lines, a
    // stride of 1040.
    if ((s / line) % 2 == 0) s += line;
    return s;
}

// The window of what the passes make of `src`, computing only the pixels the window depends
// on. Each pass reads its input clamped to the buffer's edges exactly as the whole-buffer
// passes do, so the window holds the same bits as the same part of the whole result.
// `spent`, when given, is the storage of `src`, which the caller no longer needs: the third
// pass on writes into it.
FloatBuffer run_passes(const FloatBuffer& src, std::span<const Pass> passes,
                       std::span<const float> kernel, const Window& target,
                       std::vector<float>* spent = nullptr) {
    const std::size_t W = src.width, H = src.height, ch = src.channels;
    if (target.x1 > W || target.y1 > H || target.x0 > target.x1 || target.y0 > target.y1)
        std::abort();
    // Without passes the result is a plain copy of the window, which is how a blur of radius 0
    // ends.
    if (passes.empty() || target.width() == 0 || target.height() == 0 || ch == 0)
        return crop_buffer(src, target.x0, target.y0, target.width(), target.height());
    // Every sample of it is written by the last pass.
    FloatBuffer out{take_samples(target.width() * target.height() * ch), target.width(),
                    target.height(), ch};
    // wins[k] is what pass k reads and wins[k + 1] what it makes, so the windows are found from
    // the last pass back to the first.
    std::vector<Window> wins(passes.size() + 1);
    wins.back() = target;
    std::size_t widest_box = 0;
    bool any_box = false;
    for (std::size_t k = passes.size(); k-- > 0;) {
        Window w = wins[k + 1];
        const std::size_t r = passes[k].radius;
        if (passes[k].vertical) {
            // Compared before subtracting, since the unsigned value would wrap below 0. A column
            // pass of radius 9 making rows 100 to 200 of a tall buffer needs rows 91 to 209.
            w.y0 = w.y0 > r ? w.y0 - r : 0;
            w.y1 = H - w.y1 > r ? w.y1 + r : H;
        } else {
            w.x0 = w.x0 > r ? w.x0 - r : 0;
            w.x1 = W - w.x1 > r ? w.x1 + r : W;
        }
        wins[k] = w;
        if (passes[k].box) any_box = true, widest_box = std::max(widest_box, r);
    }
    // The widest box has the strictest limit. Later passes read averages, which do not exceed the
    // source's largest magnitude beyond rounding, so testing the source is enough.
    if (any_box && !box_sums_fit(src, wins[0], widest_box)) {
        give_back_samples(std::move(out.data));
        // The source is const and the scalar passes work in place, so they get a copy.
        FloatBuffer whole = src;
        run_scalar_passes(whole, passes, kernel);
        return crop_buffer(whole, target.x0, target.y0, out.width, out.height);
    }
    std::size_t scratch = 0;
    // Starts at 1 because wins[0] is read straight from the source. Both scratch areas take the
    // size of the largest intermediate window.
    for (std::size_t k = 1; k < passes.size(); ++k)
        scratch = std::max(scratch, scratch_stride(wins[k].width() * ch) * wins[k].height());
    // Of no particular value: every pass writes all of its window before the next reads it.
    const float* const source = src.data.data();  // `spent` may take it over below
    std::vector<float> a = take_samples(scratch), b;
    // Taking over the source's storage moves no sample: the first pass still reads it where it
    // is, and the second pass, which first writes `b`, comes after it.
    if (passes.size() > 2 && spent && spent->size() >= scratch)
        b = std::move(*spent);
    else
        b = take_samples(passes.size() > 2 ? scratch : 0);
    const PassFns& fns = pass_fns();
    std::size_t taps = 0, sums = 0;
    for (std::size_t k = 0; k < passes.size(); ++k)
        if (passes[k].vertical) {
            // Sized for the most demanding column pass, so that one allocation serves them all.
            if (!passes[k].box) taps = std::max(taps, 2 * passes[k].radius + wins[k + 1].height());
            sums = std::max(sums, wins[k + 1].width() * ch);
        }
    std::vector<const float*> rows(taps);
    std::vector<double> row_sums(sums);
    PassScratch ps{rows.data(), row_sums.data()};
    // The first pass sees the whole source, whose rows follow each other without gaps.
    PassIn in{source, 0, 0, W * ch, ch};
    for (std::size_t k = 0; k < passes.size(); ++k) {
        const Window& w = wins[k + 1];
        const bool last = k + 1 == passes.size();
        // Passes alternate between the two areas, so none writes where it reads: six passes go to
        // a, b, a, b, a and then the result. A single pass uses neither area, and two passes use
        // only a.
        float* dst = last ? out.data.data() : (k % 2 ? b.data() : a.data());
        // The result is an ordinary FloatBuffer, so its rows must be packed; only scratch rows are
        // padded.
        const std::size_t stride = last ? w.width() * ch : scratch_stride(w.width() * ch);
        const PassOut o{dst, w.x0, w.y0, w.width(), w.height(), ch, stride};
        const Pass& p = passes[k];
        if (p.box && p.vertical)
            fns.box_v(in, o, H, p.radius, ps);
        else if (p.box)
            fns.box_h(in, o, W, p.radius);
        else if (p.vertical)
            fns.conv_v(in, o, H, kernel.data(), p.radius, ps);
        else
            fns.conv_h(in, o, W, kernel.data(), p.radius);
        in = PassIn{dst, w.x0, w.y0, stride, ch};
    }
    give_back_samples(std::move(a));
    // This may be the storage of the source, taken over above; it is then returned here.
    give_back_samples(std::move(b));
    return out;
}

// The weights of the sampled Gaussian, normalised in single precision.
std::vector<float> gaussian_kernel(float sigma) {
    // Three sigmas on each side: sigma 2 gives radius 6 and 13 weights, sigma 8 gives 49.
    const int radius = int(std::ceil(3.0f * sigma));
    std::vector<float> k(std::size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        k[std::size_t(i + radius)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
        sum += k[std::size_t(i + radius)];
    }
    // Weights that add up to 1 keep an even area at its level.
    for (float& v : k) v /= sum;
    return k;
}

// Appends a row pass and then a column pass to the list handed in, so calls can be chained. Radius
// 0 adds nothing.
std::vector<Pass> box_passes(unsigned r, std::vector<Pass> passes = {}) {
    if (r == 0) return passes;
    passes.push_back({false, true, r});
    passes.push_back({true, true, r});
    return passes;
}

Window window_of(const FloatBuffer& src, std::size_t x, std::size_t y, std::size_t width,
                 std::size_t height) {
    // Checked before the sums below, which therefore cannot wrap.
    if (x > src.width || y > src.height || width > src.width - x || height > src.height - y)
        std::abort();
    return {x, y, x + width, y + height};
}

}  // namespace

// One pass of the stream. Each radius has two stages: the even index works along rows, and the odd
// index after it along columns and owns the ring both write to.
struct BoxRowStream::Stage {
    bool vertical = false;
    std::size_t r = 0;
    std::size_t in_x0 = 0, x0 = 0, w = 0;  // input's and output's first column, output width
    std::size_t got = 0;                   // rows taken in (column passes)
    // One row more than the box covers, so the row leaving the window is still there when the new
    // one arrives.
    std::vector<float> ring;               // the last 2r + 2 rows taken in
    std::vector<double> acc;               // the running sums of the window's rows
    std::vector<float> row;                // the row made (column passes)
};

BoxRowStream::BoxRowStream(std::span<const unsigned> radii, std::size_t width, std::size_t channels,
                           std::size_t x, std::size_t out_width)
    : width_(width), channels_(channels) {
    if (x > width || out_width > width - x || out_width == 0) std::abort();
    stages_.resize(radii.size() * 2);
    // The columns each pass makes, from the last back, as run_passes works them out.
    std::size_t c0 = x, c1 = x + out_width;
    // From the last radius back: the column pass keeps its columns, while the row pass before it
    // needs r more on each side, cut at the picture's edges.
    for (std::size_t i = radii.size(); i-- > 0;) {
        const std::size_t r = radii[i];
        Stage& v = stages_[2 * i + 1];
        Stage& h = stages_[2 * i];
        v.vertical = true;
        v.r = h.r = r;
        v.in_x0 = v.x0 = h.x0 = c0;
        v.w = h.w = c1 - c0;
        c0 = c0 > r ? c0 - r : 0;
        c1 = width - c1 > r ? c1 + r : width;
        h.in_x0 = c0;
        // After row t goes in, the finished row is t minus the sum of the radii.
        reach_ += r;
    }
    stages_.front().in_x0 = 0;  // the source rows are whole
    for (Stage& s : stages_) {
        if (!s.vertical) continue;
        // Of no particular value: each slot is written before it is read. Taken from the
        // thread's (or the run's) kept buffers, so that a band's rings, a few MB each, fault in
        // no fresh pages.
        const std::size_t n = s.w * channels;
        s.row = take_samples(n);
        s.ring = take_samples((2 * s.r + 2) * n);
        // These must start at zero, unlike the rings, because the first rows are added onto them.
        s.acc.assign(n, 0.0);
    }
}

// Returns the storage taken in the constructor; acc is an ordinary vector and frees itself.
BoxRowStream::~BoxRowStream() {
    for (Stage& s : stages_) {
        give_back_samples(std::move(s.ring));
        give_back_samples(std::move(s.row));
    }
}

// Rows must come in order from the top, as they are numbered by count. The row given to `out` may
// be a buffer that the next push overwrites, so the receiver has to use or copy it during the
// call.
void BoxRowStream::push(const float* row, RowOut out, void* context) {
    feed(0, row, pushed_++, out, context);
}

// Hands row t to stage k, which calls feed again for the next stage once it has a row to pass on.
// Past the last stage the row goes to the caller. Nothing repeats rows at the top or bottom, so a
// column pass turns n rows into n - 2r.
void BoxRowStream::feed(std::size_t k, const float* row, std::size_t t, RowOut out, void* context) {
    if (k == stages_.size()) return out(context, t, row);
    Stage& s = stages_[k];
    const PassFns& fns = pass_fns();
    const std::size_t ch = channels_, n = s.w * ch;
    if (!s.vertical) {
        // Straight into the column pass's next slot, which keeps it.
        Stage& v = stages_[k + 1];
        // Uses the column stage's count before that stage raises it, so the slot is the one it
        // will look for.
        float* slot = v.ring.data() + (v.got % (2 * v.r + 2)) * n;
        const PassIn in{row, s.in_x0, t, 0, ch};
        // A window of a single row, so the stride is never used to step to another.
        const PassOut o{slot, s.x0, t, s.w, 1, ch, n};
        fns.box_h(in, o, width_, s.r);
        return feed(k + 1, slot, t, out, context);
    }
    const std::size_t i = s.got++, slots = 2 * s.r + 2;
    float* kept = s.ring.data() + (i % slots) * n;
    // The row pass has normally written into the slot already, and then there is nothing to copy.
    if (row != kept) std::copy_n(row, n, kept);
    const double scale = 1.0 / (double(2 * std::uint64_t(s.r) + 1) * fixed_one);
    // The window is not full yet, so the row is only added to the sums.
    if (i < 2 * s.r) return fns.acc_add(s.acc.data(), row, n);
    if (i == 2 * s.r) {
        fns.acc_add(s.acc.data(), row, n);
        // The first full window, rows 0 to 2r: no row leaves it, and the newest has just been
        // added, hence the two nulls.
        fns.v_row(s.acc.data(), nullptr, nullptr, s.row.data(), n, scale);
    } else {
        // The slot after the newest holds the oldest row. With r = 1 there are 4 slots: row 3
        // arrives in slot 3, row 0 leaves from slot 0, and rows 1 to 3 remain.
        const float* gone = s.ring.data() + ((i + 1) % slots) * n;
        fns.v_row(s.acc.data(), kept, gone, s.row.data(), n, scale);
    }
    // The window ends at row t, so its centre, the row just made, is r rows earlier.
    feed(k + 1, s.row.data(), t - s.r, out, context);
}

// Returns false and keeps the former choice when the processor or platform lacks the instructions.
// The setting holds for the whole process.
bool use_kernel_lanes(KernelLanes lanes) {
    switch (lanes) {
        case KernelLanes::scalar:
            break;
        case KernelLanes::sse2:
#if defined(__x86_64__)
            break;
#else
            return false;
#endif
        case KernelLanes::avx2:
            if (!has_avx2()) return false;
            break;
    }
    chosen_lanes.store(lanes, std::memory_order_relaxed);
    return true;
}

KernelLanes kernel_lanes() {
    return chosen_lanes.load(std::memory_order_relaxed);
}

KernelLanes widest_kernel_lanes() {
    return widest_lanes();
}

namespace {

FloatBuffer gaussian_blur_window_of(const FloatBuffer& src, float sigma, const Window& w,
                                    std::vector<float>* spent) {
    // Sigma below 0.3, NaN or infinite means no blur, just a copy of the window; the negated
    // comparison is what catches NaN.
    if (!(sigma >= 0.3f) || !std::isfinite(sigma)) return run_passes(src, {}, {}, w);
    // Up to sigma 8 the true weights are used, at most 49 taps a pass. Beyond that three boxes
    // stand in, whose cost per pixel does not grow with sigma.
    if (sigma <= 8.0f) {
        const std::vector<float> k = gaussian_kernel(sigma);
        const std::size_t half = k.size() / 2;
        const Pass passes[2] = {{false, false, half}, {true, false, half}};
        // Two passes need one scratch area only, so the source's storage is not offered.
        return run_passes(src, passes, k, w);
    }
    unsigned radii[3];
    gaussian_box_radii(sigma, radii);
    std::vector<Pass> passes;
    // Radii 9, 9 and 10 make six passes, rows and columns in turn.
    for (unsigned r : radii) passes = box_passes(r, std::move(passes));
    return run_passes(src, passes, {}, w, spent);
}

}  // namespace

FloatBuffer box_blur_window(const FloatBuffer& src, unsigned radius, std::size_t x, std::size_t y,
                            std::size_t width, std::size_t height) {
    const Window w = window_of(src, x, y, width, height);
    const std::vector<Pass> passes = box_passes(radius);
    return run_passes(src, passes, {}, w);
}

FloatBuffer gaussian_blur_window(const FloatBuffer& src, float sigma, std::size_t x, std::size_t y,
                                 std::size_t width, std::size_t height) {
    return gaussian_blur_window_of(src, sigma, window_of(src, x, y, width, height), nullptr);
}

// For a caller done with the source: its storage may serve as scratch, and src is left an empty
// buffer.
FloatBuffer gaussian_blur_window(FloatBuffer&& src, float sigma, std::size_t x, std::size_t y,
                                 std::size_t width, std::size_t height) {
    FloatBuffer out =
        gaussian_blur_window_of(src, sigma, window_of(src, x, y, width, height), &src.data);
    give_back_samples(std::move(src.data));
    // Resets the sizes too, which would otherwise describe samples no longer there.
    src = FloatBuffer{};
    return out;
}

void box_blur_buffer(FloatBuffer& b, unsigned r) {
    if (r == 0 || b.data.empty()) return;
    // The blur reads b while filling a new buffer, and b is replaced only once that is complete.
    b = box_blur_window(b, r, 0, 0, b.width, b.height);
}

void gaussian_blur_buffer(FloatBuffer& b, float sigma) {
    if (!(sigma >= 0.3f) || !std::isfinite(sigma) || b.data.empty()) return;
    // b is a named object here, so this picks the overload that leaves its source untouched until
    // the assignment.
    b = gaussian_blur_window(b, sigma, 0, 0, b.width, b.height);
}

// Expects four samples per pixel with alpha last; alpha itself is left unchanged.
void premultiply_rgba(float* samples, std::size_t pixels) {
    pass_fns().premultiply4(samples, pixels);
}

void unpremultiply_rgba(float* samples, std::size_t pixels) {
    pass_fns().unpremultiply4(samples, pixels);
}

// Whole coordinates fall on pixels: x = 1.25 between values 10 and 20 in columns 1 and 2 gives
// 12.5. Positions outside the buffer take the edge's value.
void sample_bilinear(const FloatBuffer& b, float x, float y, std::span<float> out) {
    const std::size_t ch = b.channels;
    if (b.width == 0 || b.height == 0) {
        std::fill_n(out.begin(), std::min(out.size(), ch), 0.0f);
        return;
    }
    // NaN would survive the clamp and make the conversion to an index undefined.
    if (!(x == x)) x = 0;
    if (!(y == y)) y = 0;
    x = std::clamp(x, 0.0f, float(b.width - 1));
    y = std::clamp(y, 0.0f, float(b.height - 1));
    const std::size_t x0 = std::size_t(x), y0 = std::size_t(y);
    // On the last column or row both neighbours are the same pixel, so nothing past the edge is
    // read.
    const std::size_t x1 = std::min(x0 + 1, b.width - 1), y1 = std::min(y0 + 1, b.height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const float *p00 = b.pixel(x0, y0), *p10 = b.pixel(x1, y0), *p01 = b.pixel(x0, y1),
                *p11 = b.pixel(x1, y1);
    // Stops at the shorter of the pixel and the output; further elements of `out` keep their
    // values.
    for (std::size_t c = 0; c < ch && c < out.size(); ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * fx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = top + (bottom - top) * fy;
    }
}

}  // namespace raster
