#pragma once
// A level 0 view tile's bytes when its colours go through a transform, a pixel at a time as the
// renderer made them before its vector steps: the reference raster::shown_bytes_through is held
// to, bit for bit, in the tests and beside which the benchmark times it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster/colour_mode.h"

namespace view_reference {

inline void shown_bytes_through(std::span<const float> composited, raster::ColourMode mode,
                                const raster::ColourTransform* t, std::optional<unsigned> channel,
                                std::uint8_t* out) {
    const unsigned cc = raster::colour_channels(mode);
    const std::size_t ch = cc + 1, count = composited.size() / ch;
    const float* b = composited.data();
    std::vector<float> rgb(count * 3, 0.0f);
    std::vector<float> colour(count * cc);
    for (std::size_t i = 0; i < count; ++i) {
        const float* p = &b[i * ch];
        const float a = p[cc];
        for (unsigned c = 0; c < cc; ++c) colour[i * cc + c] = a > 0 ? p[c] / a : 0.0f;
    }
    if (channel && *channel < cc) {
        for (std::size_t i = 0; i < count; ++i) {
            float v = colour[i * cc + *channel];
            if (mode == raster::ColourMode::cmyk) v = 1 - v;
            rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = v;
        }
    } else if (!t || !raster::convert_colour_mode(rgb, colour, *t).ok()) {
        std::fill(rgb.begin(), rgb.end(), 0.0f);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float a = std::clamp(b[i * ch + cc], 0.0f, 1.0f);
        std::uint8_t* o = &out[i * 4];
        for (unsigned c = 0; c < 3; ++c) {
            const float v = std::min(std::max(0.0f, rgb[i * 3 + c]), 1.0f) * a * 255.0f + 0.5f;
            o[c] = std::uint8_t(std::min(255.0f, std::max(0.0f, v)));
        }
        o[3] = std::uint8_t(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
    }
}

}  // namespace view_reference
