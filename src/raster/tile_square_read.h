#pragma once
// Reading a run of a tile's square straight from what the tile stores. A tile that keeps only
// part of its square (an edge tile, or an opaque one without its alpha) lays the square out on
// load(), and that copy lives only while someone holds it: a reader of a few rows at a time (the
// compositor's bands) would lay the whole square out again for every band.
#include <cstddef>

#include "raster/tile_pool.h"

namespace raster {

// What `tile.load()->read_f32(min(start, size), out, count)` reads, sample for sample, from
// `stored`, the buffer `tile.load_stored()` returned; the number of samples read.
std::size_t read_square_f32(const Tile& tile, const SampleBuffer& stored, std::size_t start,
                            float* out, std::size_t count);

}  // namespace raster
