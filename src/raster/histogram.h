#pragma once
// 256-bin histograms of a buffer and the black and white points of automatic levels.
#include <array>
#include <cstdint>
#include <vector>

#include "raster/float_buffer.h"
#include "raster/pixel_layout.h"
#include "records/adjust/adjustment.h"

namespace raster {

struct Histograms {
    using Bins = std::array<std::uint64_t, 256>;
    std::vector<Bins> channels;  // one per colour channel of the mode
    Bins luminosity{};
};

// The bin of a value: floor(clamp(v, 0, 1) * 255 + 0.5).
int histogram_bin(float v);

// Straight colour with alpha (when present) after the colour channels; pixels with alpha <= 0
// are not counted. Luminosity: 0.3/0.59/0.11 of the stored values (rgb, cmyk), else channel 0.
Histograms histogram_of_buffer(const FloatBuffer& buffer, ColourMode mode);

// [0] composite, then one entry per colour channel when per_channel; the clip fraction of the
// pixels at each end of an array is cut away.
std::vector<records::LevelsChannel> auto_levels_from_histogram(const Histograms& h,
                                                               bool per_channel, double clip);

}  // namespace raster
