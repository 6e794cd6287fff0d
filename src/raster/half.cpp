/*
 * Converts between 32-bit floats and 16-bit halves. Single values go through integer work on the
 * bit patterns. The bulk functions ask has_hardware_half and then either convert eight values per
 * instruction or loop over the portable functions. The hardware loops also finish their last few
 * values with the portable functions, so both routes must round alike or a result would depend on
 * its position in the array.
 */
#include "raster/half.h"

#include <cpuid.h>
#include <immintrin.h>
#include <bit>
#include <cstring>

namespace raster {

// With the sign removed, magnitudes compare as plain integers, and the ranges are tested from the
// top down.
std::uint16_t float_to_half_portable(float f) {
    const std::uint32_t x = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t sign = (x >> 16) & 0x8000u;
    const std::uint32_t a = x & 0x7fffffffu;
    if (a >= 0x7f800000u) {
        // 0x7e00 includes the quiet bit, so a NaN whose upper payload bits are zero cannot turn
        // into infinity.
        if (a > 0x7f800000u) return std::uint16_t(sign | 0x7e00u | ((a >> 13) & 0x3ffu));
        return std::uint16_t(sign | 0x7c00u);
    }
    if (a >= 0x477ff000u) return std::uint16_t(sign | 0x7c00u);  // 65520 and up round to infinity
    if (a < 0x38800000u) {                                       // below the smallest normal half
        if (a < 0x33000000u) return std::uint16_t(sign);         // at most a quarter unit
        const std::uint32_t e = a >> 23;
        const std::uint32_t m = (a & 0x7fffffu) | 0x800000u;
        // The range tests leave e between 102 and 112, so the shift stays within 14 to 24. For
        // 2^-24, e is 103, the shift 23 and r 1, the smallest half.
        const std::uint32_t shift = 126u - e;
        std::uint32_t r = m >> shift;
        const std::uint32_t rem = m & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1u);
        // A carry out of 0x3ff gives 0x400, which is the smallest normal half.
        if (rem > halfway || (rem == halfway && (r & 1u))) ++r;
        return std::uint16_t(sign | r);
    }
    // Subtracting 112 << 23 changes the exponent bias from 127 to 15: 1.0f, 0x3f800000, becomes
    // 0x3c00.
    std::uint32_t h = (a - 0x38000000u) >> 13;
    const std::uint32_t rem = a & 0x1fffu;
    if (rem > 0x1000u || (rem == 0x1000u && (h & 1u))) ++h;
    return std::uint16_t(sign | h);
}

float half_to_float_portable(std::uint16_t h) {
    const std::uint32_t sign = std::uint32_t(h & 0x8000u) << 16;
    const std::uint32_t e = (h >> 10) & 0x1fu;
    const std::uint32_t m = h & 0x3ffu;
    if (e == 0x1f)
        return std::bit_cast<float>(sign | 0x7f800000u | (m ? (0x400000u | (m << 13)) : 0u));
    if (e == 0) {
        // Exact for subnormals; the sign is applied afterwards, so that negative zero survives.
        const float v = float(m) * 0x1p-24f;
        return sign ? -v : v;
    }
    return std::bit_cast<float>(sign | ((e + 112u) << 23) | (m << 13));
}

namespace {

bool detect_f16c() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool osxsave = c & (1u << 27), avx = c & (1u << 28), f16c = c & (1u << 29);
    if (!(osxsave && avx && f16c)) return false;
    unsigned lo = 0, hi = 0;
    // xgetbv is an illegal instruction unless osxsave is set, so the check above must come first.
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;  // the system saves the vector registers
}

}  // namespace

bool has_hardware_half() {
    static const bool yes = detect_f16c();
    return yes;
}

namespace {

// Call only after has_hardware_half has returned true.
__attribute__((target("avx,f16c"))) void f2h_hw(const float* in, std::uint16_t* out,
                                                std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_loadu_ps(in + i);
        // The rounding mode is given here, so the thread's current mode has no influence.
        __m128i h = _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), h);
    }
    for (; i < n; ++i) out[i] = float_to_half_portable(in[i]);
}

__attribute__((target("avx,f16c"))) void h2f_hw(const std::uint16_t* in, float* out,
                                                std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(h));
    }
    for (; i < n; ++i) out[i] = half_to_float_portable(in[i]);
}

}  // namespace

std::uint16_t float_to_half(float f) {
    return float_to_half_portable(f);
}
float half_to_float(std::uint16_t h) {
    return half_to_float_portable(h);
}

void floats_to_halves(const float* in, std::uint16_t* out, std::size_t n) {
    if (has_hardware_half()) return f2h_hw(in, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = float_to_half_portable(in[i]);
}

void halves_to_floats(const std::uint16_t* in, float* out, std::size_t n) {
    if (has_hardware_half()) return h2f_hw(in, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = half_to_float_portable(in[i]);
}

}  // namespace raster
