#pragma once
// The layer style sheet's working values: one switch per effect, which turns it on with its
// starting values or off, and one setter per value, which acts only while its effect is on.
// Opacities and the raised edge's depth are shown as 0 to 100 and kept as fractions.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "corvel_app/ops_live/layer_style.h"

namespace corvel_app::ops {

enum class StyleEffect : std::uint8_t {
    drop_shadow,
    inner_shadow,
    outer_glow,
    raised_edge,
    outline,
    colour_over,
    gradient_over
};
inline constexpr std::uint8_t style_effect_count = 7;

bool style_effect_on(const StyleEffects& e, StyleEffect which);
// Off: on with the starting values; on: off (so off and on again forgets the chosen values).
void toggle_style_effect(StyleEffects& e, StyleEffect which);

// The number settings of an effect, in the sheet's order: drop and inner shadow opacity, angle,
// distance, size; glow opacity, size; raised edge size, depth, angle; outline width; colour
// over opacity; gradient angle, opacity.
struct StyleValue {
    std::string_view id;  // "opacity", "angle", "distance", "size", "depth", "width"
    float minimum, maximum;
    bool percent;  // shown 0 to 100, kept as a fraction
};
std::span<const StyleValue> style_values(StyleEffect which);
// The shown value (a percentage for opacities and depth); none while the effect is off.
std::optional<float> style_value(const StyleEffects& e, StyleEffect which, std::size_t index);
// Stores a shown value while the effect is on; otherwise, or past the values, nothing.
void set_style_value(StyleEffects& e, StyleEffect which, std::size_t index, float value);
// The effect's colour (`second`: the gradient's colour B) while it is on and has one.
void set_style_colour(StyleEffects& e, StyleEffect which, Rgb colour, bool second = false);

}  // namespace corvel_app::ops
