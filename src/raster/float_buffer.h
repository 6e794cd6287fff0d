#pragma once
// A rectangle of 32-bit float samples, channels interleaved, rows from the top.
#include <cstddef>
#include <vector>

namespace raster {

struct FloatBuffer {
    std::vector<float> data;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t channels = 0;

    // width x height x channels samples, all `value` (zero gives a zero-filled allocation).
    static FloatBuffer filled(std::size_t width, std::size_t height, std::size_t channels,
                              float value);

    std::size_t row_stride() const { return width * channels; }
    float* pixel(std::size_t x, std::size_t y) { return data.data() + (y * width + x) * channels; }
    const float* pixel(std::size_t x, std::size_t y) const {
        return data.data() + (y * width + x) * channels;
    }
    friend bool operator==(const FloatBuffer&, const FloatBuffer&) = default;
};

// Colour channels 0..cc-1 of every pixel times its sample cc (the alpha); nothing when the
// buffer has no channel after the colour.
void premultiply(FloatBuffer& b, unsigned cc);
// The inverse; colour 0 where alpha is 0.
void unpremultiply(FloatBuffer& b, unsigned cc);

}  // namespace raster
