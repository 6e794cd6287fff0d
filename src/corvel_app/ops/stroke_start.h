#pragma once
// The whole paint target as the Replace colour and tone brushes would leave it, computed once
// when a stroke starts; the stroke's dabs then reveal it.
#include <cstdint>
#include <vector>

#include "raster/tiled_image.h"

namespace corvel_app::ops {

enum class ToneRange : std::uint8_t { shadows = 0, midtones = 1, highlights = 2 };
// What a tone brush does: lighten or darken within its tonal range, or change colour strength.
enum class ToneBrush : std::uint8_t { lighten, darken, colour_strength };

// Every pixel takes the colour's hue and saturation at its own Rec. 709 brightness; only for
// rgb with a colour of three values, else the result equals the target.
raster::TiledImage prepare_colour_replace_result(const raster::TiledImage& target,
                                                 std::vector<float> colour,
                                                 raster::ColourMode mode);

raster::TiledImage prepare_tone_brush_result(const raster::TiledImage& target, bool more_colour,
                                             std::uint8_t range, raster::ColourMode mode,
                                             ToneBrush brush);

}  // namespace corvel_app::ops
