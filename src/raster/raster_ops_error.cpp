/*
 * Puts operation refusals into words and turns a tile pool's budget into a bound on private
 * working memory.
 */
#include "raster/raster_ops_error.h"

#include <algorithm>

namespace raster {

const char* raster_op_error_phrase(RasterOpError e) {
    switch (e) {
        case RasterOpError::too_large:
            return "too large";
        case RasterOpError::source_channels:
            return "the source has fewer colour channels than the target";
        case RasterOpError::scratch_full:
            return "the scratch file cannot take more tiles";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

std::uint64_t working_memory_limit(const TilePool* pool) {
    constexpr std::uint64_t lo = 64ULL << 20, hi = 16ULL << 30;
    // Without a pool the lower bound of 64 MiB applies.
    const std::uint64_t budget = pool ? pool->budget() : lo;
    return std::clamp(budget, lo, hi);
}

}  // namespace raster
