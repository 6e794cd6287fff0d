#pragma once
// The bytes a level 0 view tile shows of composited pixels whose colours go through a colour
// transform (view_render.h's display_transform), on vector lanes.
#include <cstdint>
#include <optional>
#include <span>

#include "raster/colour_mode.h"

namespace raster {

// The view bytes of `composited` (premultiplied pixels of `mode`'s colour channels, then alpha)
// as a level 0 tile shows them when their colours go through `t`, or with `channel` that
// channel alone as grey; without either the colours show as black. `screen_road`: an RGB, CMYK or
// Lab to RGB transform takes the colour library's road for the screen (within a level of the
// exact one), as the view does; off, the exact road. Open for the tests and the benchmark that hold
// it to the pixel-at-a-time steps.
void shown_bytes_through(std::span<const float> composited, ColourMode mode,
                         const ColourTransform* t, std::optional<unsigned> channel,
                         std::uint8_t* out, bool screen_road = false);

}  // namespace raster
