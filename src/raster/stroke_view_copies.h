#pragma once
// The shrunk copies a stroke keeps with an opaque tile it painted (Tile::half8): the 128 x 128
// pixels of the half size, then the 64 x 64 of the quarter size, each row after row, so that
// the view's second and third levels over a big dab need not shrink anything again. Made by
// the stroke's render, read by the view's.
#include <cstddef>
#include <cstdint>

#include "raster/view_render.h"

namespace raster {

inline constexpr std::size_t stroke_half_bytes = view_tile_bytes / 4;
inline constexpr std::size_t stroke_copies_bytes = stroke_half_bytes + view_tile_bytes / 16;

// Both copies of a 256 x 256 RGBA tile into `out` (stroke_copies_bytes).
void shrink_for_stroke(const std::uint8_t* tile, std::uint8_t* out);

}  // namespace raster
