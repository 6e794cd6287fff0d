#pragma once
// A decoded flat picture: samples of one depth, row after row from the top, each pixel's colour
// channels then its extra channels.
#include <cstdint>

#include "raster/pixel_layout.h"
#include "raster/sample_buffer.h"

namespace raster {

struct FlatPicture {
    SampleBuffer samples;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t extra_channels = 0;
    ColourMode mode = ColourMode::rgb;

    unsigned samples_per_pixel() const { return colour_channels(mode) + extra_channels; }
};

// The layout a picture is turned into when it becomes a tiled image.
struct PlaneLayout {
    std::uint8_t extra_channels = 1;
    ColourMode mode = ColourMode::rgb;
    SampleDepth depth = SampleDepth::u8;
};

}  // namespace raster
