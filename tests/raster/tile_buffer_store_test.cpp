// Tiles made from given-back buffers: a buffer comes back only once nobody reads it, within the
// store's bound, and such tiles behave as any other in their pool.
#include <gtest/gtest.h>

#include <cstring>

#include "raster/tile_buffer_store.h"
#include "raster/tile_pool.h"
#include "temp_folder.h"

namespace tile_buffer_store_test {

using namespace raster;
using raster_test::TempFolder;

namespace {

constexpr std::size_t kSamples = 65536;  // one gray 8-bit tile

SampleBuffer filled(std::size_t n, std::uint8_t v) {
    SampleBuffer b(SampleDepth::u8, n);
    std::memset(b.u8().data(), v, n);
    return b;
}

TEST(TileBufferStore, ABufferComesBackOnlyWhenNoTileOrReaderHoldsIt) {
    auto store = TileBufferStore::create(std::uint64_t(16) << 20);
    auto pool = TilePool::create(TilePool::unlimited);
    TileRef tile = store->make_tile(pool, filled(kSamples, 7));
    EXPECT_EQ(pool->resident_bytes(), kSamples);  // accounted as Tile::make accounts it
    auto reader = tile->load();
    tile.reset();
    EXPECT_EQ(store->bytes(), 0u);  // still read: nobody may write into it
    EXPECT_EQ((*reader).u8()[12345], 7);
    reader.reset();
    EXPECT_EQ(store->bytes(), kSamples);

    struct Ask {
        SampleDepth depth;
        std::size_t n;
        bool reused;
    } asks[] = {
        {SampleDepth::u8, kSamples / 2, false},  // another size: a new zeroed buffer
        {SampleDepth::u16, kSamples, false},     // another depth
        {SampleDepth::u8, kSamples, true},       // the one given back, as its tile left it
        {SampleDepth::u8, kSamples, false},      // taken already
    };
    for (const Ask& a : asks) {
        bool reused = !a.reused;
        SampleBuffer b = store->take(a.depth, a.n, reused);
        EXPECT_EQ(reused, a.reused);
        EXPECT_EQ(b.size(), a.n);
        EXPECT_EQ(b.depth(), a.depth);
        EXPECT_EQ(b.get_f32(a.n - 1), a.reused ? u8_to_float(7) : 0.0f);
    }
    EXPECT_EQ(store->bytes(), 0u);
}

TEST(TileBufferStore, KeepsNoMoreThanItsBound) {
    auto store = TileBufferStore::create(3 * kSamples);
    auto pool = TilePool::create(TilePool::unlimited);
    std::vector<TileRef> tiles;
    for (int i = 0; i < 5; ++i) tiles.push_back(store->make_tile(pool, filled(kSamples, 1)));
    tiles.clear();
    EXPECT_EQ(store->bytes(), 3 * kSamples);
    EXPECT_EQ(pool->resident_bytes(), 0u);
    store->put_back(filled(kSamples, 2));  // over the bound: let go of
    EXPECT_EQ(store->bytes(), 3 * kSamples);
    store->clear();
    EXPECT_EQ(store->bytes(), 0u);
}

TEST(TileBufferStore, TilesMoveToScratchAndBackAndOutliveTheStore) {
    // A tile moved out to the scratch file gives its buffer back and reads its samples back
    // intact, also into a buffer of its own after the store is gone.
    TempFolder dir;
    auto store = TileBufferStore::create(std::uint64_t(16) << 20);
    auto pool = TilePool::create(2 * kSamples, dir.path);
    std::vector<TileRef> tiles;
    for (int i = 0; i < 4; ++i)
        tiles.push_back(store->make_tile(pool, filled(kSamples, std::uint8_t(10 + i))));
    EXPECT_GT(pool->tiles_written(), 0u);
    EXPECT_GT(store->bytes(), 0u);  // the moved-out tiles' buffers
    store.reset();
    for (int i = 0; i < 4; ++i) {
        auto s = tiles[std::size_t(i)]->load();
        ASSERT_TRUE(s);
        EXPECT_EQ((*s).u8()[kSamples - 1], 10 + i);
        EXPECT_FALSE(tiles[std::size_t(i)]->lost());
    }
    tiles.clear();  // their buffers have nowhere to go back to: freed
    EXPECT_EQ(pool->resident_bytes(), 0u);
}

}  // namespace
}  // namespace tile_buffer_store_test
