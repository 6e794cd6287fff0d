// Offsets by part of a tile make their tiles only when read; every reader must see exactly the
// tiles and pixels of an offset made at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "raster/tiled_image.h"

namespace tiled_image_shift_test {

using namespace raster;

namespace {

// A random block over several tiles (off the tile grid) and two lone pixels far from it.
TiledImage sample_image(const std::shared_ptr<TilePool>& pool, ColourMode mode, SampleDepth depth,
                        std::uint8_t extra, float def, unsigned seed) {
    TiledImage img(pool, mode, depth, extra, def);
    std::mt19937 rng(seed);
    const unsigned spp = img.samples_per_pixel();
    FloatBuffer b = FloatBuffer::filled(600, 300, spp, def);
    for (auto& s : b.data) s = float(rng() % 1000) / 999.0f;
    img.write_buffer(-20, 5, b);
    FloatBuffer dot = FloatBuffer::filled(1, 1, spp, 0.75f);
    img.write_buffer(700, -300, dot);
    img.write_buffer(-300, 600, dot);
    return img;
}

// The same offset written out pixel by pixel into a fresh image.
TiledImage moved_by_hand(const TiledImage& img, std::int32_t dx, std::int32_t dy) {
    TiledImage out(img.pool(), img.mode(), img.depth(), img.extra_channels(), img.default_value());
    const Rect r = stored_tiles_rect(img);
    if (!r.empty()) out.write_buffer(r.x0 + dx, r.y0 + dy, img.read_rect(r));
    return out;
}

Rect grown(const Rect& r, std::int32_t by) {
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

// Reads first through single tiles and bounds (nothing asks for the whole map yet), then the
// whole map, then the pixels again from it.
void expect_same_image(const TiledImage& got, const TiledImage& want, const char* label) {
    const Rect window = grown(stored_tiles_rect(want), 300);
    EXPECT_EQ(got.read_rect(window).data, want.read_rect(window).data) << label;
    EXPECT_EQ(got.content_bounds(), want.content_bounds()) << label;
    EXPECT_EQ(got.tile_coords(), want.tile_coords()) << label;
    EXPECT_EQ(got.tile_count(), want.tile_count()) << label;
    EXPECT_EQ(stored_tiles_rect(got), stored_tiles_rect(want)) << label;
    EXPECT_EQ(got.read_rect(window).data, want.read_rect(window).data) << label;
}

}  // namespace

TEST(TiledImageShift, LazyOffsetsEqualOffsetsWrittenOutPixelByPixel) {
    using Steps = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* label;
        ColourMode mode;
        SampleDepth depth;
        std::uint8_t extra;
        float def;
        Steps steps;
    };
    const Case cases[] = {
        {"8-bit layer, one pixel", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, {{1, 0}}},
        {"8-bit layer, negative", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, {{-37, 300}}},
        {"16-bit layer, almost a tile", ColourMode::rgb, SampleDepth::u16, 1, 0.0f, {{255, -1}}},
        {"32-bit layer, over a tile back",
         ColourMode::rgb,
         SampleDepth::f32,
         1,
         0.0f,
         {{-1, -257}}},
        {"gray layer, whole tiles", ColourMode::gray, SampleDepth::u8, 1, 0.0f, {{512, -256}}},
        {"mask", ColourMode::gray, SampleDepth::u8, 0, 0.0f, {{37, 37}}},
        {"mask reading 1.0 by default", ColourMode::gray, SampleDepth::u8, 0, 1.0f, {{-3, 129}}},
        {"16-bit CMYK without alpha", ColourMode::cmyk, SampleDepth::u16, 0, 0.0f, {{-129, 77}}},
        {"a chain", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, {{37, 0}, {0, -300}, {-5, 11}}},
        {"a chain to whole tiles",
         ColourMode::rgb,
         SampleDepth::u16,
         1,
         0.0f,
         {{100, 3}, {156, -3}}},
        {"a chain back home", ColourMode::gray, SampleDepth::u8, 0, 1.0f, {{100, 3}, {-100, -3}}},
        {"sub-tile after whole tiles",
         ColourMode::rgb,
         SampleDepth::u8,
         1,
         0.0f,
         {{-256, 0}, {7, 7}}},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        auto pool = TilePool::create(TilePool::unlimited);
        const TiledImage img = sample_image(pool, c.mode, c.depth, c.extra, c.def, seed++);
        const Rect around = grown(stored_tiles_rect(img), 1);
        const FloatBuffer original = img.read_rect(around);
        const std::uint64_t bytes = pool->resident_bytes();
        TiledImage lazy = img;
        std::int64_t dx = 0, dy = 0;
        for (auto [x, y] : c.steps) {
            lazy = lazy.offset_copy(x, y);
            dx += x, dy += y;
        }
        // The offset itself makes no tile: part-tile moves wait for readers, whole ones share.
        EXPECT_EQ(pool->resident_bytes(), bytes) << c.label;
        const bool whole = dx % tile_size == 0 && dy % tile_size == 0;
        EXPECT_EQ(lazy.has_pending_shift(), dx != 0 || dy != 0) << c.label;
        EXPECT_EQ(lazy.shares_tiles_with(img), dx == 0 && dy == 0) << c.label;
        if (whole) {
            for (const TileKey& k : img.tile_coords())
                EXPECT_EQ(lazy.tile({std::int32_t(k.col + dx / tile_size),
                                     std::int32_t(k.row + dy / tile_size)}),
                          img.tile(k))
                    << c.label;
        }
        TiledImage eager = img;
        for (auto [x, y] : c.steps) eager = moved_by_hand(eager, x, y);
        expect_same_image(lazy, eager, c.label);
        EXPECT_EQ(lazy.expected_tile_count(), eager.tile_count()) << c.label;
        EXPECT_EQ(img.read_rect(around).data, original.data) << c.label;
    }
}

// An offset near the plane's ends checks where the image's tiles lie, found once per map: a tile
// written since counts (in an image holding its map alone, and in one that copied it on write),
// a copy taken before keeps its own, and a shift whose tiles are all made answers from them.
TEST(TiledImageShift, OffsetsNearThePlanesEndsSeeTilesWrittenSinceTheLastOffset) {
    auto pool = TilePool::create(TilePool::unlimited);
    constexpr std::int32_t base = 1 << 29, by = base - 1024;  // base + a tile + by: inside
    const FloatBuffer dot = FloatBuffer::filled(1, 1, 2, 1.0f);
    const auto at = [](const TiledImage& img, std::int32_t x) {
        return img.read_rect({x, 10, x + 1, 11}).data;
    };
    for (const bool copied : {false, true}) {
        TiledImage img(pool, ColourMode::gray, SampleDepth::u8, 1, 0.0f);
        img.write_buffer(base, 10, dot);
        EXPECT_TRUE(img.offset_copy(by, 0).has_pending_shift()) << copied;
        const TiledImage before = copied ? img : TiledImage();
        img.write_buffer(base + 2000, 10, dot);  // now moving by `by` reaches past the limit
        const TiledImage moved = img.offset_copy(by, 0);
        EXPECT_FALSE(moved.has_pending_shift()) << copied;
        EXPECT_EQ(at(moved, base + by), dot.data) << copied;
        EXPECT_EQ(at(moved, base + 2000 + by), dot.data) << copied;
        if (copied) {
            const TiledImage kept = before.offset_copy(by, 0);
            EXPECT_TRUE(kept.has_pending_shift());
            EXPECT_EQ(at(kept, base + by), dot.data);
            EXPECT_EQ(at(kept, base + 2000 + by)[1], 0.0f);
        }
    }
    TiledImage img(pool, ColourMode::gray, SampleDepth::u8, 1, 0.0f);
    img.write_buffer(base, 10, dot);
    TiledImage made = img.offset_copy(37, 0);
    EXPECT_EQ(made.tile_count(), 1u);  // every moved tile made, kept by the shift
    const TiledImage inside = made.offset_copy(by - 256, 0);
    EXPECT_TRUE(inside.has_pending_shift());
    EXPECT_EQ(at(inside, base + 37 + by - 256), dot.data);
    const TiledImage past = made.offset_copy(base, 0);
    EXPECT_FALSE(past.has_pending_shift());
    EXPECT_EQ(at(past, base + 37 + base), dot.data);
}

// Workers of the canvas and of a save read one image at once: each moved tile is made once, and
// every thread sees the same tiles and pixels as a single thread reading another copy.
TEST(TiledImageShift, ManyThreadsReadingAMovedImageSeeWhatOneThreadSees) {
    auto pool = TilePool::create(TilePool::unlimited);
    const TiledImage img =
        sample_image(pool, ColourMode::rgb, SampleDepth::u8, 1, 0.0f, 7).offset_copy(300, 260);
    const TiledImage alone = img.offset_copy(37, -19);
    const Rect window = grown(stored_tiles_rect(alone), 256);
    const FloatBuffer want = alone.read_rect(window);

    const TiledImage shared = img.offset_copy(37, -19);
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(window);
    constexpr int threads = 8;
    std::vector<std::vector<TileRef>> seen(threads, std::vector<TileRef>(keys.size()));
    std::vector<FloatBuffer> read(threads);
    std::vector<std::vector<TileKey>> coords(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Each thread walks the tiles from another place, so that they meet on most.
            for (std::size_t n = 0; n < keys.size(); ++n) {
                const std::size_t i = (n + std::size_t(t) * keys.size() / threads) % keys.size();
                seen[std::size_t(t)][i] = shared.tile(keys[i]);
            }
            if (t % 3 == 0) coords[std::size_t(t)] = shared.tile_coords();
            read[std::size_t(t)] = shared.read_rect(window);
        });
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(read[std::size_t(t)].data, want.data) << t;
        EXPECT_EQ(seen[std::size_t(t)], seen[0]) << t;  // the very same tiles
        if (t % 3 == 0) {
            EXPECT_EQ(coords[std::size_t(t)], alone.tile_coords()) << t;
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(seen[0][i], shared.tile(keys[i]));
}

TEST(TiledImageShift, ChangingAMovedImageLeavesItsCopiesAndItsSource) {
    auto pool = TilePool::create(TilePool::unlimited);
    const TiledImage img = sample_image(pool, ColourMode::rgb, SampleDepth::u8, 1, 0.0f, 11);
    const TiledImage moved = img.offset_copy(37, 5);
    const TiledImage eager = moved_by_hand(img, 37, 5);
    TiledImage copy = moved;
    EXPECT_TRUE(copy.shares_tiles_with(moved));
    EXPECT_FALSE(moved.shares_tiles_with(img));
    (void)copy.tile({0, 0});  // a tile made through one copy is the other's too
    EXPECT_EQ(copy.tile({0, 0}), moved.tile({0, 0}));

    FloatBuffer dab = FloatBuffer::filled(3, 3, 4, 1.0f);
    copy.write_buffer(100, 100, dab);
    EXPECT_FALSE(copy.has_pending_shift());
    EXPECT_FALSE(copy.shares_tiles_with(moved));
    EXPECT_EQ(copy.read_rect({100, 100, 103, 103}).data, dab.data);
    expect_same_image(moved, eager, "the moved image");
    FloatBuffer want = eager.read_rect({-400, -400, 1400, 1400});
    FloatBuffer got = copy.read_rect({-400, -400, 1400, 1400});
    for (std::size_t y = 500; y < 503; ++y)
        std::copy(dab.data.begin(), dab.data.begin() + 12,
                  want.data.begin() + (y * 1800 + 500) * 4);
    EXPECT_EQ(got.data, want.data);

    // Removing tiles through the map works on the moved tiles too.
    TiledImage cleared = img.offset_copy(-1, -1);
    cleared.tiles_mut().clear();
    EXPECT_EQ(cleared.tile_count(), 0u);
    EXPECT_EQ(cleared.content_bounds(), Rect{});
    expect_same_image(img.offset_copy(-1, -1), moved_by_hand(img, -1, -1), "the source");
}

// A moved image keeps its source's tiles only while some moved tile is still to be made: once
// all are, it holds no more than an offset made at once.
TEST(TiledImageShift, AMovedImageLetsItsSourceGoOnceEveryTileIsMade) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = sample_image(pool, ColourMode::rgb, SampleDepth::u8, 1, 0.0f, 3);
    const TiledImage eager = moved_by_hand(img, 37, 5);
    const std::weak_ptr<const Tile> kept = img.tile({0, 0});
    TiledImage moved = img.offset_copy(37, 5);
    const TiledImage copy = moved;
    img = TiledImage();
    EXPECT_FALSE(kept.expired());
    (void)moved.tile({0, 0});
    EXPECT_FALSE(kept.expired());
    EXPECT_EQ(copy.tile_count(), eager.tile_count());
    EXPECT_TRUE(kept.expired());
    // Both copies read from the made tiles now, and moving again starts from them.
    expect_same_image(moved, eager, "after the source went");
    expect_same_image(copy.offset_copy(-37, -5), moved_by_hand(eager, -37, -5), "moved back");
    EXPECT_TRUE(copy.has_lost_tile() == false && moved.shifted_from() == std::nullopt);
}

}  // namespace tiled_image_shift_test
