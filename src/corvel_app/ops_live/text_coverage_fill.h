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

}  // namespace corvel_app::ops
