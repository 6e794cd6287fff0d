#pragma once
// Per-pixel blending: the blend function of every BlendMode on straight colour, and the three
// ways a blended colour is laid onto a backdrop pixel. One call per pixel per layer, so nothing
// here allocates.
#include <cstdint>

#include "raster/blend_mode.h"
#include "raster/pixel_layout.h"

namespace raster {

// The modes whose backdrop and source values are clamped to 0..1 before their formula.
inline constexpr std::uint32_t clamped_blend_modes = 0x0FEFF6E0u;
inline constexpr bool blend_clamps_inputs(BlendMode m) {
    return (clamped_blend_modes >> unsigned(m)) & 1u;
}

// Writes B(cb, cs) into `out`; all three hold the colour channels of `mode` (straight, no alpha).
void blend_pixels(BlendMode blend, ColourMode mode, const float* cb, const float* cs, float* out);

// Lays the premultiplied `src` (colour channels, then alpha) onto the premultiplied `dst` with
// `opacity`. x and y are document coordinates, read only by the dissolve noise.
void composite_pixel(float* dst, const float* src, float opacity, BlendMode blend, ColourMode mode,
                     std::int32_t x, std::int32_t y);

// Mixes an adjusted straight colour into the premultiplied `dst`; its alpha stays.
void blend_adjusted_pixels(float* dst, const float* adjusted, float opacity, BlendMode blend,
                           ColourMode mode);

// The dissolve threshold of a pixel, in [0, 1); fixed to document coordinates.
float dissolve_noise(std::int32_t x, std::int32_t y);

}  // namespace raster
