#pragma once
// Fill layers as "SoCo" and "GdFl" descriptors, and document colours in the form fills hold.
#include <cstdint>
#include <span>
#include <vector>

#include "psd/descriptor.h"
#include "psd/layer_data.h"
#include "raster/pixel_layout.h"

namespace psd {

struct PsdGradient {
    std::vector<PsdColourStop> stops;
    std::vector<PsdOpacityStop> opacity;  // empty: two opaque stops at 0 and 1 are written
    double angle = 90, scale = 100;
    double offset_x = 0,
           offset_y = 0;  // percent of the canvas width and height; 0, 0 is not written
    bool reverse = false;
    std::uint8_t kind = 0;  // linear, radial, angle, reflected, diamond
};

Descriptor colour_descriptor(const PsdColour& colour);
Descriptor solid_fill_descriptor(const PsdColour& colour);
Descriptor gradient_fill_descriptor(const PsdGradient& gradient);

// A document colour (stored samples; missing components count as 0) as a fill colour:
// components 0..1, CMYK and grey as ink, Lab as L, a, b.
PsdColour psd_colour_from_mode(raster::ColourMode mode, std::span<const float> samples);

}  // namespace psd
