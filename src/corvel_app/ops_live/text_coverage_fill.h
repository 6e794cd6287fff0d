// The fill of a text layer's covered tiles: the coverage of its glyphs, added up tile by tile,
// lays the text's colour into the layer image.
#pragma once

#include <cstdint>
#include <span>

#include "raster/float_buffer.h"
#include "raster/tiled_image.h"

namespace corvel_app::ops {

// A cluster's coverage and where its top left pixel lies.
struct CoveragePiece {
    const raster::FloatBuffer* coverage = nullptr;
    std::int64_t x0 = 0, y0 = 0;
};

// The colour laid over a layer image through the summed coverage of `pieces` (as
// fill_rect_with_colour blends it), tile by tile side by side: each tile adds up the pieces
// that reach it in their order, so the sums and the pixels do not depend on the number of
// threads, and a transparent 8-bit tile is written as bytes without a float copy of it.
void fill_covered_tiles(raster::TiledImage& image, const raster::Rect& rect,
                        std::span<const float> colour, std::span<const CoveragePiece> pieces);

// Transparent 8-bit tiles of text are made in buffers earlier text tiles gave back, within
// this many bytes of buffers no tile holds: their sum now, and letting all of them go.
inline constexpr std::uint64_t text_tile_buffer_limit = std::uint64_t(24) << 20;
std::uint64_t text_tile_buffer_bytes();
void clear_text_tile_buffers();

}  // namespace corvel_app::ops
