#pragma once
// Float lanes at the two x86 vector widths, the same names at each: V (a vector of `width`
// floats), load, store, set1, zero, add, sub, mul, div, min, max, sqrt, and_, or_, andnot, the
// compares lt, le, gt, ge, none (no lane set), and load_planes / store_planes (`width` pixels of
// four interleaved channels to and from four planes). Kernels that keep pixels of four channels
// interleaved take `pixels` of them a vector: splat_alpha, alpha_lanes, set_pixels, load3 / store3
// and store_bytes. A kernel written once over a `Lanes` type
// (blend_lanes.inc, kernels.inc) is included once per width, inside a namespace of its own; each
// lane rounds as a scalar float does, so every width gives the same bits.
//
// No member here is a fused multiply-add, nor may the AVX2 region below allow them: a fused
// multiply-add rounds once where the narrower widths round twice. Nothing defined in the region
// may instantiate a library template either, as an instantiation made under the AVX2 target
// could be shared with callers anywhere in the program.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Functions defined between RASTER_AVX2_BEGIN and RASTER_AVX2_END may use AVX2 (never FMA). Only
// call them when the processor has it (kernel_lanes() in kernels.h says so).
#if defined(__x86_64__)
#if defined(__clang__)
#define RASTER_AVX2_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define RASTER_AVX2_END _Pragma("clang attribute pop")
#else
#define RASTER_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define RASTER_AVX2_END _Pragma("GCC pop_options")
#endif
#endif

namespace raster::simd {

#if defined(__SSE2__)
// Four lanes: the SSE2 baseline.
struct Sse2 {
    using V = __m128;
    static constexpr std::size_t width = 4;
    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V set1(float v) { return _mm_set1_ps(v); }
    static V zero() { return _mm_setzero_ps(); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V div(V a, V b) { return _mm_div_ps(a, b); }
    static V min(V a, V b) { return _mm_min_ps(a, b); }
    static V max(V a, V b) { return _mm_max_ps(a, b); }
    static V sqrt(V a) { return _mm_sqrt_ps(a); }
    static V and_(V a, V b) { return _mm_and_ps(a, b); }
    static V or_(V a, V b) { return _mm_or_ps(a, b); }
    static V andnot(V a, V b) { return _mm_andnot_ps(a, b); }
    static V lt(V a, V b) { return _mm_cmplt_ps(a, b); }
    static V le(V a, V b) { return _mm_cmple_ps(a, b); }
    static V gt(V a, V b) { return _mm_cmpgt_ps(a, b); }
    static V ge(V a, V b) { return _mm_cmpge_ps(a, b); }
    static bool none(V m) { return _mm_movemask_ps(m) == 0; }
    static void load_planes(const float* p, V v[4]) {
        for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_ps(p + 4 * i);
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    }
    static void store_planes(float* p, V v[4]) {
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        for (int i = 0; i < 4; ++i) _mm_storeu_ps(p + 4 * i, v[i]);
    }
    static constexpr std::size_t pixels = 1;
    // Each pixel's fourth lane in all four of its lanes.
    static V splat_alpha(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)); }
    // Every bit of each pixel's fourth lane set, none of the others.
    static V alpha_lanes() { return _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)); }
    // Each pixel's lanes all p[k * stride], k the pixel.
    static V set_pixels(const float* p, std::size_t) { return _mm_set1_ps(*p); }
    // Pixels of three floats to and from lanes 0-2 of each pixel: both reach the float after
    // the last pixel, which the store leaves of no particular value.
    static V load3(const float* p) { return _mm_loadu_ps(p); }
    static void store3(float* p, V v) { _mm_storeu_ps(p, v); }
    // Lanes holding whole numbers in [0, 255] as bytes, four a pixel.
    static void store_bytes(std::uint8_t* o, V v) {
        __m128i q = _mm_cvttps_epi32(v);
        q = _mm_packs_epi32(q, q);
        const std::int32_t px = _mm_cvtsi128_si32(_mm_packus_epi16(q, q));
        std::memcpy(o, &px, 4);
    }
};
#endif

}  // namespace raster::simd

#if defined(__x86_64__)
RASTER_AVX2_BEGIN

namespace raster::simd {

// Eight lanes: two pixels' worth of planes in each 128-bit half.
struct Avx2 {
    using V = __m256;
    static constexpr std::size_t width = 8;
    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V set1(float v) { return _mm256_set1_ps(v); }
    static V zero() { return _mm256_setzero_ps(); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V div(V a, V b) { return _mm256_div_ps(a, b); }
    static V min(V a, V b) { return _mm256_min_ps(a, b); }
    static V max(V a, V b) { return _mm256_max_ps(a, b); }
    static V sqrt(V a) { return _mm256_sqrt_ps(a); }
    static V and_(V a, V b) { return _mm256_and_ps(a, b); }
    static V or_(V a, V b) { return _mm256_or_ps(a, b); }
    static V andnot(V a, V b) { return _mm256_andnot_ps(a, b); }
    static V lt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static V le(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static V gt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static V ge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static bool none(V m) { return _mm256_movemask_ps(m) == 0; }
    // The four-by-four transpose of _MM_TRANSPOSE4_PS in each half: pixels 0-3 in the low
    // half, 4-7 in the high one.
    static void transpose(V v[4]) {
        const V t0 = _mm256_unpacklo_ps(v[0], v[1]), t2 = _mm256_unpacklo_ps(v[2], v[3]);
        const V t1 = _mm256_unpackhi_ps(v[0], v[1]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
        v[0] = _mm256_shuffle_ps(t0, t2, 0x44);
        v[1] = _mm256_shuffle_ps(t0, t2, 0xee);
        v[2] = _mm256_shuffle_ps(t1, t3, 0x44);
        v[3] = _mm256_shuffle_ps(t1, t3, 0xee);
    }
    static void load_planes(const float* p, V v[4]) {
        for (int i = 0; i < 4; ++i)
            v[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4 * i)),
                                        _mm_loadu_ps(p + 16 + 4 * i), 1);
        transpose(v);
    }
    static void store_planes(float* p, V v[4]) {
        transpose(v);
        for (int i = 0; i < 4; ++i) {
            _mm_storeu_ps(p + 4 * i, _mm256_castps256_ps128(v[i]));
            _mm_storeu_ps(p + 16 + 4 * i, _mm256_extractf128_ps(v[i], 1));
        }
    }
    static constexpr std::size_t pixels = 2;
    static V splat_alpha(V v) { return _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3)); }
    static V alpha_lanes() {
        return _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    }
    static V set_pixels(const float* p, std::size_t stride) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(p[0])),
                                    _mm_set1_ps(p[stride]), 1);
    }
    static V load3(const float* p) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 3),
                                    1);
    }
    // The second pixel's store comes after the first's, over the float the first left.
    static void store3(float* p, V v) {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        _mm_storeu_ps(p + 3, _mm256_extractf128_ps(v, 1));
    }
    // Packing works within each half: the first pixel's bytes lead the low half, the second's
    // the high one.
    static void store_bytes(std::uint8_t* o, V v) {
        const __m256i q = _mm256_cvttps_epi32(v);
        const __m256i words = _mm256_packs_epi32(q, q);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m256i two =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(two));
    }
};

}  // namespace raster::simd

RASTER_AVX2_END
#endif
