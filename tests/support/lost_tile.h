#pragma once
// A tile lost to the scratch file, as a failing disk loses one: every tile of the pool goes out to
// the scratch file, the tile's read back fails and leaves it zeros for good, and the pool's budget
// is given back.
#include <gtest/gtest.h>

#include "raster/tile_pool.h"

namespace test_support {

inline void lose_to_scratch(raster::TilePool& pool, const raster::TileRef& tile) {
    ASSERT_TRUE(tile);
    const std::uint64_t budget = pool.budget();
    pool.set_budget(1);
    pool.faults().read = 1;
    tile->load();
    ASSERT_TRUE(tile->lost());
    pool.set_budget(budget);
}

}  // namespace test_support
