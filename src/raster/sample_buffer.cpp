/*
 * Stores a run of picture samples at one of four depths and converts between them and floats,
 * where the integer depths map 0 to 1 onto their full range. The samples sit in a variant of
 * vectors, and the active alternative decides which conversion a read or write takes. Float access
 * funnels through read_f32 and write_f32_at, on which the single-sample and appending methods
 * build. Those two pick eight-lane loops when the processor allows and finish the remainder with
 * narrower code that gives the same bits. The byte-level methods copy the memory as it stands.
 */
#include "raster/sample_buffer.h"

#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "raster/half.h"
#include "raster/kernels.h"

#include <immintrin.h>

namespace raster {

namespace {

// Sixteen floats to bytes per step; max/min with 0 first turn NaN into 0 as the scalar rule does.
void floats_to_u8(const float* f, std::uint8_t* d, std::size_t n) {
    std::size_t i = 0;
    const __m128 k = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    for (; i + 16 <= n; i += 16) {
        __m128i q[4];
        for (int j = 0; j < 4; ++j) {
            __m128 t = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(f + i + 4 * j), k), half);
            // Operand order matters: _mm_max_ps returns its second operand when either is NaN, so
            // zero must come second. Clamping follows the added half, so 1.0 becomes 255.5, is cut
            // to 255 and truncates to 255, while 0.5 becomes 128.0 and gives 128.
            t = _mm_min_ps(_mm_max_ps(t, zero), k);
            q[j] = _mm_cvttps_epi32(t);
        }
        const __m128i lo = _mm_packs_epi32(q[0], q[1]), hi = _mm_packs_epi32(q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) d[i] = float_to_u8(f[i]);
}

// The 32-to-16-bit pack used here saturates as signed, so values above 32767 would be cut. Each is
// therefore shifted down by 32768 before the pack, and flipping the top bit afterwards undoes the
// shift: 65535 becomes 32767 (0x7FFF), then 0xFFFF.
void floats_to_u16(const float* f, std::uint16_t* d, std::size_t n) {
    std::size_t i = 0;
    const __m128 k = _mm_set1_ps(65535.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    const __m128i bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(std::int16_t(0x8000));
    for (; i + 8 <= n; i += 8) {
        __m128i q[2];
        for (int j = 0; j < 2; ++j) {
            __m128 t = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(f + i + 4 * j), k), half);
            t = _mm_min_ps(_mm_max_ps(t, zero), k);
            q[j] = _mm_sub_epi32(_mm_cvttps_epi32(t), bias);  // into the signed 16-bit range
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_xor_si128(_mm_packs_epi32(q[0], q[1]), flip));
    }
    for (; i < n; ++i) d[i] = float_to_u16(f[i]);
}

// Eight lanes where the processor has them (and kernel_lanes() allows): each sample through
// the four-lane steps above, so the same bits.
bool wide_lanes() {
    return kernel_lanes() == KernelLanes::avx2;
}

// Converts whole groups of 32 and returns how many samples were done; the caller must finish the
// rest. Call it only after wide_lanes() has returned true, since a processor without AVX2 faults
// on these instructions.
__attribute__((target("avx2"))) std::size_t floats_to_u8_avx2(const float* f, std::uint8_t* d,
                                                              std::size_t n) {
    std::size_t i = 0;
    const __m256 k = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps();
    // After both packs the 4-byte groups lie as the low halves of q[0] to q[3], then their high
    // halves. Taking groups 0, 4, 1, 5 and so on puts each high half directly behind its own low
    // half.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (; i + 32 <= n; i += 32) {
        __m256i q[4];
        for (int j = 0; j < 4; ++j) {
            __m256 t = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(f + i + 8 * j), k), half);
            t = _mm256_min_ps(_mm256_max_ps(t, zero), k);
            q[j] = _mm256_cvttps_epi32(t);
        }
        // The packs work within each 128-bit half; the permute puts the words back in order.
        const __m256i lo = _mm256_packs_epi32(q[0], q[1]), hi = _mm256_packs_epi32(q[2], q[3]);
        const __m256i b = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), b);
    }
    return i;
}

// Eight 8- or 16-bit samples a step, each the one product of read_f32.
template <typename T>
__attribute__((target("avx2"))) std::size_t ints_to_floats_avx2(const T* s, float* out,
                                                                std::size_t n) {
    std::size_t i = 0;
    // A product with the rounded reciprocal can differ in the last bit from a division, so this
    // constant must stay the same as in read_f32's scalar loops, or a sample's value would depend
    // on its position in the run.
    const __m256 scale = _mm256_set1_ps(sizeof(T) == 1 ? 1.0f / 255.0f : 1.0f / 65535.0f);
    for (; i + 8 <= n; i += 8) {
        const __m128i* p = reinterpret_cast<const __m128i*>(s + i);
        __m256i w;
        if constexpr (sizeof(T) == 1)
            w = _mm256_cvtepu8_epi32(_mm_loadl_epi64(p));
        else
            w = _mm256_cvtepu16_epi32(_mm_loadu_si128(p));
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_cvtepi32_ps(w), scale));
    }
    return i;
}

}  // namespace

// raw_bytes, append_le_bytes and from_le_bytes copy memory without swapping bytes, which yields
// little-endian data only on such a machine.
static_assert(std::endian::native == std::endian::little,
              "samples are kept little-endian in memory");

const char* depth_name(SampleDepth d) {
    switch (d) {
        case SampleDepth::u8:
            return "u8";
        case SampleDepth::u16:
            return "u16";
        case SampleDepth::f16:
            return "f16";
        case SampleDepth::f32:
            return "f32";
    }
    return "f32";
}

// An overflowing product becomes the largest value instead of wrapping to a small one that could
// slip under a limit.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return std::numeric_limits<std::uint64_t>::max();
    return r;
}

// Sends f through the depth's stored form and back, giving the value that survives storage; f32
// passes through unchanged, including values outside 0 to 1.
float quantise(SampleDepth depth, float f) {
    switch (depth) {
        case SampleDepth::u8:
            return u8_to_float(float_to_u8(f));
        case SampleDepth::u16:
            return u16_to_float(float_to_u16(f));
        case SampleDepth::f16:
            return half_to_float(float_to_half(f));
        case SampleDepth::f32:
            return f;
    }
    return f;
}

// The alternative is chosen by index because u16 and f16 are both filled with 16-bit integers, so
// the element type cannot tell them apart.
SampleBuffer::SampleBuffer(SampleDepth depth, std::size_t n) {
    switch (depth) {
        case SampleDepth::u8:
            s_.emplace<0>(n, std::uint8_t(0));
            break;
        case SampleDepth::u16:
            s_.emplace<1>(n, std::uint16_t(0));
            break;
        case SampleDepth::f16:
            s_.emplace<2>(n, std::uint16_t(0));
            break;
        case SampleDepth::f32:
            s_.emplace<3>(n, 0.0f);
            break;
    }
}

common::Result<SampleBuffer, PictureError> SampleBuffer::new_zeroed(SampleDepth depth,
                                                                    std::uint64_t n,
                                                                    std::uint64_t byte_limit) {
    // Both tests run before anything is allocated. With a limit of 1000 bytes, 250 f32 samples
    // pass and 251 (1004 bytes) fail. The second test holds even under a huge limit: it keeps
    // four-byte samples within the range of a pointer difference.
    if (saturating_mul(n, bytes_per_sample(depth)) > byte_limit ||
        n > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) / 4)
        return common::err(PictureError::limit("decoded pixels exceed the memory limit"));
    return SampleBuffer(depth, std::size_t(n));
}

std::size_t SampleBuffer::size() const {
    return std::visit([](const auto& v) { return v.size(); }, s_);
}

std::size_t SampleBuffer::read_f32(std::size_t start, float* out, std::size_t count) const {
    const std::size_t len = size();
    // A start equal to the size is allowed and reads nothing. Otherwise the count is clipped to
    // what remains: size 10, start 8, count 5 gives 2, and the rest of out is left untouched.
    if (start > len) std::abort();  // a programming error
    const std::size_t n = std::min(count, len - start);
    switch (depth()) {
        case SampleDepth::u8: {
            const std::uint8_t* s = u8().data() + start;
            // The wide loop handles multiples of eight and the scalar loop continues from there:
            // of 20 samples, 16 go wide and 4 singly.
            const std::size_t done = n >= 8 && wide_lanes() ? ints_to_floats_avx2(s, out, n) : 0;
            for (std::size_t i = done; i < n; ++i) out[i] = float(s[i]) * (1.0f / 255.0f);
            break;
        }
        case SampleDepth::u16: {
            const std::uint16_t* s = u16().data() + start;
            const std::size_t done = n >= 8 && wide_lanes() ? ints_to_floats_avx2(s, out, n) : 0;
            for (std::size_t i = done; i < n; ++i) out[i] = float(s[i]) * (1.0f / 65535.0f);
            break;
        }
        case SampleDepth::f16:
            halves_to_floats(f16().data() + start, out, n);
            break;
        case SampleDepth::f32:
            // An empty vector may hand out a null pointer, which memcpy must not be given even for
            // zero bytes.
            if (n) std::memcpy(out, f32().data() + start, n * sizeof(float));
            break;
    }
    return n;
}

// Overwrites existing samples without growing the buffer: input past the end is dropped, and the
// return value tells how many were written.
std::size_t SampleBuffer::write_f32_at(std::size_t start, std::span<const float> in) {
    const std::size_t len = size();
    if (start > len) std::abort();
    const std::size_t n = std::min(in.size(), len - start);
    const float* f = in.data();
    switch (depth()) {
        case SampleDepth::u8: {
            // Three widths may share one run: of 60 samples, 32 go through AVX2, 16 through the
            // four-lane loop and 12 through the scalar tail.
            const std::size_t done =
                n >= 32 && wide_lanes() ? floats_to_u8_avx2(f, u8().data() + start, n) : 0;
            floats_to_u8(f + done, u8().data() + start + done, n - done);
            break;
        }
        case SampleDepth::u16: {
            floats_to_u16(f, u16().data() + start, n);
            break;
        }
        case SampleDepth::f16:
            floats_to_halves(f, f16().data() + start, n);
            break;
        case SampleDepth::f32:
            if (n) std::memcpy(f32().data() + start, f, n * sizeof(float));
            break;
    }
    return n;
}

void SampleBuffer::reserve(std::size_t n) {
    std::visit([n](auto& v) { v.reserve(n); }, s_);
}

// For f32 the input must not view this buffer's own samples, as vector::insert forbids a range
// from the same vector.
void SampleBuffer::append_f32(std::span<const float> in) {
    const std::size_t at = size();
    if (depth() == SampleDepth::f32) {
        f32().insert(f32().end(), in.begin(), in.end());
        return;
    }
    // The buffer has to grow first because write_f32_at clips to the current size; the old size,
    // taken before this, is where the new samples start.
    std::visit([&](auto& v) { v.resize(at + in.size()); }, s_);
    write_f32_at(at, in);
}

void SampleBuffer::set_f32(std::size_t index, float v) {
    // write_f32_at accepts an index equal to the size and writes nothing, so without this test
    // such a call would be lost silently.
    if (index >= size()) std::abort();
    write_f32_at(index, std::span<const float>(&v, 1));
}

float SampleBuffer::get_f32(std::size_t index) const {
    // At an index equal to the size read_f32 would read nothing and the result would be a
    // plausible 0, hence the stricter test.
    if (index >= size()) std::abort();
    float v = 0;
    read_f32(index, &v, 1);
    return v;
}

// A larger n does not grow the buffer. Shrinking may move the samples, so pointers taken earlier
// must not be used afterwards.
void SampleBuffer::truncate_and_shrink(std::size_t n) {
    std::visit(
        [n](auto& v) {
            if (n < v.size()) v.resize(n);
            v.shrink_to_fit();
        },
        s_);
}

// Compares stored bits, not numeric values: in the float depths 0 and -0 differ, while NaNs with
// identical bits are equal. The same numbers at different depths are unequal.
bool operator==(const SampleBuffer& a, const SampleBuffer& b) {
    return a.depth() == b.depth() && a.size() == b.size() &&
           (a.empty() || std::memcmp(a.raw_bytes(), b.raw_bytes(), a.byte_size()) == 0);
}

// The pointer lasts only until the storage is reallocated or replaced, for example by append_f32.
const std::uint8_t* SampleBuffer::raw_bytes() const {
    return std::visit([](const auto& v) { return reinterpret_cast<const std::uint8_t*>(v.data()); },
                      s_);
}

void SampleBuffer::append_le_bytes(std::vector<std::uint8_t>& out) const {
    const std::uint8_t* p = raw_bytes();
    out.insert(out.end(), p, p + byte_size());
}

SampleBuffer SampleBuffer::from_le_bytes(SampleDepth depth, const std::uint8_t* bytes,
                                         std::size_t nbytes, std::size_t count) {
    // Short input gives a shorter buffer rather than an error, and a trailing partial sample is
    // dropped: 7 bytes at u16 with count 5 give 3 samples. Callers needing exactly count must
    // check size().
    const std::size_t n = std::min(count, nbytes / bytes_per_sample(depth));
    SampleBuffer b(depth, n);
    if (n)
        std::memcpy(const_cast<std::uint8_t*>(b.raw_bytes()), bytes, n * bytes_per_sample(depth));
    return b;
}

}  // namespace raster
