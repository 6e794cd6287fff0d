#pragma once
// The benchmarks' one photo-like input: smooth ramps with a little noise, so that compressors and
// filters meet what photographs give them (short runs, no flat areas), the same for every run.
// Every pixel's noise comes from its own position, so a band of rows can be made on its own.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_support {

// Four bits of noise for pixel (x, y).
inline int pixel_noise(std::size_t x, std::size_t y, unsigned seed) {
    std::uint32_t h =
        std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u ^ (seed + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h >> 28);
}

// Rows [y0, y0 + rows) of a picture `w` pixels wide, RGBA at 8 bits a sample: red ramps across
// and carries the noise, green ramps down, blue is noise about the middle, alpha is opaque or,
// with `holes`, rises and falls across the picture. Each seed gives its own picture.
inline std::vector<std::uint8_t> noisy_rgba8_rows(std::size_t w, std::size_t y0, std::size_t rows,
                                                  unsigned seed = 1, bool holes = false) {
    std::vector<std::uint8_t> px(w * rows * 4);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t y = y0 + r;
            std::uint8_t* p = px.data() + (r * w + i) * 4;
            const int n = pixel_noise(i, y, seed);
            p[0] = std::uint8_t(std::min(255, int((i + seed * 97) % 1024) / 4 + n));
            p[1] = std::uint8_t((y % 512) / 2);
            p[2] = std::uint8_t(std::min(255, 128 + n));
            p[3] = holes ? std::uint8_t(std::lround(
                               127.5 + 127.5 * std::sin(double(i) * 0.01 + double(seed))))
                         : 255;
        }
    return px;
}

// The whole picture, `w` x `h`, rows from the top.
inline std::vector<std::uint8_t> noisy_rgba8(std::size_t w, std::size_t h, unsigned seed = 1,
                                             bool holes = false) {
    return noisy_rgba8_rows(w, 0, h, seed, holes);
}

// The same rows as float samples in [0, 1], for benchmarks that build layers from floats.
inline std::vector<float> noisy_rgba_float_rows(std::size_t w, std::size_t y0, std::size_t rows,
                                                unsigned seed = 1, bool holes = false) {
    const std::vector<std::uint8_t> px = noisy_rgba8_rows(w, y0, rows, seed, holes);
    std::vector<float> out(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) out[i] = float(px[i]) * (1.0f / 255.0f);
    return out;
}

inline std::vector<float> noisy_rgba_floats(std::size_t w, std::size_t h, unsigned seed = 1,
                                            bool holes = false) {
    return noisy_rgba_float_rows(w, 0, h, seed, holes);
}

}  // namespace bench_support
