#pragma once
// Refusals of the selection, transform and painting operations. The editor shows its own
// localised message for each ("That is too large." for too_large, edit texts).
#include <cstdint>

#include "raster/tile_pool.h"

namespace raster {

enum class RasterOpError : std::uint8_t {
    too_large = 0,        // the working memory would exceed what the tile budget allows
    source_channels = 1,  // a clone source has fewer colour channels than its target
    scratch_full = 2,     // over the tile budget, and the scratch file cannot take more tiles
};

// Short English phrase for logs and tests.
const char* raster_op_error_phrase(RasterOpError e);

// Bytes of private working memory (visit state, distance maps) one operation may hold: the
// pool's budget, at least 64 MiB and at most 16 GiB (an unlimited pool still gets a bound).
std::uint64_t working_memory_limit(const TilePool* pool);

}  // namespace raster
