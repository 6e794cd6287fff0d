#pragma once
// The blend modes of layers, numbered as documents store them.
#include <cstdint>

namespace raster {

enum class BlendMode : std::uint8_t {
    pass_through = 0,
    normal,
    dissolve,
    darken,
    multiply,
    color_burn,
    linear_burn,
    darker_color,
    lighten,
    screen,
    color_dodge,
    linear_dodge,
    lighter_color,
    overlay,
    soft_light,
    hard_light,
    vivid_light,
    linear_light,
    pin_light,
    hard_mix,
    difference,
    exclusion,
    subtract,
    divide,
    hue,
    saturation,
    color,
    luminosity,
};
inline constexpr int blend_mode_count = 28;

}  // namespace raster
