/*
 * Checks that reading pixels through a sampler's bounded tile cache gives what the image itself
 * holds. Each test builds a small float image in an unlimited pool, then puts a sampler over it
 * and compares single fetches with direct reads, worked-out values or the sampler's whole-tile
 * pointer. Cache counts are checked along the way, so the order of fetches within a test matters.
 */
#include <gtest/gtest.h>

#include "raster/tile_sampler.h"

namespace tile_sampler_test {

using namespace raster;

TEST(TileSampler, FetchesThroughASmallAllOrNothingCache) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::f32);
    // Five tiles side by side, in tile columns -1 to 3. Channel 0 names the tile (c / 10),
    // channels 1 and 2 the column and row inside it, so a fetch from a wrong tile or place shows.
    for (int c = 0; c < 5; ++c) {
        FloatBuffer b = FloatBuffer::filled(256, 256, 4, 0.0f);
        for (std::size_t p = 0; p < 65536; ++p) {
            float* px = b.data.data() + p * 4;
            px[0] = float(c) / 10;
            px[1] = float(p % 256) / 256;
            px[2] = float(p / 256) / 256;
            px[3] = 1.0f;
        }
        img.write_buffer((c - 1) * 256, 0, b);
    }
    // A limit of 1 is asked for, yet the sampler keeps room for 4 tiles.
    TileSampler s(img, 1, false);
    EXPECT_EQ(s.cache_limit(), 4u);
    float px[4];
    s.fetch(-1, 0, px);  // tile (-1, 0) at local (255, 0)
    EXPECT_EQ(px[0], 0.0f);
    EXPECT_EQ(px[1], 255.0f / 256);
    EXPECT_EQ(px[2], 0.0f);
    // An absent tile gives the default and caches nothing.
    s.fetch(10, 900, px);
    EXPECT_EQ(std::vector<float>(px, px + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(s.cached_tiles(), 1u);
    // Tile columns 0 to 2 join column -1 from the first fetch, which fills the cache exactly.
    for (int c = 1; c < 4; ++c) s.fetch((c - 1) * 256 + 3, 7, px);
    EXPECT_EQ(s.cached_tiles(), 4u);
    s.fetch(3 * 256 + 3, 7, px);  // a fifth tile empties the cache and is read alone
    EXPECT_EQ(s.cached_tiles(), 1u);
    EXPECT_EQ(px[0], 0.4f);
    EXPECT_EQ(px[1], 3.0f / 256);
    EXPECT_EQ(px[2], 7.0f / 256);
    // Every fetch equals a one-pixel read, wherever it lands.
    for (std::int32_t y : {0, 1, 255}) {
        // Both sides of tile edges; 1024 lies just past the last tile, so it reads the default.
        for (std::int32_t x : {-256, -1, 0, 255, 256, 1023, 1024}) {
            s.fetch(x, y, px);
            FloatBuffer r = img.read_rect({x, y, x + 1, y + 1});
            EXPECT_EQ(std::vector<float>(px, px + 4), r.data) << x << "," << y;
        }
    }
}

TEST(TileSampler, PremultipliesCachedPixelsAndTheDefault) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer b = FloatBuffer::filled(1, 1, 4, 0.0f);
    b.data = {0.8f, 0.4f, 0.2f, 0.5f};
    img.write_buffer(0, 0, b);
    TileSampler s(img, 64, true);
    float px[4];
    s.fetch(0, 0, px);
    EXPECT_EQ(std::vector<float>(px, px + 4), (std::vector<float>{0.4f, 0.2f, 0.1f, 0.5f}));
    // The default fills alpha too, so the gray comes out as 0.5 * 0.5 = 0.25 while alpha stays
    // 0.5.
    TiledImage grey_default(pool, ColourMode::gray, SampleDepth::f32, 1, 0.5f);
    TileSampler d(grey_default, 4, true);
    float g[2];
    d.fetch(1000, -1000, g);
    EXPECT_EQ(g[0], 0.25f);
    EXPECT_EQ(g[1], 0.5f);
    // Without an alpha channel there is nothing to multiply by: the default stays 0.5.
    TiledImage no_alpha(pool, ColourMode::gray, SampleDepth::f32, 0, 0.5f);
    TileSampler n(no_alpha, 4, true);
    float one;
    n.fetch(0, 0, std::span<float>(&one, 1));
    EXPECT_EQ(one, 0.5f);
}

TEST(TileSampler, WholeTilesReadAsTheirPixelsAndAbsentOnesStayAbsent) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img(pool, ColourMode::rgb, SampleDepth::f32, 1, 0.0f);
    FloatBuffer b = FloatBuffer::filled(300, 40, 4, 0.5f);
    for (std::size_t i = 0; i < b.data.size(); ++i) b.data[i] = float(i % 97) / 97;
    // Covers x -20 to 279 and y 3 to 42, so it touches the three tiles asked for below.
    img.write_buffer(-20, 3, b);
    TileSampler s(img, 4, true);
    float px[4];
    for (const TileKey key : {TileKey{-1, 0}, TileKey{0, 0}, TileKey{1, 0}}) {
        const float* t = s.tile_samples(key);
        ASSERT_NE(t, nullptr);
        for (std::int32_t y : {3, 20, 42})
            for (std::int32_t x : {0, 17, 255}) {
                s.fetch(key.col * 256 + x, key.row * 256 + y, px);
                // Samples lie row by row, four floats a pixel: x 17, y 3 starts at (3 * 256 + 17)
                // * 4 = 3140.
                EXPECT_EQ(std::vector<float>(px, px + 4),
                          std::vector<float>(t + (y * 256 + x) * 4, t + (y * 256 + x) * 4 + 4));
            }
    }
    // Asked again and again, a key without a tile is absent, reads as the default and takes no
    // place among the cached tiles.
    const std::size_t cached = s.cached_tiles();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s.tile_samples({5, 5}), nullptr);
        s.fetch(5 * 256 + 1, 5 * 256 + 1, px);
        EXPECT_EQ(std::vector<float>(px, px + 4), std::vector<float>(4, 0.0f));
    }
    EXPECT_EQ(s.cached_tiles(), cached);
}

}  // namespace tile_sampler_test
