/*
 * Blends runs of four-channel float pixels two at a time, behind three entry points that ask
 * lanes_on() before entering AVX2 code. Each loop runs while a whole pair remains and returns the
 * even number of pixels it did, so a count of 5 gives 4 and the caller finishes the fifth. Both
 * over loops hand over_two a premultiplied source and share its blend. Off x86-64 the same entry
 * points return 0, so a caller needs no platform test.
 */
#include "raster/composite_lanes.h"

#include "raster/kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace raster {

#if defined(__x86_64__)

namespace {

// The functions marked avx2 hold instructions that fault on a processor without them, so each call
// to one goes through this test.
bool lanes_on() {
    return kernel_lanes() == KernelLanes::avx2;
}

// over_pixel of composite.cpp on two pixels: as = t * alpha, r = s * t + d * (1 - as), and
// the backdrop kept where as is not above 0 (NaN included).
__attribute__((target("avx2"))) inline __m256 over_two(__m256 sv, __m256 dv, __m256 tv) {
    const __m256 as = _mm256_mul_ps(tv, _mm256_permute_ps(sv, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m256 k = _mm256_sub_ps(_mm256_set1_ps(1.0f), as);
    // With premultiplied source 0.5, source alpha 1, t 0.5 and backdrop 0.2, as is 0.5 and r is
    // 0.25 + 0.1 = 0.35.
    const __m256 r = _mm256_add_ps(_mm256_mul_ps(sv, tv), _mm256_mul_ps(dv, k));
    const __m256 keep = _mm256_cmp_ps(as, _mm256_setzero_ps(), _CMP_GT_OQ);
    return _mm256_or_ps(_mm256_and_ps(keep, r), _mm256_andnot_ps(keep, dv));
}

__attribute__((target("avx2"))) std::size_t straight_avx2(const float* s, float* d,
                                                          const float* cov, std::size_t count,
                                                          float t, bool over_zero) {
    const __m256 lane3 = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const __m256 tv = _mm256_set1_ps(t);
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2, s += 8, d += 8) {
        const __m256 raw = _mm256_loadu_ps(s);
        const __m256 a = _mm256_permute_ps(raw, _MM_SHUFFLE(3, 3, 3, 3));
        // Alpha is taken from raw, since multiplying it as well would square it.
        __m256 sv =
            _mm256_or_ps(_mm256_andnot_ps(lane3, _mm256_mul_ps(raw, a)), _mm256_and_ps(lane3, raw));
        // Coverage weighs alpha along with colour, which keeps the pixel premultiplied; cov[i]
        // goes in the low half, where the first pixel was loaded.
        if (cov)
            sv = _mm256_mul_ps(sv, _mm256_set_m128(_mm_set1_ps(cov[i + 1]), _mm_set1_ps(cov[i])));
        const __m256 dv = over_zero ? _mm256_setzero_ps() : _mm256_loadu_ps(d);
        _mm256_storeu_ps(d, over_two(sv, dv, tv));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t premultiplied_avx2(const float* s, float* d,
                                                               std::size_t count, float t,
                                                               bool over_zero) {
    const __m256 tv = _mm256_set1_ps(t);
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2, s += 8, d += 8) {
        const __m256 dv = over_zero ? _mm256_setzero_ps() : _mm256_loadu_ps(d);
        _mm256_storeu_ps(d, over_two(_mm256_loadu_ps(s), dv, tv));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t unpremultiply_avx2(float* p, std::size_t count) {
    const __m256 lane3 = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const __m256 zero = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2, p += 8) {
        const __m256 v = _mm256_loadu_ps(p);
        const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
        // Dividing by a zero alpha gives infinity or NaN, and the mask turns those lanes into 0.
        const __m256 c = _mm256_and_ps(_mm256_div_ps(v, a), _mm256_cmp_ps(a, zero, _CMP_GT_OQ));
        // Alpha is put back from v, because divided by itself it would become 1.
        _mm256_storeu_ps(p, _mm256_or_ps(_mm256_andnot_ps(lane3, c), _mm256_and_ps(lane3, v)));
    }
    return i;
}

}  // namespace

std::size_t unpremultiply_lanes(float* p, std::size_t count) {
    return lanes_on() ? unpremultiply_avx2(p, count) : 0;
}

std::size_t over_straight_lanes(const float* s, float* d, const float* cov, std::size_t count,
                                float t, bool over_zero) {
    return lanes_on() ? straight_avx2(s, d, cov, count, t, over_zero) : 0;
}

std::size_t over_premultiplied_lanes(const float* s, float* d, std::size_t count, float t,
                                     bool over_zero) {
    return lanes_on() ? premultiplied_avx2(s, d, count, t, over_zero) : 0;
}

#else

std::size_t over_straight_lanes(const float*, float*, const float*, std::size_t, float, bool) {
    return 0;
}

std::size_t over_premultiplied_lanes(const float*, float*, std::size_t, float, bool) {
    return 0;
}

std::size_t unpremultiply_lanes(float*, std::size_t) {
    return 0;
}

#endif

}  // namespace raster
