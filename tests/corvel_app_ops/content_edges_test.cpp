// The content bounds found from the outer tiles inward against the engine's scan of every tile,
// on sparse images whose outer tiles are stored but empty, hold content only deep inside, or
// hold a single pixel.
#include "corvel_app/ops/content_edges.h"

#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"

namespace corvel_app::ops {
namespace {

TEST(ContentEdges, EqualsTheFullScan) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        raster::TiledImage img = raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8);
        const int blobs = 1 + int(rng() % 4);
        for (int b = 0; b < blobs; ++b) {
            const std::int32_t x = std::int32_t(rng() % 1400) - 300,
                               y = std::int32_t(rng() % 1400) - 300;
            const std::size_t w = 1 + rng() % 300, h = 1 + rng() % 300;
            // Half of them are see-through: stored tiles without content.
            const float alpha = rng() % 2 ? 1.0f : 0.0f;
            raster::FloatBuffer buf = raster::FloatBuffer::filled(w, h, 4, 0.5f);
            for (std::size_t i = 3; i < buf.data.size(); i += 4) buf.data[i] = alpha;
            img.write_buffer(x, y, buf);
        }
        const raster::Rect want = img.content_bounds(), got = content_bounds_by_edges(img);
        EXPECT_EQ(got.empty(), want.empty()) << "round " << round;
        if (!want.empty()) {
            EXPECT_EQ(got.x0, want.x0) << "round " << round;
            EXPECT_EQ(got.y0, want.y0) << "round " << round;
            EXPECT_EQ(got.x1, want.x1) << "round " << round;
            EXPECT_EQ(got.y1, want.y1) << "round " << round;
        }
        // Moved by part of a tile, the bounds come from the unmoved tiles; a copy made to store
        // its moved tiles itself is scanned tile by tile.
        const std::int32_t dx = std::int32_t(rng() % 600) - 300, dy = std::int32_t(rng() % 97);
        const raster::TiledImage moved = img.offset_copy(dx, dy);
        raster::TiledImage stored = moved;
        (void)stored.tiles_mut();
        EXPECT_FALSE(stored.has_pending_shift());
        const raster::Rect moved_want = stored.content_bounds();
        const raster::Rect moved_got = content_bounds_by_edges(moved);
        EXPECT_EQ(moved_got.empty(), moved_want.empty()) << "round " << round;
        if (!moved_want.empty()) {
            EXPECT_EQ(moved_got, moved_want) << "round " << round << " by " << dx << "," << dy;
        }
    }
    // A selection: content where it differs from its default.
    raster::TiledImage sel = ops_test::selection_with({600, 20, 601, 700}, 1.0f);
    EXPECT_EQ(content_bounds_by_edges(sel).x0, 600);
    EXPECT_EQ(content_bounds_by_edges(sel).y1, 700);
    EXPECT_TRUE(
        content_bounds_by_edges(raster::TiledImage::new_selection(ops_test::pool())).empty());
}

}  // namespace
}  // namespace corvel_app::ops
