#pragma once
// Typed storage of picture samples at the four sample depths, with the conversions to and from
// 32-bit float that all pixel work goes through.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <variant>
#include <vector>

#include "common/result.h"
#include "raster/picture_error.h"
#include "raster/pixel_layout.h"

namespace raster {

inline constexpr std::uint64_t no_memory_limit = std::numeric_limits<std::uint64_t>::max();

// n x bytes-per-sample, saturating at the largest 64-bit value.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b);

class SampleBuffer {
  public:
    SampleBuffer() : SampleBuffer(SampleDepth::u8, 0) {}
    // n zero samples; no limit applies.
    SampleBuffer(SampleDepth depth, std::size_t n);

    // n zero samples, or "decoded pixels exceed the memory limit" when n x bytes per sample
    // exceeds `byte_limit` (checked before anything is allocated).
    static common::Result<SampleBuffer, PictureError> new_zeroed(SampleDepth depth, std::uint64_t n,
                                                                 std::uint64_t byte_limit);

    SampleDepth depth() const { return SampleDepth(s_.index()); }
    std::size_t size() const;
    std::size_t byte_size() const { return size() * bytes_per_sample(depth()); }
    bool empty() const { return size() == 0; }

    // Converts min(count, size - start) samples from `start` into out[0..]; returns that number.
    // A start beyond the size is a programming error.
    std::size_t read_f32(std::size_t start, float* out, std::size_t count) const;
    // Converts min(in.size(), size) floats into the first samples; returns that number.
    std::size_t write_f32(std::span<const float> in) { return write_f32_at(0, in); }
    // The same from sample `start` on (start <= size).
    std::size_t write_f32_at(std::size_t start, std::span<const float> in);
    // Room for n samples in all without moving them again.
    void reserve(std::size_t n);
    // Converts `in` onto the end as write_f32_at would: a buffer filled a band at a time zeroes
    // only the band it is about to overwrite, while it is in the cache, instead of the whole
    // storage first.
    void append_f32(std::span<const float> in);
    void set_f32(std::size_t index, float v);
    float get_f32(std::size_t index) const;

    // Drops samples past n and gives back the storage.
    void truncate_and_shrink(std::size_t n);

    // Little-endian bytes of the samples (the scratch-file form).
    void append_le_bytes(std::vector<std::uint8_t>& out) const;
    const std::uint8_t* raw_bytes() const;  // the samples in memory (little-endian host)
    // Rebuilds samples from little-endian bytes: min(count, bytes / bytes-per-sample) samples.
    static SampleBuffer from_le_bytes(SampleDepth depth, const std::uint8_t* bytes,
                                      std::size_t nbytes, std::size_t count);

    std::vector<std::uint8_t>& u8() { return std::get<0>(s_); }
    std::vector<std::uint16_t>& u16() { return std::get<1>(s_); }
    std::vector<std::uint16_t>& f16() { return std::get<2>(s_); }
    std::vector<float>& f32() { return std::get<3>(s_); }
    const std::vector<std::uint8_t>& u8() const { return std::get<0>(s_); }
    const std::vector<std::uint16_t>& u16() const { return std::get<1>(s_); }
    const std::vector<std::uint16_t>& f16() const { return std::get<2>(s_); }
    const std::vector<float>& f32() const { return std::get<3>(s_); }

    // The same depth and the same stored bits: a float NaN equals itself, and 0 and -0 differ,
    // so a copy always equals its source.
    friend bool operator==(const SampleBuffer& a, const SampleBuffer& b);

  private:
    using Storage = std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>,
                                 std::vector<std::uint16_t>, std::vector<float>>;
    Storage s_;
};

// Single-sample conversions, exactly the rules of the buffer.
// Inline: every sample written to a tile passes here.
inline std::uint8_t float_to_u8(float f) {
    float t = f * 255.0f + 0.5f;
    t = t > 0.0f ? t : 0.0f;  // NaN fails the test and becomes 0
    t = t < 255.0f ? t : 255.0f;
    return std::uint8_t(int(t));
}
inline std::uint16_t float_to_u16(float f) {
    float t = f * 65535.0f + 0.5f;
    t = t > 0.0f ? t : 0.0f;
    t = t < 65535.0f ? t : 65535.0f;
    return std::uint16_t(int(t));
}
inline float u8_to_float(std::uint8_t s) {
    return float(s) * (1.0f / 255.0f);
}
inline float u16_to_float(std::uint16_t s) {
    return float(s) * (1.0f / 65535.0f);
}
// The value a float becomes when stored at `depth` and read back.
float quantise(SampleDepth depth, float f);

}  // namespace raster
