#include "raster/tile_square_read.h"

#include <algorithm>
#include <cstring>

#include "raster/kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

#if defined(__x86_64__)
// Two pixels of three bytes a step, on eight lanes: the 8 bytes loaded reach 2 into the pixel
// after them, so the step stops two pixels short of the end. Each sample is read_f32's one
// product; returns the pixels done.
__attribute__((target("avx2"))) std::size_t opaque_u8_avx2(const std::uint8_t* s, float* out,
                                                           std::size_t pixels, float one) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256 scale = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 lane3 = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const __m256 alpha = _mm256_and_ps(lane3, _mm256_set1_ps(one));
    std::size_t i = 0;
    for (; i + 3 <= pixels; i += 2, s += 6, out += 8) {
        const __m128i b =
            _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), spread);
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b)), scale);
        _mm256_storeu_ps(out, _mm256_or_ps(_mm256_andnot_ps(lane3, f), alpha));
    }
    return i;
}
#endif

// `v` as a sample of `depth` reads back.
float as_stored(SampleDepth depth, float v) {
    SampleBuffer one(depth, 1);
    one.set_f32(0, v);
    float r = 0.0f;
    one.read_f32(0, &r, 1);
    return r;
}

// `count` samples of `stored` from `start`, zeros past its end (as a short square reads).
void read_or_zero(const SampleBuffer& stored, std::size_t start, float* out, std::size_t count) {
    const std::size_t got = stored.read_f32(std::min(start, stored.size()), out, count);
    std::fill(out + got, out + count, 0.0f);
}

// Samples [k0, k0 + count) of row `prow` of an opaque part, counted as in the square (alpha
// included): the colour from `stored`, the alpha `one`.
void read_opaque(const SampleBuffer& stored, const Tile::Part& p, std::size_t prow, std::size_t k0,
                 std::size_t count, float* out, float one) {
    const std::size_t spp = p.spp, colour = spp - 1;
    const std::size_t row_start = prow * p.width * colour;
    if (k0 % spp != 0 || count % spp != 0) {
        for (std::size_t k = k0; k < k0 + count; ++k, ++out) {
            const std::size_t q = k / spp, c = k % spp;
            if (c == colour)
                *out = one;
            else
                read_or_zero(stored, row_start + q * colour + c, out, 1);
        }
        return;
    }
    const std::size_t pixels = count / spp, first = row_start + k0 / spp * colour;
    if (stored.depth() == SampleDepth::u8 && colour == 3 &&
        first + pixels * colour <= stored.size()) {
        // read_f32's own conversion, pixel by pixel.
        const std::uint8_t* s = stored.raw_bytes() + first;
        std::size_t i = 0;
#if defined(__x86_64__)
        if (kernel_lanes() == KernelLanes::avx2) {
            i = opaque_u8_avx2(s, out, pixels, one);
            s += i * 3;
            out += i * 4;
        }
#endif
#if defined(__SSE2__)
        // Four bytes a pixel, the next pixel's first among them (so not for the last pixel);
        // small integers convert exactly, so the one product is read_f32's.
        const __m128 scale = _mm_set1_ps(1.0f / 255.0f);
        const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const __m128 alpha = _mm_and_ps(lane3, _mm_set1_ps(one));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 1 < pixels; ++i, s += 3, out += 4) {
            std::uint32_t v = 0;
            std::memcpy(&v, s, 4);
            const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), zero);
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(w, zero)), scale);
            _mm_storeu_ps(out, _mm_or_ps(_mm_andnot_ps(lane3, f), alpha));
        }
#endif
        for (; i < pixels; ++i, s += 3, out += 4) {
            out[0] = float(s[0]) * (1.0f / 255.0f);
            out[1] = float(s[1]) * (1.0f / 255.0f);
            out[2] = float(s[2]) * (1.0f / 255.0f);
            out[3] = one;
        }
        return;
    }
    constexpr std::size_t chunk = 64;
    float colours[chunk * 4] = {};
    for (std::size_t i = 0; i < pixels; i += chunk) {
        const std::size_t m = std::min(chunk, pixels - i);
        if (colour > 4) {
            for (std::size_t j = 0; j < m; ++j, out += spp) {
                read_or_zero(stored, first + (i + j) * colour, out, colour);
                out[colour] = one;
            }
            continue;
        }
        read_or_zero(stored, first + i * colour, colours, m * colour);
        for (std::size_t j = 0; j < m; ++j, out += spp) {
            std::copy_n(colours + j * colour, colour, out);
            out[colour] = one;
        }
    }
}

}  // namespace

std::size_t read_square_f32(const Tile& tile, const SampleBuffer& stored, std::size_t start,
                            float* out, std::size_t count) {
    const std::optional<Tile::Part>& part = tile.part();
    if (!part) return stored.read_f32(std::min(start, stored.size()), out, count);
    const Tile::Part& p = *part;
    const std::size_t len = std::size_t(tile.sample_count());
    start = std::min(start, len);
    const std::size_t n = std::min(count, len - start);
    const std::size_t line = std::size_t(p.side) * p.spp;
    if (n == 0 || line == 0) return n;
    const float fill = as_stored(tile.depth(), p.fill);
    const float one = p.opaque_alpha() ? as_stored(tile.depth(), 1.0f) : 0.0f;
    std::size_t s = start;
    for (std::size_t done = 0; done < n;) {
        const std::size_t row = s / line, i = s % line;
        const std::size_t e = i + std::min(n - done, line - i);
        const bool inside = row >= p.y && row < std::size_t(p.y) + p.height;
        // Samples [a, b) of this row of the square are the part's; the rest are the fill.
        const std::size_t a = inside ? std::size_t(p.x) * p.spp : line;
        const std::size_t b = inside ? (std::size_t(p.x) + p.width) * p.spp : line;
        const std::size_t f = std::clamp(a, i, e), g = std::clamp(b, f, e);
        float* o = out + done;
        std::fill(o, o + (f - i), fill);
        o += f - i;
        if (g > f) {
            const std::size_t prow = row - p.y;
            if (p.opaque_alpha())
                read_opaque(stored, p, prow, f - a, g - f, o, one);
            else
                read_or_zero(stored, prow * p.width * p.spp + (f - a), o, g - f);
        }
        o += g - f;
        std::fill(o, o + (e - g), fill);
        done += e - i;
        s += e - i;
    }
    return n;
}

}  // namespace raster
