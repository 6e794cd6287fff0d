/*
 * Scales tiled images, flat four-channel buffers and whole documents with separable filters. For
 * tiled images each axis gets a list of source taps per output pixel, worked out once for a tile
 * column or row. Workers then build one output tile each: source rows are premultiplied into a
 * ring, summed down into one row, summed across, clamped and divided by alpha. Tiles are stored
 * only after all workers have finished without a refusal. The flat-buffer path takes ready-made
 * taps and goes across first, then down. Resizing a document runs the tiled path on a copy of its
 * layers.
 */
#include "raster/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/pool.h"
#include "raster/sample_buffer.h"
#include "raster/transform.h"

namespace raster {

namespace {

// Converting a double outside the 32-bit range to an integer is undefined in C++, so such values
// stop at the limits and NaN becomes 0.
std::int32_t sat_from_double(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

// One past the last source index that an entry reads. With no entries, or only empty ones at the
// start, this is the start itself, giving an empty range.
std::int32_t range_end(const TapList& t) {
    std::int64_t e = t.start;
    for (const auto& en : t.entries)
        e = std::max<std::int64_t>(
            e, std::int64_t(t.start) + en.offset + std::int64_t(en.weights.size()));
    return sat_i32(e);
}

}  // namespace

// Half the width of each kernel, in source pixels at scale 1. filter_weights widens it when
// shrinking, and resample_image uses it to bound how far an output pixel can reach.
double resample_support(ResampleFilter f) {
    switch (f) {
        case ResampleFilter::nearest:
            return 0.5;
        case ResampleFilter::bilinear:
            return 1.0;
        case ResampleFilter::bicubic:
            return 2.0;
        case ResampleFilter::lanczos3:
            return 3.0;
    }
    return 1.0;
}

double resample_kernel(ResampleFilter f, double x) {
    const double ax = std::abs(x);
    switch (f) {
        case ResampleFilter::nearest:
            return ax < 0.5 ? 1.0 : 0.0;
        case ResampleFilter::bilinear:
            return std::max(1.0 - ax, 0.0);
        case ResampleFilter::bicubic:
            // The cubic convolution kernel with parameter -0.5. It is 1 at 0 and 0 at 1 and 2, so
            // at scale 1 each pixel keeps its own value. Halfway between two pixels the four taps
            // weigh -0.0625, 0.5625, 0.5625 and -0.0625, which can overshoot the source range.
            if (ax < 1) return 1.5 * ax * ax * ax - 2.5 * ax * ax + 1;
            if (ax < 2) return -0.5 * ax * ax * ax + 2.5 * ax * ax - 4 * ax + 2;
            return 0;
        case ResampleFilter::lanczos3: {
            // The formula below would divide 0 by 0 at the centre; its limit there is 1.
            if (ax < 1e-9) return 1;
            if (ax >= 3) return 0;
            // The product sinc(x) * sinc(x / 3), with both divisors gathered into px * px / 3.
            const double px = std::numbers::pi * x;
            return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
        }
    }
    return 0;
}

// Builds the taps of the outputs [first, end), where `s` is output size over source size. A range
// with lo < hi confines the reads to [lo, hi); with lo >= hi nothing is confined. An empty output
// range, or a scale that is zero, negative or NaN, gives no entries.
TapList filter_weights(std::int32_t first, std::int32_t end, double s, ResampleFilter filter,
                       std::int32_t lo, std::int32_t hi) {
    TapList out;
    if (end <= first || !(s > 0)) return out;
    // When shrinking, the kernel is stretched by 1 / s so that it covers the source pixels that
    // fall between outputs. With s = 0.5, bilinear reaches 2 source pixels instead of 1; when
    // enlarging, m stays 1.
    const double m = std::min(s, 1.0), R = resample_support(filter) / m;
    std::vector<std::int32_t> starts;
    out.entries.resize(std::size_t(std::int64_t(end) - first));
    for (std::int64_t i = first; i < end; ++i) {
        // Pixel centres lie at halves. With s = 0.5, output 0 is centred at (0 + 0.5) / 0.5 = 1,
        // the border between source pixels 0 and 1.
        const double c = (double(i) + 0.5) / s;
        const std::int32_t a = sat_from_double(std::floor(c - R));
        const std::int32_t b = sat_from_double(std::ceil(c + R));
        auto& e = out.entries[std::size_t(i - first)];
        // A start is recorded even for an entry that ends up without weights, so that `starts` and
        // the entries keep the same indices.
        starts.push_back(lo < hi ? std::clamp(a, lo, std::int32_t(hi - 1)) : a);
        if (a >= b) continue;
        e.weights.resize(std::size_t(std::int64_t(b) - a));
        std::vector<double> w(e.weights.size());
        double sum = 0;
        const double fc = std::floor(c);
        for (std::int64_t t = a; t < b; ++t) {
            double v;
            // Nearest takes the one pixel that holds the centre. The stretched kernel would be 1
            // for several pixels when shrinking and average them: with s = 0.5 and centre 1,
            // pixels 0 and 1 would both count, while this keeps only pixel 1.
            if (filter == ResampleFilter::nearest)
                v = double(t) == fc ? 1.0 : 0.0;
            else
                v = resample_kernel(filter, m * (double(t) + 0.5 - c));
            w[std::size_t(t - a)] = v;
            sum += v;
        }
        // Dividing by the sum makes the weights add up to 1, so flat areas keep their value. A sum
        // near zero is left alone, since dividing by it would blow the weights up.
        const double div = std::abs(sum) < 1e-12 ? 1.0 : sum;
        if (lo < hi && (a < lo || b > hi)) {
            // Taps beyond the range read its border sample: fold them into the border tap.
            const std::int64_t a2 = std::clamp<std::int64_t>(a, lo, std::int64_t(hi) - 1);
            const std::int64_t b2 = std::clamp<std::int64_t>(b, std::int64_t(lo) + 1, hi);
            std::vector<double> f(std::size_t(b2 - a2), 0.0);
            for (std::int64_t t = a; t < b; ++t)
                f[std::size_t(std::clamp<std::int64_t>(t, a2, b2 - 1) - a2)] +=
                    w[std::size_t(t - a)];
            e.weights.resize(f.size());
            for (std::size_t k = 0; k < f.size(); ++k) e.weights[k] = float(f[k] / div);
            starts.back() = std::int32_t(a2);
            continue;
        }
        for (std::size_t k = 0; k < w.size(); ++k) e.weights[k] = float(w[k] / div);
    }
    // Offsets are stored relative to the lowest start, so none is negative. The early return above
    // ensures that there is at least one start here.
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t a : starts) lowest = std::min<std::int64_t>(lowest, a);
    out.start = sat_i32(lowest);
    for (std::size_t i = 0; i < out.entries.size(); ++i)
        out.entries[i].offset = sat_i32(std::int64_t(starts[i]) - out.start);
    return out;
}

TapList filter_weights(std::int32_t first, std::int32_t end, double s, ResampleFilter filter) {
    // The empty range 0, 0 switches the folding off, so taps may fall outside the stored source.
    return filter_weights(first, end, s, filter, 0, 0);
}

namespace {

// One axis's taps as the passes read them: each output's first source index (absolute), its
// tap count and where its weights start in one flat list.
struct AxisTaps {
    std::vector<std::int64_t> first;
    std::vector<std::uint32_t> count;
    std::vector<std::size_t> at;
    std::vector<float> weights;
    std::int32_t lo = 0, hi = 0;  // the source range every output reads within
    // The largest tap count of an output; it sets how many source rows the ring in resample_image
    // must hold.
    std::uint32_t widest = 0;
};

// Flattens the per-entry weight vectors into one list, so the inner loops read consecutive memory.
// The position of each output's weights has to be noted before they are appended.
AxisTaps axis_taps(const TapList& t) {
    AxisTaps a;
    a.lo = t.start;
    a.hi = range_end(t);
    const std::size_t n = t.entries.size();
    a.first.resize(n);
    a.count.resize(n);
    a.at.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& e = t.entries[i];
        a.first[i] = std::int64_t(t.start) + e.offset;
        a.count[i] = std::uint32_t(e.weights.size());
        a.at[i] = a.weights.size();
        a.widest = std::max(a.widest, a.count[i]);
        a.weights.insert(a.weights.end(), e.weights.begin(), e.weights.end());
    }
    return a;
}

// Rounds down for negative coordinates too: -1 and -256 give tile -1 and -257 gives -2. Plain
// division would put -1 into tile 0.
std::int64_t tile_index(std::int64_t v) {
    return v >= 0 ? v / tile_size : -((-v + tile_size - 1) / tile_size);
}

// out[i] = sum over k of w[k] * rows[k][i].
void vertical_plain(const float* const* rows, const float* w, std::size_t taps, float* out,
                    std::size_t len) {
    std::size_t i = 0;
    // Eight sums at a time are kept in a local array and written once per block. Every sample adds
    // its taps in the same order as in the loop for the rest.
    for (; i + 8 <= len; i += 8) {
        float acc[8] = {};
        for (std::size_t k = 0; k < taps; ++k)
            for (int j = 0; j < 8; ++j) acc[j] += w[k] * rows[k][i + std::size_t(j)];
        std::copy_n(acc, 8, out + i);
    }
    for (; i < len; ++i) {
        float acc = 0;
        for (std::size_t k = 0; k < taps; ++k) acc += w[k] * rows[k][i];
        out[i] = acc;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Needs a processor with AVX2 and FMA, which passes() checks before choosing it. The fused steps
// round once instead of twice, so the last bits can differ from vertical_plain.
[[gnu::target("avx2,fma")]] void vertical_avx2(const float* const* rows, const float* w,
                                               std::size_t taps, float* out, std::size_t len) {
    std::size_t i = 0;
    // Four registers take 32 samples per round, which keeps several multiply-add chains going at
    // once. What is left goes eight at a time, then singly.
    for (; i + 32 <= len; i += 32) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (std::size_t k = 0; k < taps; ++k) {
            const __m256 wk = _mm256_broadcast_ss(w + k);
            const float* r = rows[k] + i;
            a0 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(r), a0);
            a1 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(r + 8), a1);
            a2 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(r + 16), a2);
            a3 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(r + 24), a3);
        }
        _mm256_storeu_ps(out + i, a0);
        _mm256_storeu_ps(out + i + 8, a1);
        _mm256_storeu_ps(out + i + 16, a2);
        _mm256_storeu_ps(out + i + 24, a3);
    }
    for (; i + 8 <= len; i += 8) {
        __m256 a0 = _mm256_setzero_ps();
        for (std::size_t k = 0; k < taps; ++k)
            a0 = _mm256_fmadd_ps(_mm256_broadcast_ss(w + k), _mm256_loadu_ps(rows[k] + i), a0);
        _mm256_storeu_ps(out + i, a0);
    }
    for (; i < len; ++i) {
        float acc = 0;
        for (std::size_t k = 0; k < taps; ++k) acc += w[k] * rows[k][i];
        out[i] = acc;
    }
}

// Four interleaved channels: one pixel is one 128-bit lane, each tap one broadcast weight.
[[gnu::target("avx2,fma")]] void horizontal4_avx2(const AxisTaps& x, std::int64_t x0,
                                                  const float* in, float* out) {
    const std::size_t n = x.first.size();
    for (std::size_t j = 0; j < n; ++j, out += 4) {
        // `in` starts at source pixel x0, so absolute tap positions are made relative to it before
        // they index the row.
        const float* s = in + std::size_t(x.first[j] - x0) * 4;
        const float* w = x.weights.data() + x.at[j];
        const std::size_t k = x.count[j];
        __m128 a0 = _mm_setzero_ps(), a1 = a0;
        std::size_t t = 0;
        // Even taps add into one sum and odd taps into the other, so an addition need not wait for
        // the one just before it. An odd last tap goes to a0, and each load reads exactly one
        // pixel, never past the last tap.
        for (; t + 2 <= k; t += 2) {
            a0 = _mm_fmadd_ps(_mm_broadcast_ss(w + t), _mm_loadu_ps(s + t * 4), a0);
            a1 = _mm_fmadd_ps(_mm_broadcast_ss(w + t + 1), _mm_loadu_ps(s + t * 4 + 4), a1);
        }
        if (t < k) a0 = _mm_fmadd_ps(_mm_broadcast_ss(w + t), _mm_loadu_ps(s + t * 4), a0);
        _mm_storeu_ps(out, _mm_add_ps(a0, a1));
    }
}
#endif

#if defined(__SSE2__)
// The same split into even and odd taps as the AVX2 version, but with a separate multiply and add,
// which round twice.
void horizontal4_sse2(const AxisTaps& x, std::int64_t x0, const float* in, float* out) {
    const std::size_t n = x.first.size();
    for (std::size_t j = 0; j < n; ++j, out += 4) {
        const float* s = in + std::size_t(x.first[j] - x0) * 4;
        const float* w = x.weights.data() + x.at[j];
        const std::size_t k = x.count[j];
        __m128 a0 = _mm_setzero_ps(), a1 = a0;
        std::size_t t = 0;
        for (; t + 2 <= k; t += 2) {
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(s + t * 4)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_set1_ps(w[t + 1]), _mm_loadu_ps(s + t * 4 + 4)));
        }
        if (t < k) a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(s + t * 4)));
        _mm_storeu_ps(out, _mm_add_ps(a0, a1));
    }
}
#endif

// The channel count is a template argument, so the inner loop has a fixed length. The sums stay in
// a local array until all taps of the pixel are added.
template <unsigned N>
void horizontal_fixed(const AxisTaps& x, std::int64_t x0, const float* in, float* out) {
    const std::size_t n = x.first.size();
    for (std::size_t j = 0; j < n; ++j, out += N) {
        const float* s = in + std::size_t(x.first[j] - x0) * N;
        const float* w = x.weights.data() + x.at[j];
        float acc[N] = {};
        for (std::size_t t = 0; t < x.count[j]; ++t)
            for (unsigned c = 0; c < N; ++c) acc[c] += w[t] * s[t * N + c];
        std::copy_n(acc, N, out);
    }
}

// For channel counts that have no version of their own. It adds straight into `out`, which
// therefore has to be cleared first and must not overlap `in`.
void horizontal_any(const AxisTaps& x, std::int64_t x0, const float* in, float* out, unsigned ch) {
    const std::size_t n = x.first.size();
    for (std::size_t j = 0; j < n; ++j, out += ch) {
        const float* s = in + std::size_t(x.first[j] - x0) * ch;
        const float* w = x.weights.data() + x.at[j];
        std::fill_n(out, ch, 0.0f);
        for (std::size_t t = 0; t < x.count[j]; ++t)
            for (unsigned c = 0; c < ch; ++c) out[c] += w[t] * s[t * ch + c];
    }
}

using VerticalPass = void (*)(const float* const*, const float*, std::size_t, float*, std::size_t);
using HorizontalPass = void (*)(const AxisTaps&, std::int64_t, const float*, float*);

struct Passes {
    VerticalPass vertical = vertical_plain;
    HorizontalPass horizontal4 = horizontal_fixed<4>;
};

// Chosen once for the processor the program runs on, as the view renderer does.
const Passes& passes() {
    // A function-local static is initialised once even when several workers arrive together; after
    // that the choice is only read.
    static const Passes p = [] {
        Passes r;
#if defined(__SSE2__)
        r.horizontal4 = horizontal4_sse2;
#endif
#if defined(__x86_64__) || defined(__i386__)
        // Both features are tested because the AVX2 functions use instructions of both. This
        // overrides the SSE2 choice made just above.
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
            r.vertical = vertical_avx2;
            r.horizontal4 = horizontal4_avx2;
        }
#endif
        return r;
    }();
    return p;
}

// Only four channels go through the processor-dependent choice. The calls with fixed counts let
// the compiler build a separate loop for each.
void horizontal_pass(const AxisTaps& x, std::int64_t x0, const float* in, float* out, unsigned ch) {
    switch (ch) {
        case 1:
            return horizontal_fixed<1>(x, x0, in, out);
        case 2:
            return horizontal_fixed<2>(x, x0, in, out);
        case 3:
            return horizontal_fixed<3>(x, x0, in, out);
        case 4:
            return passes().horizontal4(x, x0, in, out);
        case 5:
            return horizontal_fixed<5>(x, x0, in, out);
        default:
            return horizontal_any(x, x0, in, out, ch);
    }
}

// clamp_resampled_samples and then divide_resampled_alpha of premultiplied RGBA-like pixels
// (three colours and alpha) of an integer depth, with the same operations per sample.
void finish_four(float* p, std::size_t pixels, float least_alpha) {
#if defined(__SSE2__)
    // All bits are set in the alpha lane and none in the colour lanes, so the and/andnot pairs
    // below can pick alpha from one value and colours from another.
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), least = _mm_set1_ps(least_alpha);
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const __m128 v = _mm_loadu_ps(p);
        __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_min_ps(_mm_max_ps(a, zero), one);
        // Overshoot from bicubic or Lanczos can push a premultiplied colour below 0 or above its
        // alpha. Clamping it to 0..a keeps the quotient at 1 or less, apart from rounding.
        const __m128 c = _mm_min_ps(_mm_max_ps(v, zero), a);
        // Where alpha is 0 the division gives infinity and the product NaN; the mask turns these,
        // and any colour under the least alpha, into 0. A premultiplied 0.3 at alpha 0.5 passes
        // and becomes 0.6.
        const __m128 kept = _mm_cmpge_ps(a, least);
        const __m128 q = _mm_and_ps(_mm_mul_ps(c, _mm_div_ps(one, a)), kept);
        _mm_storeu_ps(p, _mm_or_ps(_mm_andnot_ps(lane3, q), _mm_and_ps(lane3, a)));
    }
#else
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const float a = std::clamp(p[3], 0.0f, 1.0f);
        const float inv = a >= least_alpha ? 1.0f / a : 0.0f;
        for (int c = 0; c < 3; ++c) p[c] = a >= least_alpha ? std::clamp(p[c], 0.0f, a) * inv : 0;
        p[3] = a;
    }
#endif
}

// Per-thread buffers kept between tiles, up to a size: a fresh megabyte per tile costs its
// pages' first touch, a good part of the work of a whole tile.
constexpr std::size_t kept_samples = tile_pixels * 8;
// `ring` holds premultiplied source rows, `row` the result of the vertical pass, `tile` the
// finished output samples and `part` the reader's detour for spans that cannot be read in place.
struct Scratch {
    std::vector<float> ring, row, tile, part;
};
thread_local Scratch kept_scratch;

// Returns room for at least n samples with unspecified contents, so callers must write before they
// read. The old vector is dropped before the new one is made, so growing copies nothing and does
// not hold both. A buffer larger than both n and the kept size is replaced as well.
float* sized(std::vector<float>& v, std::size_t n) {
    if (v.size() < n || v.size() > std::max(n, kept_samples)) {
        v = std::vector<float>();
        v.resize(n);
    }
    return v.data();
}

// Reads source rows over [x0, x1) (clamped to the clip, when there is one) and premultiplies
// them, remembering the tiles of the band it is in.
class RowReader {
  public:
    // Keeps references to the image, the clip and the spill buffer, so these must outlive the
    // reader. The range must hold at least one pixel, and so must a given clip.
    RowReader(const TiledImage& src, const std::optional<Rect>& clip, std::int64_t x0,
              std::int64_t x1, bool premultiplied, std::vector<float>& part)
        : src_(src),
          clip_(clip),
          x0_(x0),
          x1_(x1),
          n_(src.samples_per_pixel()),
          premultiply_(premultiplied),
          part_(part) {
        qx0_ = x0, qx1_ = x1;
        if (clip_) {
            // The span really read is [x0, x1) pulled into the clip. With a clip of 0 to 100, a
            // request for -3 to 5 reads 0 to 5. One that lies wholly to the left, such as -5 to
            // -2, still reads border pixel 0.
            qx0_ = std::clamp<std::int64_t>(x0, clip_->x0, std::int64_t(clip_->x1) - 1);
            qx1_ = std::clamp<std::int64_t>(x1 - 1, clip_->x0, std::int64_t(clip_->x1) - 1) + 1;
        }
        // One slot for each tile column that the span touches; c0_ is the column of the first
        // slot.
        c0_ = tile_index(qx0_);
        samples_.resize(std::size_t(tile_index(qx1_ - 1) - c0_ + 1));
    }

    void read(std::int64_t y, float* out) {
        // Rows above or below the clip repeat its first or last row, just as columns repeat the
        // border pixel.
        if (clip_) y = std::clamp<std::int64_t>(y, clip_->y0, std::int64_t(clip_->y1) - 1);
        const std::size_t n = n_;
        // When the span lies within the wanted range it is read straight to its final place in
        // `out`, and only the two ends need filling. Otherwise it goes through the spill buffer
        // and is spread out from there.
        const bool inside = qx0_ >= x0_ && qx1_ <= x1_;
        float* q =
            inside ? out + std::size_t(qx0_ - x0_) * n : sized(part_, std::size_t(qx1_ - qx0_) * n);
        read_span(y, q);
        if (inside) {
            for (std::int64_t x = x0_; x < qx0_; ++x)
                std::copy_n(q, n, out + std::size_t(x - x0_) * n);
            const float* last = q + std::size_t(qx1_ - qx0_ - 1) * n;
            for (std::int64_t x = qx1_; x < x1_; ++x)
                std::copy_n(last, n, out + std::size_t(x - x0_) * n);
        } else {
            for (std::int64_t x = x0_; x < x1_; ++x)
                std::copy_n(q + std::size_t(std::clamp(x, qx0_, qx1_ - 1) - qx0_) * n, n,
                            out + std::size_t(x - x0_) * n);
        }
        // Weighting colours by alpha before filtering keeps the hidden colour of transparent
        // pixels from bleeding into their neighbours. The last sample, alpha, is left as it is.
        if (premultiply_) {
            const std::size_t w = std::size_t(x1_ - x0_);
#if defined(__SSE2__)
            if (n == 4) {
                const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
                for (std::size_t i = 0; i < w; ++i) {
                    float* p = out + i * 4;
                    const __m128 v = _mm_loadu_ps(p);
                    const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
                    _mm_storeu_ps(
                        p, _mm_or_ps(_mm_andnot_ps(lane3, _mm_mul_ps(v, a)), _mm_and_ps(lane3, v)));
                }
                return;
            }
#endif
            for (std::size_t i = 0; i < w; ++i) {
                float* p = out + i * n;
                for (unsigned c = 0; c + 1 < n_; ++c) p[c] *= p[n - 1];
            }
        }
    }

  private:
    void read_span(std::int64_t y, float* out) {
        const std::int64_t band = tile_index(y);
        // Tiles are looked up again only when the row enters another band of 256 rows. The shared
        // pointers keep the loaded samples alive while rows of that band are read. band_ starts at
        // the lowest 64-bit value, so the first read always loads.
        if (band != band_) {
            band_ = band;
            for (std::size_t i = 0; i < samples_.size(); ++i) {
                const TileRef t = src_.tile({sat_i32(c0_ + std::int64_t(i)), sat_i32(band)});
                samples_[i] = t ? t->load() : nullptr;
            }
        }
        const std::size_t n = n_;
        const std::size_t ty = std::size_t(y - band * tile_size);
        for (std::int64_t x = qx0_; x < qx1_;) {
            const std::int64_t col = tile_index(x);
            // Each step ends at the tile border or at the end of the span, whichever comes first.
            const std::int64_t end = std::min<std::int64_t>(qx1_, (col + 1) * tile_size);
            const std::size_t count = std::size_t(end - x) * n;
            float* o = out + std::size_t(x - qx0_) * n;
            const auto& s = samples_[std::size_t(col - c0_)];
            if (s) {
                const std::size_t start =
                    (ty * tile_size + std::size_t(x - col * tile_size)) * std::size_t(n);
                // The start is held within the buffer, and samples that a short buffer cannot
                // supply are set to 0.
                const std::size_t got = s->read_f32(std::min(start, s->size()), o, count);
                if (got < count) std::fill(o + got, o + count, 0.0f);
            } else {
                // A tile that is not stored reads as the image's default value.
                std::fill_n(o, count, src_.default_value());
            }
            x = end;
        }
    }

    const TiledImage& src_;
    const std::optional<Rect>& clip_;
    std::int64_t x0_, x1_, qx0_ = 0, qx1_ = 0, c0_ = 0;
    unsigned n_;
    bool premultiply_;
    std::vector<float>& part_;
    std::int64_t band_ = std::numeric_limits<std::int64_t>::min();
    std::vector<std::shared_ptr<const SampleBuffer>> samples_;
};

}  // namespace

namespace {

// One source pixel's four samples as floats.
#if defined(__SSE2__)
inline __m128 four(const float* s) {
    return _mm_loadu_ps(s);
}
// memcpy reads the four bytes without any need for alignment. Unpacking with zeros widens them to
// 32 bits, and the floats keep the range 0 to 255.
inline __m128 four(const std::uint8_t* s) {
    std::int32_t v;
    std::memcpy(&v, s, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z));
}

// Each output pixel: the taps' weighted source pixels summed in order. Four outputs go side by
// side, so that four chains of additions overlap instead of each waiting on the last; each
// output's own sum keeps its order.
template <typename T>
void across_row(const T* row, const DenseTaps& x, float* out) {
    const std::size_t n = x.count.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, out += 16) {
        const float* w[4];
        const T* s[4];
        std::size_t c[4];
        for (int k = 0; k < 4; ++k) {
            w[k] = x.weights.data() + x.offset[i + std::size_t(k)];
            s[k] = row + x.first[i + std::size_t(k)] * 4;
            c[k] = x.count[i + std::size_t(k)];
        }
        // The four outputs run in step up to the shortest of their tap counts; the longer ones
        // then finish on their own, continuing from the same tap.
        const std::size_t both = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        std::size_t t = 0;
        for (; t < both; ++t) {
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(w[0][t]), four(s[0] + t * 4)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_set1_ps(w[1][t]), four(s[1] + t * 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_set1_ps(w[2][t]), four(s[2] + t * 4)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_set1_ps(w[3][t]), four(s[3] + t * 4)));
        }
        __m128 acc[4] = {a0, a1, a2, a3};
        for (int k = 0; k < 4; ++k) {
            for (std::size_t u = t; u < c[k]; ++u)
                acc[k] = _mm_add_ps(acc[k], _mm_mul_ps(_mm_set1_ps(w[k][u]), four(s[k] + u * 4)));
            _mm_storeu_ps(out + 4 * k, acc[k]);
        }
    }
    // Up to three outputs remain after the groups of four.
    for (; i < n; ++i, out += 4) {
        const float* w = x.weights.data() + x.offset[i];
        const T* s = row + x.first[i] * 4;
        __m128 acc = _mm_setzero_ps();
        for (std::size_t t = 0; t < x.count[i]; ++t, s += 4)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(w[t]), four(s)));
        _mm_storeu_ps(out, acc);
    }
}
#else
// The plain version adds the taps of every output in the same order as the SSE2 one.
template <typename T>
void across_row(const T* row, const DenseTaps& x, float* out) {
    const std::size_t n = x.count.size();
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        const float* w = x.weights.data() + x.offset[i];
        const T* s = row + x.first[i] * 4;
        float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (std::size_t t = 0; t < x.count[i]; ++t, s += 4) {
            a0 = a0 + w[t] * float(s[0]), a1 = a1 + w[t] * float(s[1]);
            a2 = a2 + w[t] * float(s[2]), a3 = a3 + w[t] * float(s[3]);
        }
        out[0] = a0, out[1] = a1, out[2] = a2, out[3] = a3;
    }
}
#endif

// Checks that each list of taps stays within the source and within the weights. Comparing against
// what remains after `first` or `offset`, rather than adding the count, avoids wrap-around.
// Outputs without taps are not checked further.
bool taps_fit(const DenseTaps& t, std::size_t source_len) {
    if (t.first.size() != t.count.size() || t.offset.size() != t.count.size()) return false;
    for (std::size_t i = 0; i < t.count.size(); ++i)
        if (t.count[i] > 0 &&
            (t.first[i] > source_len || t.count[i] > source_len - t.first[i] ||
             t.offset[i] > t.weights.size() || t.count[i] > t.weights.size() - t.offset[i]))
            return false;
    return true;
}

template <typename T>
std::vector<float> four_channels(std::span<const T> source, std::size_t w, std::size_t h,
                                 const DenseTaps& across, const DenseTaps& down,
                                 const std::vector<bool>& zero_rows) {
    // The loops below index without further checks, so buffers or taps that do not fit end the
    // program here.
    if (source.size() < w * h * 4 || !taps_fit(across, w) || !taps_fit(down, h)) std::abort();
    const std::size_t ow = across.count.size(), oh = down.count.size();
    // Rows marked here count as all zero and are not read. `zero_rows` may be shorter than the
    // source; rows past its end are read as usual.
    auto skipped = [&](std::size_t y) { return y < zero_rows.size() && zero_rows[y]; };
    // Only the rows some output row reads are worth a pass across.
    std::vector<std::uint8_t> read(h, 0);
    for (std::size_t j = 0; j < oh; ++j)
        for (std::size_t t = 0; t < down.count[j]; ++t) read[down.first[j] + t] = 1;
    std::vector<std::size_t> rows;
    for (std::size_t y = 0; y < h; ++y)
        if (read[y] && !skipped(y)) rows.push_back(y);
    // Has a place for every source row, so taps can index it directly; rows not passed across stay
    // zero.
    std::vector<float> mid(h * ow * 4, 0.0f);
    // Each chunk writes only its own rows of `mid`, so no lock is needed. This call must finish
    // before the pass down starts, as an output row can read rows from several chunks.
    common::parallel_for_chunks(rows.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            across_row(source.data() + rows[k] * w * 4, across, mid.data() + rows[k] * ow * 4);
    });
    std::vector<float> out(ow * oh * 4, 0.0f);
    const std::size_t len = ow * 4;
    common::parallel_for_chunks(oh, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            float* o = out.data() + j * len;
            const float* wt = down.weights.data() + down.offset[j];
            for (std::size_t t = 0; t < down.count[j]; ++t) {
                const std::size_t k = down.first[j] + t;
                if (skipped(k)) continue;
                const float* src = mid.data() + k * len;
                const float f = wt[t];
                for (std::size_t q = 0; q < len; ++q) o[q] = o[q] + f * src[q];
            }
        }
    });
    return out;
}

}  // namespace

// Applies ready-made taps to interleaved four-channel samples and returns across.count.size() by
// down.count.size() pixels. Nothing is premultiplied, clamped or normalised here; that is left to
// the caller.
std::vector<float> resample_four_channels(std::span<const float> source, std::size_t w,
                                          std::size_t h, const DenseTaps& across,
                                          const DenseTaps& down,
                                          const std::vector<bool>& zero_rows) {
    return four_channels(source, w, h, across, down, zero_rows);
}

// The bytes are not scaled to 0..1, so results are in units of 0 to 255, and filters with negative
// weights can go beyond either end.
std::vector<float> resample_four_channels(std::span<const std::uint8_t> source, std::size_t w,
                                          std::size_t h, const DenseTaps& across,
                                          const DenseTaps& down,
                                          const std::vector<bool>& zero_rows) {
    return four_channels(source, w, h, across, down, zero_rows);
}

// Scales `src` about the origin. A clip is given in source coordinates: reads beyond it repeat its
// border, and the output is cut to its scaled rect. An empty source or clip, or a scale that is
// not positive and finite, gives an image without tiles.
common::Result<TiledImage, RasterOpError> resample_image(const TiledImage& src, double sx,
                                                         double sy, ResampleFilter filter,
                                                         const std::optional<Rect>& clip) {
    TiledImage out(src.pool(), src.mode(), src.depth(), src.extra_channels(), src.default_value());
    const Rect sb = stored_tiles_rect(src);
    if (sb.empty() || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return out;
    // Rounded outwards, so an output pixel that the source covers only in part is still included.
    Rect db{sat_from_double(std::floor(sb.x0 * sx)), sat_from_double(std::floor(sb.y0 * sy)),
            sat_from_double(std::ceil(sb.x1 * sx)), sat_from_double(std::ceil(sb.y1 * sy))};
    Rect sclip;
    if (clip) {
        if (clip->empty()) return out;
        // The clip's edges are rounded to the nearest pixel instead. An edge at 101 scaled by 0.5
        // falls at 50.5 and becomes 51.
        sclip = {
            sat_from_double(std::round(clip->x0 * sx)), sat_from_double(std::round(clip->y0 * sy)),
            sat_from_double(std::round(clip->x1 * sx)), sat_from_double(std::round(clip->y1 * sy))};
        db = db.intersect(sclip);
        if (db.empty()) return out;
    }
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(db);
    // Output pixels farther than the filter's reach from `db` see only the source's default;
    // they are not computed, so that a small output never reads a tile's worth of source.
    auto reach = [&](double s) {
        // In output pixels, enlarging widens the kernel's reach, while shrinking leaves it at the
        // support. Bicubic at scale 4 gives 2 * 4 + 2 = 10, at scale 0.5 it gives 2 + 2 = 4. The
        // cap keeps the conversion to an integer in range.
        return std::int64_t(std::ceil(std::min(resample_support(filter) * std::max(s, 1.0), 1e9))) +
               2;
    };
    const std::int64_t mx = reach(sx), my = reach(sy);
    Rect live{sat_i32(std::int64_t(db.x0) - mx), sat_i32(std::int64_t(db.y0) - my),
              sat_i32(std::int64_t(db.x1) + mx), sat_i32(std::int64_t(db.y1) + my)};
    if (clip) live = live.intersect(sclip);
    const unsigned n = src.samples_per_pixel();
    const bool has_extra = src.extra_channels() > 0, one_alpha = src.extra_channels() == 1;
    const bool flt = src.depth() == SampleDepth::f16 || src.depth() == SampleDepth::f32;

    // Taps depend only on a tile's column (across) or row (down): worked out once for each.
    const std::int32_t col0 = keys.front().col, row0 = keys.front().row;
    const std::size_t cols = std::size_t(std::int64_t(keys.back().col) - col0 + 1);
    const std::size_t rows = std::size_t(std::int64_t(keys.back().row) - row0 + 1);
    std::vector<AxisTaps> across(cols), down(rows);
    std::vector<Rect> spans(cols + rows);
    // Columns and rows share one parallel loop: indices below `cols` are columns, the rest rows.
    // Each index fills only its own slot.
    common::parallel_for(cols + rows, [&](std::size_t i) {
        const bool is_col = i < cols;
        const Rect tr =
            is_col ? TileKey{sat_i32(std::int64_t(col0) + std::int64_t(i)), row0}.rect()
                   : TileKey{col0, sat_i32(std::int64_t(row0) + std::int64_t(i - cols))}.rect();
        // The taps start at the first live pixel of the tile, not at its border; the tile loop
        // below makes the same intersection and relies on this.
        const Rect used = tr.intersect(live);
        if (is_col) {
            if (used.x0 >= used.x1) return;
            across[i] =
                axis_taps(clip ? filter_weights(used.x0, used.x1, sx, filter, clip->x0, clip->x1)
                               : filter_weights(used.x0, used.x1, sx, filter));
        } else {
            if (used.y0 >= used.y1) return;
            down[i - cols] =
                axis_taps(clip ? filter_weights(used.y0, used.y1, sy, filter, clip->y0, clip->y1)
                               : filter_weights(used.y0, used.y1, sy, filter));
        }
    });

    // At most one tile per worker is in flight, and never more tiles than there are.
    const std::uint64_t per_worker =
        working_memory_limit(src.pool().get()) /
        std::max<std::size_t>(std::min<std::size_t>(common::worker_count(), keys.size()), 1);
    // Workers only set these flags and look at them to leave early, so relaxed loads are enough.
    // The decision is made after the parallel loop has ended.
    std::atomic<bool> refused{false}, stopped{false};
    const TilePool* pool = src.pool().get();
    std::vector<TileRef> made(keys.size());
    const Passes& pass = passes();
    // finish_four covers only integer depths with three colours and a single alpha; other layouts
    // go through the two general steps.
    const bool four = n == 4 && one_alpha && !flt;
    const float least_alpha = four ? least_stored_alpha(src.depth()) : 0.0f;
    common::parallel_for(keys.size(), [&](std::size_t ti) {
        if (refused.load(std::memory_order_relaxed) || stopped.load(std::memory_order_relaxed))
            return;
        // Over the budget with a scratch file that cannot grow, every further tile would stay
        // in memory: the work stops and says why.
        if (pool && pool->scratch_full()) {
            stopped = true;
            return;
        }
        const TileKey key = keys[ti];
        const Rect tr = key.rect();
        const Rect used = tr.intersect(live);
        if (used.empty()) return;
        const AxisTaps& ax = across[std::size_t(std::int64_t(key.col) - col0)];
        const AxisTaps& ay = down[std::size_t(std::int64_t(key.row) - row0)];
        const std::size_t uw = used.width(), uh = used.height();
        const std::int64_t x0 = ax.lo, x1 = ax.hi;
        const std::size_t rw = std::size_t(std::max<std::int64_t>(x1 - x0, 0));
        const std::size_t rh = std::size_t(std::max<std::int64_t>(std::int64_t(ay.hi) - ay.lo, 0));
        // An output row never needs more rows at once than its largest tap count. At least one is
        // kept, because the count also serves as a divisor below.
        const std::size_t ring_rows =
            std::max<std::size_t>(std::min<std::size_t>(ay.widest, rh), 1);
        // Counts the ring, the intermediate row, the output tile and the weights at 4 bytes a
        // float. Bicubic at scale 0.01 with four samples needs about 400 rows of some 25900
        // pixels, around 166 MB for one tile.
        const std::uint64_t bytes = (std::uint64_t(ring_rows + 1) * rw * n + tile_pixels * n +
                                     ax.weights.size() + ay.weights.size()) *
                                    4;
        if (bytes > per_worker) {
            refused = true;
            return;
        }
        const std::size_t rwn = rw * n;
        // Taken from the thread, not borrowed: a worker waiting inside a nested parallel call
        // may start another tile meanwhile.
        Scratch scratch = std::exchange(kept_scratch, Scratch{});
        float* ring = sized(scratch.ring, ring_rows * rwn);
        float* row = sized(scratch.row, std::max<std::size_t>(rwn, 1));
        float* tile = sized(scratch.tile, tile_pixels * n);
        // The buffer may still hold an earlier tile. A fully live tile is overwritten throughout,
        // but in a partial one the pixels outside `used` have to be set to the default.
        if (used != tr) std::fill_n(tile, tile_pixels * n, src.default_value());
        // Remembers which source row each ring slot holds; the lowest 64-bit value means none yet.
        std::vector<std::int64_t> held(ring_rows, std::numeric_limits<std::int64_t>::min());
        std::vector<const float*> taps(ring_rows);
        RowReader reader(src, clip, x0, x1, one_alpha && n > 1, scratch.part);
        const std::size_t ux = std::size_t(used.x0 - tr.x0), uy = std::size_t(used.y0 - tr.y0);
        // Down first, then across: each source row is read and premultiplied once into a ring
        // of the rows the current output row needs, and the one intermediate row stays in the
        // first-level cache.
        for (std::size_t y = 0; y < uh; ++y) {
            const std::size_t k = ay.count[y];
            for (std::size_t t = 0; t < k; ++t) {
                const std::int64_t sy_row = ay.first[y] + std::int64_t(t);
                // An output's taps are consecutive rows, no more than the ring has, so each gets a
                // slot of its own. With 5 slots and ay.lo = 0, rows 3 to 7 take slots 3, 4, 0, 1,
                // 2; when the next output needs rows 4 to 8, row 8 replaces row 3 and the others
                // are reused.
                const std::size_t slot = std::size_t(sy_row - ay.lo) % ring_rows;
                float* r = ring + slot * rwn;
                if (held[slot] != sy_row) {
                    reader.read(sy_row, r);
                    held[slot] = sy_row;
                }
                // The pointers follow the order of the weights, although the rows may wrap around
                // inside the ring.
                taps[t] = r;
            }
            pass.vertical(taps.data(), ay.weights.data() + ay.at[y], k, row, rwn);
            // Skips the part of the tile above and to the left of the live rect.
            float* o = tile + ((uy + y) * tile_size + ux) * n;
            horizontal_pass(ax, x0, row, o, n);
            if (four) {
                finish_four(o, uw, least_alpha);
            } else {
                const std::span<float> done(o, uw * n);
                clamp_resampled_samples(done, n, has_extra, flt);
                if (n > 1 && has_extra) divide_resampled_alpha(done, n, src.depth());
            }
        }
        made[ti] = out.make_tile(std::span<const float>(tile, tile_pixels * n));
        // What a strong reduction needed is not kept past its tile.
        for (std::vector<float>* v : {&scratch.ring, &scratch.row, &scratch.tile, &scratch.part})
            if (v->size() > kept_samples) *v = std::vector<float>();
        kept_scratch = std::move(scratch);
    });
    // Nothing has been stored in `out` so far, so a refusal leaves no half-made image behind.
    if (refused) return common::err(RasterOpError::too_large);
    if (stopped) return common::err(RasterOpError::scratch_full);
    // Tiles are stored by the calling thread alone, after the workers are done, so `out` needs no
    // lock.
    for (std::size_t i = 0; i < keys.size(); ++i) out.set_tile(keys[i], std::move(made[i]));
    if (out.pool() && keys.size() > 1) out.pool()->evict_tiles_to_scratch();
    out.carry_loss_from(src);
    return out;
}

// Resamples the layer stores and vector masks to a new document size. A width or height of 0
// counts as success and changes nothing.
common::Status<RasterOpError> resize_document_image(Document& doc, std::uint32_t w, std::uint32_t h,
                                                    ResampleFilter filter) {
    if (w == 0 || h == 0) return common::ok();
    // A document side of 0 is taken as 1 to avoid dividing by zero. Going from 200 to 50 pixels
    // gives 0.25.
    const double sx = double(w) / std::max<std::uint32_t>(doc.width, 1);
    const double sy = double(h) / std::max<std::uint32_t>(doc.height, 1);
    // Reads stop at the canvas border and repeat it, and output beyond the new canvas is cut away.
    const Rect clip{0, 0, sat_i32(doc.width), sat_i32(doc.height)};
    // Built on a copy so a refusal leaves the document as it was.
    raster::LayerList layers = doc.layers;
    std::optional<RasterOpError> refused;
    visit_layer_stores(
        layers,
        [&](const TiledImage& s) {
            // After the first refusal the remaining stores are handed back as they are, since the
            // whole copy is about to be dropped.
            if (refused) return s;
            auto r = resample_image(s, sx, sy, filter, clip);
            if (!r) {
                refused = r.error();
                return s;
            }
            return std::move(r).value();
        },
        [&](VectorMask& vm) {
            // Path points are scaled by the same factors as the pixels, so a vector mask stays in
            // line with its layer.
            for (PathElement& e : vm.path)
                for (PointF& p : e.pts) p = {p.x * sx, p.y * sy};
        });
    if (refused) return common::err(*refused);
    doc.layers = std::move(layers);
    // Has to come before the new size is written, because the comparison needs the old one.
    if (w != doc.width || h != doc.height) doc.drop_geometry_resources();
    doc.width = w;
    doc.height = h;
    return common::ok();
}

}  // namespace raster
