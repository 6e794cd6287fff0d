#pragma once
// Two planes hold the same samples over a rectangle, bit for bit (NaN patterns included).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "raster/tiled_image.h"

namespace test_support {

inline void expect_same_pixels(const raster::TiledImage& a, const raster::TiledImage& b,
                               raster::Rect r, const std::string& what) {
    auto fa = a.read_rect(r), fb = b.read_rect(r);
    ASSERT_EQ(fa.data.size(), fb.data.size()) << what;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < fa.data.size(); ++i)
        if (std::memcmp(&fa.data[i], &fb.data[i], 4) != 0 && bad++ < 3)
            ADD_FAILURE() << what << " sample " << i << ": " << fa.data[i] << " vs " << fb.data[i];
    EXPECT_EQ(bad, 0u) << what;
}

}  // namespace test_support
