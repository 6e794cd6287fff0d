#pragma once
// Per-pixel blending: the blend function of every BlendMode on straight colour, and the three
// ways a blended colour is laid onto a backdrop pixel. One call per pixel per layer, so nothing
// here allocates.
#include <cstddef>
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
void blend_pixels(float* out, const float* cb, const float* cs, BlendMode blend, ColourMode mode);

// Lays the premultiplied `src` (colour channels, then alpha) onto the premultiplied `dst` with
// `opacity`. x and y are document coordinates, read only by the dissolve noise.
void composite_pixel(float* dst, const float* src, float opacity, BlendMode blend, ColourMode mode,
                     std::int32_t x, std::int32_t y);

// Mixes an adjusted straight colour into the premultiplied `dst`; its alpha stays.
void blend_adjusted_pixels(float* dst, const float* adjusted, float opacity, BlendMode blend,
                           ColourMode mode);

// Row forms, the mode chosen once per call: each gives the bytes of its per-pixel form above,
// pixel by pixel. Pixels are interleaved, the mode's colour channels then alpha.
// composite_pixel over `count` pixels from document point (x, y) rightwards.
void composite_span(float* dst, const float* src, std::size_t count, float opacity, BlendMode blend,
                    ColourMode mode, std::int32_t x, std::int32_t y);
// A clipped layer's premultiplied `src` laid onto the clip base's `content` with `opacity`
// (source-atop: the content's alpha stays); dissolve and pass-through blend as normal.
void blend_clipped_span(float* content, const float* src, std::size_t count, float opacity,
                        BlendMode blend, ColourMode mode);
// blend_adjusted_pixels over `count` pixels; `adjusted` has `adjusted_channels` samples a pixel
// and the opacity of each pixel is `opacity` times its `coverage` (when given).
void blend_adjusted_span(float* dst, const float* adjusted, std::size_t adjusted_channels,
                         const float* coverage, std::size_t count, float opacity, BlendMode blend,
                         ColourMode mode);

// The dissolve threshold of a pixel, in [0, 1); fixed to document coordinates.
float dissolve_noise(std::int32_t x, std::int32_t y);

}  // namespace raster
