#pragma once
// Single colours between RGB (as the interface keeps them) and a document's stored channels.
#include <array>
#include <vector>

#include "raster/colour_mode.h"

namespace corvel_app::ops {

using RgbColour = std::array<float, 3>;

// The mode's channel count of values; zeros when no transform can be built.
std::vector<float> rgb_to_mode_colour(const raster::SharedProfile& profile, raster::ColourMode mode,
                                      const RgbColour& rgb);
// `values` holds at least the mode's channel count; black when no transform can be built.
RgbColour mode_colour_to_rgb(const raster::SharedProfile& profile, raster::ColourMode mode,
                             const std::vector<float>& values);

}  // namespace corvel_app::ops
