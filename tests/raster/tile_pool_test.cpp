#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "raster/composite.h"
#include "raster/document.h"
#include "raster/flood_fill.h"
#include "raster/morphology.h"
#include "raster/resample.h"
#include "raster/selection_shapes.h"
#include "raster/tile_filters.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"
#include "raster/transform.h"
#include "temp_folder.h"

namespace tile_pool_test {

using namespace raster;
using raster_test::TempFolder;

namespace {

constexpr std::uint64_t kTile = 65536;  // one gray 8-bit tile

SampleBuffer patterned(std::size_t n, std::uint32_t seed) {
    SampleBuffer b(SampleDepth::u8, n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& s : b.u8()) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s = std::uint8_t(x >> 24);
    }
    return b;
}

}  // namespace

TEST(TilePool, EvictsOldestFirstOnlyBeyondTheBudgetDownToThreeQuarters) {
    TempFolder dir;
    auto pool = TilePool::create(4 * kTile, dir.path);
    std::vector<TileRef> t;
    for (std::uint32_t i = 0; i < 4; ++i) t.push_back(Tile::make(pool, patterned(kTile, i)));
    EXPECT_EQ(pool->resident_bytes(), 4 * kTile);  // equal to the budget: nothing moves
    EXPECT_EQ(pool->tiles_written(), 0u);
    EXPECT_FALSE(pool->scratch_stats().exists);

    t.push_back(Tile::make(pool, patterned(1, 9)));  // one byte more
    EXPECT_FALSE(t[0]->resident());
    EXPECT_FALSE(t[1]->resident());
    EXPECT_TRUE(t[2]->resident() && t[3]->resident() && t[4]->resident());
    EXPECT_EQ(pool->resident_bytes(), 2 * kTile + 1);
    EXPECT_EQ(pool->tiles_written(), 2u);

    // A tile read back comes back exactly and takes a new stamp: it is the last to go next time.
    EXPECT_EQ(*t[0]->load(), patterned(kTile, 0));
    EXPECT_TRUE(t[0]->has_scratch_extent());
    t.push_back(Tile::make(pool, patterned(kTile, 5)));
    EXPECT_TRUE(t[0]->resident());
    EXPECT_FALSE(t[2]->resident());
    EXPECT_FALSE(t[3]->resident());
    EXPECT_LE(pool->resident_bytes(), 3 * kTile);
    const std::uint64_t written = pool->tiles_written();
    EXPECT_EQ(written, 4u);

    // Evicting everything writes only the tiles never written; t[0] keeps its extent.
    pool->set_budget(1);
    EXPECT_EQ(pool->resident_bytes(), 0u);
    EXPECT_EQ(pool->tiles_written(), written + 2);
    for (std::uint32_t i : {0u, 1u, 2u, 3u, 5u})
        EXPECT_EQ(*t[i]->load(), patterned(kTile, i == 5 ? 5 : i)) << i;
    EXPECT_EQ(pool->lost_tiles(), 0u);
    EXPECT_EQ(pool->first_failure(), std::nullopt);
    t.clear();
    EXPECT_EQ(pool->resident_bytes(), 0u);
    EXPECT_EQ(pool->scratch_stats().file_length, 0u);  // every extent given back
}

TEST(TilePool, ExtentsAreBestFitAndJoinWithTheirNeighbours) {
    auto pool = TilePool::create(TilePool::unlimited);
    using V = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    std::vector<std::uint64_t> off;
    for (std::uint64_t len : {80, 10, 120, 10, 150, 10})
        off.push_back(pool->allocate_extent_for_test(len));
    EXPECT_EQ(off, (std::vector<std::uint64_t>{0, 80, 90, 210, 220, 370}));
    pool->free_extent_for_test(0, 80);
    pool->free_extent_for_test(90, 120);
    pool->free_extent_for_test(220, 150);
    // 100 bytes go into the 120, leaving 20 behind.
    EXPECT_EQ(pool->allocate_extent_for_test(100), 90u);
    EXPECT_EQ(pool->scratch_stats().free_extents, (V{{0, 80}, {190, 20}, {220, 150}}));
    // Among equal lengths the lowest offset wins.
    EXPECT_EQ(pool->allocate_extent_for_test(20), 190u);
    pool->free_extent_for_test(190, 20);
    pool->free_extent_for_test(80, 10);  // joins the one before
    EXPECT_EQ(pool->scratch_stats().free_extents, (V{{0, 90}, {190, 20}, {220, 150}}));
    pool->free_extent_for_test(90, 100);  // joins both sides
    EXPECT_EQ(pool->scratch_stats().free_extents, (V{{0, 210}, {220, 150}}));
    pool->free_extent_for_test(210, 10);
    EXPECT_EQ(pool->scratch_stats().free_extents, (V{{0, 370}}));
    pool->free_extent_for_test(370, 10);  // reaches the end: the end moves back
    EXPECT_EQ(pool->scratch_stats().free_extents, V{});
    EXPECT_EQ(pool->scratch_stats().end_offset, 0u);
    // Too big for any free extent: appended at the end.
    pool->allocate_extent_for_test(50);
    pool->allocate_extent_for_test(50);
    pool->free_extent_for_test(0, 50);
    EXPECT_EQ(pool->allocate_extent_for_test(60), 100u);
}

TEST(TilePool, ReleasingTilesGivesBackTheFile) {
    TempFolder dir;
    auto pool = TilePool::create(TilePool::unlimited - 1, dir.path);
    TileRef a = Tile::make(pool, patterned(kTile, 1)), b = Tile::make(pool, patterned(kTile, 2)),
            c = Tile::make(pool, patterned(kTile, 3));
    pool->set_budget(1);
    auto s = pool->scratch_stats();
    ASSERT_TRUE(s.exists);
    EXPECT_EQ(s.file_length, s.end_offset);
    const std::uint64_t full = s.file_length;
    // The scratch file has no name in the folder; it goes away with the pool.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_GT(full, 3 * kTile);  // random bytes do not compress
    a.reset();
    b.reset();
    s = pool->scratch_stats();
    ASSERT_EQ(s.free_extents.size(), 1u);  // two neighbours make one free extent
    EXPECT_EQ(s.free_extents[0].first, 0u);
    EXPECT_EQ(s.file_length, full);
    c.reset();
    s = pool->scratch_stats();
    EXPECT_EQ(s.file_length, 0u);
    EXPECT_TRUE(s.free_extents.empty());
}

TEST(TilePool, ScratchFileThatCannotBeMadeLeavesTilesResident) {
    // A folder below a regular file cannot exist.
    auto pool = TilePool::create(kTile, std::filesystem::path("/dev/null/scratch"));
    TileRef a = Tile::make(pool, patterned(kTile, 1));
    TileRef b = Tile::make(pool, patterned(kTile, 2));
    EXPECT_TRUE(a->resident() && b->resident());
    EXPECT_EQ(pool->resident_bytes(), 2 * kTile);
    auto first = pool->first_failure();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rfind("the scratch file could not be made: ", 0), 0u) << *first;
    // Later failures do not replace the first text.
    pool->record_failure("something else");
    EXPECT_EQ(pool->first_failure(), first);
    EXPECT_EQ(*a->load(), patterned(kTile, 1));

    TempFolder dir;
    auto injected = TilePool::create(kTile, dir.path);
    injected->faults().create = 100;
    TileRef c = Tile::make(injected, patterned(kTile, 1));
    TileRef d = Tile::make(injected, patterned(kTile, 2));  // fails, stays over budget
    EXPECT_EQ(injected->resident_bytes(), 2 * kTile);
    EXPECT_EQ(injected->first_failure(), "the scratch file could not be made: Permission denied");
    injected->faults().create = 0;
    injected->evict_tiles_to_scratch();  // every later pass tries again
    EXPECT_LE(injected->resident_bytes(), kTile);

    injected->faults().write = 1;
    TileRef e = Tile::make(injected, patterned(kTile, 3));
    TileRef f = Tile::make(injected, patterned(kTile, 4));
    EXPECT_EQ(*e->load(), patterned(kTile, 3));
    EXPECT_EQ(*c->load(), patterned(kTile, 1));
}

TEST(TilePool, InjectedReadFailureLosesOnlyThatTileAndItsDocument) {
    TempFolder dir;
    auto pool = TilePool::create(64 * kTile, dir.path);
    auto make_doc = [&](const char* name, float value) {
        Document d;
        d.pool = pool;
        d.width = d.height = 512;
        d.mode = ColourMode::gray;
        Layer l = Layer::make(
            1, name,
            PixelContent{TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8)});
        std::get<PixelContent>(l.kind).image.write_buffer(0, 0,
                                                          FloatBuffer::filled(512, 512, 2, value));
        Layer g = Layer::make(2, "Group", GroupContent{});
        g.children()->push_back(std::move(l));
        d.layers.push_back(Layer::make(
            3, "Background",
            PixelContent{TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8)}));
        d.layers.push_back(std::move(g));
        return d;
    };
    Document one = make_doc("Layer 1", 0.5f), two = make_doc("Other", 0.25f);
    pool->set_budget(1);
    ASSERT_EQ(pool->resident_bytes(), 0u);
    const std::uint64_t written = pool->tiles_written();

    pool->faults().read = 1;
    const TiledImage& img = std::get<PixelContent>(one.layer_by_id_mut(1)->kind).image;
    FloatBuffer r = img.read_rect({0, 0, 256, 1});
    EXPECT_EQ(r.data, std::vector<float>(512, 0.0f));  // the lost tile reads as zeros
    EXPECT_EQ(pool->lost_tiles(), 1u);
    EXPECT_EQ(pool->first_failure(), "the scratch file could not be read");
    EXPECT_TRUE(img.tile({0, 0})->lost());

    auto refused = list_layers_with_lost_tiles(one);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "some pixels could not be read back from the scratch file (Layer 1)");
    EXPECT_TRUE(list_layers_with_lost_tiles(two).ok());  // holds no lost tile: still saveable
    EXPECT_FALSE(list_layers_with_lost_tiles(one.shallow_clone()).ok());

    // Evicting the zeros again writes nothing; the tile reads as zeros from then on, and a
    // copy of the document still holds the lost tile.
    pool->set_budget(1);
    EXPECT_EQ(pool->tiles_written(), written);
    EXPECT_EQ(img.read_rect({0, 0, 1, 1}).data[1], 0.0f);
    EXPECT_TRUE(img.tile({0, 0})->lost());  // the mark stays for life
    Document copy = one.shallow_clone();
    pool->set_budget(1);
    EXPECT_EQ(
        std::get<PixelContent>(copy.layer_by_id_mut(1)->kind).image.read_rect({0, 0, 1, 1}).data[1],
        0.0f);
    EXPECT_FALSE(list_layers_with_lost_tiles(copy).ok());
    EXPECT_EQ(
        two.layers[1].children()->at(0).content_image()->read_rect({300, 300, 301, 301}).data[0],
        quantise(SampleDepth::u8, 0.25f));
}

// Writing over part of a lost tile keeps the rest of its zeros, so the new tile itself holds
// the loss; a write over the whole tile replaces every pixel, but what it wrote may have been
// worked out from the zeros (a filter, a stroke), so the image keeps the loss and the save stays
// refused either way.
TEST(TilePool, WriteOverLostTileKeepsTheLossWhereverItWrites) {
    struct Case {
        const char* name;
        Rect rect;
        float value;
        bool tile_lost;  // the tile written there carries the loss itself
    };
    const Case cases[] = {
        {"one pixel", {0, 0, 1, 1}, 1.0f, true},
        {"one transparent pixel", {0, 0, 1, 1}, 0.0f, true},
        {"a partial rectangle", {10, 20, 200, 100}, 1.0f, true},
        {"a rectangle past the tile's edge", {100, 100, 300, 300}, 1.0f, true},
        {"the whole tile", {0, 0, 256, 256}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        auto pool = TilePool::create(64 * kTile, dir.path);
        Document d;
        d.pool = pool;
        d.width = d.height = 512;
        d.mode = ColourMode::gray;
        d.layers.push_back(Layer::make(
            1, "Layer 1",
            PixelContent{TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8)}));
        TiledImage& img = std::get<PixelContent>(d.layer_by_id_mut(1)->kind).image;
        img.write_buffer(0, 0, FloatBuffer::filled(512, 512, 2, 0.5f));
        pool->set_budget(1);
        pool->faults().read = 1;
        ASSERT_TRUE(img.tile({0, 0})->load());
        ASSERT_TRUE(img.tile({0, 0})->lost());
        pool->set_budget(64 * kTile);

        img.write_buffer(c.rect.x0, c.rect.y0,
                         FloatBuffer::filled(c.rect.width(), c.rect.height(), 2, c.value));
        ASSERT_TRUE(img.tile({0, 0}));
        EXPECT_EQ(img.tile({0, 0})->lost(), c.tile_lost);
        EXPECT_EQ(img.read_rect({c.rect.x0, c.rect.y0, c.rect.x0 + 1, c.rect.y0 + 1}).data[1],
                  c.value);  // the written pixels stay, lost mark or not
        auto refused = list_layers_with_lost_tiles(d);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(),
                  "some pixels could not be read back from the scratch file (Layer 1)");
    }
}

// Whatever an image is made from a lost tile carries the loss, however the zeros came out (a
// tile dropped as transparent, a mask of zeros, moved or blurred samples); the same operation
// on an image that lost nothing carries nothing.
TEST(TilePool, ImagesMadeFromALostTileCarryTheLoss) {
    using Make = std::function<TiledImage(const TiledImage&)>;
    const auto moved_then_written = [](const TiledImage& s) {
        TiledImage out = s.offset_copy(10, 7);
        out.write_buffer(700, 700, FloatBuffer::filled(1, 1, 2, 1.0f));  // the move made whole
        return out;
    };
    const auto blurred = [](const TiledImage& s) {
        TiledImage out = s;
        apply_tile_filter(out, nullptr, gaussian_filter(4.0f));
        return out;
    };
    const auto composited = [](const TiledImage& s) {
        Document d;
        d.pool = s.pool();
        d.width = d.height = 512;
        d.mode = ColourMode::gray;
        d.layers.push_back(Layer::make(1, "Layer 1", PixelContent{s}));
        return composite_all(d);
    };
    const auto map_changed = [](const TiledImage& s) {
        TiledImage out = s;
        out.tiles_mut().erase({0, 0});
        return out;
    };
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"moved by part of a tile, then written", moved_then_written},
        {"moved by part of a tile, every moved tile made",
         [](const TiledImage& s) {
             TiledImage out = s.offset_copy(-3, 5);
             out.tile_count();
             return out;
         }},
        {"its alpha as a mask", [](const TiledImage& s) { return s.alpha_mask(); }},
        {"blurred", blurred},
        {"turned", [](const TiledImage& s) { return turn_image(s, TurnKind::cw, 512, 512); }},
        {"warped",
         [](const TiledImage& s) {
             return warp_image(s, {1, 0, 3.5, 0, 1, 2, 0, 0, 1}, ResampleFilter::bilinear).value();
         }},
        {"resampled",
         [](const TiledImage& s) {
             return resample_image(s, 0.5, 0.5, ResampleFilter::bilinear, std::nullopt).value();
         }},
        {"composited", composited},
        {"its map changed", map_changed},
        // A region stopped by the lost tile's zeros, grown from beside it.
        {"a region grown beside it",
         [](const TiledImage& s) {
             return flood_fill_select(s, 300, 100, 0, true, false, {0, 0, 512, 512}).value();
         }},
        {"a region of its colour anywhere",
         [](const TiledImage& s) {
             return flood_fill_select(s, 300, 300, 0, false, true, {0, 0, 512, 512}).value();
         }},
        {"a selection by its colour",
         [](const TiledImage& s) {
             const float half = 0.5f;
             return select_by_colour(s, {&half, 1}, 1, 10, {0, 0, 512, 512});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        auto pool = TilePool::create(64 * kTile, dir.path);
        const auto image = [&] {
            TiledImage img = TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8);
            img.write_buffer(0, 0, FloatBuffer::filled(512, 512, 2, 0.5f));
            return img;
        };
        const TiledImage lost = image(), sound = image();
        pool->set_budget(1);
        pool->faults().read = 1;
        ASSERT_TRUE(lost.tile({0, 0})->load());
        ASSERT_TRUE(lost.tile({0, 0})->lost());
        pool->set_budget(64 * kTile);
        EXPECT_TRUE(c.make(lost).has_lost_tile());
        EXPECT_FALSE(c.make(sound).has_lost_tile());
        EXPECT_FALSE(sound.has_lost_tile());
    }
}

// A selection that lost a tile is not the one the user made: a selection grown, shrunk, feathered,
// inverted or added from it carries the loss, and so does a layer it strokes or clears. The
// same on a selection that lost nothing carries nothing.
TEST(TilePool, WhatASelectionThatLostATileShapesCarriesTheLoss) {
    const Rect canvas{0, 0, 512, 512};
    const float white[3] = {1, 1, 1};
    const auto layer = [](const TiledImage& sel) {
        TiledImage img = TiledImage::new_layer_image(sel.pool(), ColourMode::rgb, SampleDepth::u8);
        img.write_buffer(0, 0, FloatBuffer::filled(512, 512, 4, 0.5f));
        return img;
    };
    using Shape = std::function<TiledImage(const TiledImage&)>;
    const struct {
        const char* name;
        Shape shape;
    } cases[] = {
        {"grown", [&](const TiledImage& s) { return expand_selection(s, 3, canvas).value(); }},
        {"shrunk", [&](const TiledImage& s) { return contract_selection(s, 3, canvas).value(); }},
        {"feathered", [&](const TiledImage& s) { return feather_selection(s, 4, canvas).value(); }},
        {"inverted", [&](const TiledImage& s) { return invert_mask_in_rect(s, canvas); }},
        {"added to another",
         [](const TiledImage& s) {
             TiledImage other = TiledImage::new_mask(s.pool());
             other.write_buffer(300, 300, FloatBuffer::filled(10, 10, 1, 1.0f));
             return combine_selection(other, s, SelectionOp::add);
         }},
        {"stroked on a layer",
         [&](const TiledImage& s) {
             TiledImage img = layer(s);
             EXPECT_TRUE(stroke_selection(img, s, 2, StrokePosition::centre, white).ok());
             return img;
         }},
        {"cleared from a layer",
         [&](const TiledImage& s) {
             TiledImage img = layer(s);
             clear_masked_pixels(img, s);
             return img;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        auto pool = TilePool::create(64 * kTile, dir.path);
        const auto selection = [&] {
            TiledImage sel = TiledImage::new_mask(pool);
            sel.write_buffer(0, 0, FloatBuffer::filled(400, 400, 1, 1.0f));
            return sel;
        };
        const TiledImage lost = selection(), sound = selection();
        pool->set_budget(1);
        pool->faults().read = 1;
        ASSERT_TRUE(lost.tile({0, 0})->load());
        ASSERT_TRUE(lost.tile({0, 0})->lost());
        pool->set_budget(64 * kTile);
        EXPECT_TRUE(c.shape(lost).has_lost_tile());
        EXPECT_FALSE(c.shape(sound).has_lost_tile());
    }
}

// A tile that could not be read back is lost for good: zeros (a part tile's fill around them)
// however often it is evicted and read again, whether or not someone still holds what it read
// before, counted once, and with nothing left of it in the scratch file.
TEST(TilePool, LostTileStaysZerosThroughEvictionAndReadsAgain) {
    const Tile::Part half{
        .x = 0, .y = 0, .width = 128, .height = 256, .side = 256, .spp = 1, .fill = 0.5f};
    struct Case {
        const char* name;
        std::optional<Tile::Part> part;
        bool hold_earlier_read;  // a reader keeps the samples it read before the tile was lost
        std::uint32_t failure;   // 0: the file cannot be read; 1: its block is damaged
    };
    const Case cases[] = {
        {"whole tile, read fails", std::nullopt, false, 0},
        {"whole tile, damaged block", std::nullopt, false, 1},
        {"part tile, read fails", half, false, 0},
        {"part tile, earlier square still held", half, true, 0},
        {"part tile, damaged block, earlier square held", half, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        auto pool = TilePool::create(TilePool::unlimited - 1, dir.path);
        const std::size_t stored = c.part ? 128 * 256 : kTile;
        TileRef t = c.part ? Tile::make_part(pool, patterned(stored, 7), *c.part)
                           : Tile::make(pool, patterned(kTile, 7));
        const SampleBuffer zeros =
            c.part
                ? *Tile::make_part(nullptr, SampleBuffer(SampleDepth::u8, stored), *c.part)->load()
                : SampleBuffer(SampleDepth::u8, kTile);
        std::shared_ptr<const SampleBuffer> earlier;
        if (c.hold_earlier_read) earlier = t->load();
        pool->set_budget(1);
        ASSERT_FALSE(t->resident());
        const std::uint64_t written = pool->tiles_written();

        (c.failure == 0 ? pool->faults().read : pool->faults().short_block) = 1;
        EXPECT_TRUE(*t->load() == zeros);
        EXPECT_TRUE(t->lost());
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            pool->set_budget(1);
            EXPECT_FALSE(t->resident());
            EXPECT_TRUE(*t->load() == zeros);
            EXPECT_TRUE(*t->load_stored() == SampleBuffer(SampleDepth::u8, stored));
            EXPECT_TRUE(t->lost());
        }
        EXPECT_EQ(pool->lost_tiles(), 1u);
        EXPECT_EQ(pool->tiles_written(), written);  // zeros need no room in the file
        EXPECT_FALSE(t->has_scratch_extent());
        EXPECT_EQ(pool->scratch_stats().end_offset, 0u);
        if (earlier) {
            EXPECT_FALSE(*earlier == zeros);  // what was read before stays as it was read
        }
    }
}

TEST(TilePool, BudgetFromPreference) {
    EXPECT_EQ(TilePool::budget_from_memory_gb(0), 1ULL << 30);
    EXPECT_EQ(TilePool::budget_from_memory_gb(3), 3ULL << 30);
    EXPECT_EQ(TilePool::budget_from_memory_gb(1000), 64ULL << 30);
}

// A whole 16384 x 16384 RGBA layer of random bytes under a 256 MiB budget reads back identical,
// and no operation leaves more than the budget resident.
TEST(TilePoolStress, GigabyteLayerUnderAQuarterGigabyteBudget) {
    TempFolder dir;
    constexpr std::uint64_t budget = 256ULL << 20;
    auto pool = TilePool::create(budget, dir.path);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    constexpr int side = 16384;
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    };
    std::uint64_t rng = 0x1234567;
    auto next = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return rng;
    };
    std::uint64_t wrote = 0, read = 0;
    FloatBuffer band = FloatBuffer::filled(side, 256, 4, 0.0f);
    SampleBuffer bytes(SampleDepth::u8, band.data.size());
    std::uint64_t peak = 0;
    for (int y = 0; y < side; y += 256) {
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            std::uint64_t r = next();
            // Fully transparent pixels would be dropped; keep every alpha above 0.
            for (int k = 3; k < 8; k += 4)
                if (((r >> (8 * k)) & 0xff) == 0) r |= std::uint64_t(1) << (8 * k);
            std::memcpy(bytes.u8().data() + i, &r, 8);
            wrote = mix(wrote, r);
        }
        bytes.read_f32(0, band.data.data(), band.data.size());
        img.write_buffer(0, y, band);
        peak = std::max(peak, pool->resident_bytes());
        ASSERT_LE(pool->resident_bytes(), budget);
    }
    EXPECT_EQ(img.tile_count(), 64u * 64u);
    EXPECT_GT(pool->tiles_written(), 3000u);
    for (int y = 0; y < side; y += 256) {
        FlatPicture back = img.export_samples({0, y, side, y + 256});
        ASSERT_EQ(back.samples.size(), bytes.size());
        for (std::size_t i = 0; i < back.samples.size(); i += 8) {
            std::uint64_t r;
            std::memcpy(&r, back.samples.u8().data() + i, 8);
            read = mix(read, r);
        }
        ASSERT_LE(pool->resident_bytes(), budget);
    }
    EXPECT_EQ(read, wrote);
    EXPECT_EQ(pool->lost_tiles(), 0u);
    EXPECT_EQ(pool->first_failure(), std::nullopt);
    EXPECT_LE(peak, budget);
}

// Eight threads read tiles (and make and drop their own) while evictions run; every read sees
// its tile's content. Run under ThreadSanitizer in the TSan build.
TEST(TilePoolStress, ConcurrentReadersWhileEvicting) {
    TempFolder dir;
    auto pool = TilePool::create(16 * kTile, dir.path);
    TiledImage img(pool, ColourMode::gray, SampleDepth::u8, 0, 0.0f);
    constexpr int n = 8;  // 8 x 8 tiles, four times the budget
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            img.write_buffer(
                c * 256, r * 256,
                FloatBuffer::filled(256, 256, 1, u8_to_float(std::uint8_t(r * n + c + 1))));
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            TiledImage mine = img;  // a copy: its writes make and drop tiles of the same pool
            for (int i = 0; i < 300; ++i) {
                const int c = int(rng() % n), r = int(rng() % n);
                const std::int32_t x = c * 256 + int(rng() % 256), y = r * 256 + int(rng() % 256);
                FloatBuffer px = img.read_rect({x, y, x + 2, y + 1});
                if (px.data[0] != u8_to_float(std::uint8_t(r * n + c + 1))) bad.fetch_add(1);
                if (i % 25 == 0) {
                    mine.write_buffer(x, y, FloatBuffer::filled(3, 3, 1, 1.0f));
                    if (mine.read_rect({x, y, x + 1, y + 1}).data[0] != 1.0f) bad.fetch_add(1);
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(pool->lost_tiles(), 0u);
    pool->evict_tiles_to_scratch();
    EXPECT_LE(pool->resident_bytes(), 16 * kTile);
    EXPECT_GT(pool->tiles_written(), 0u);
}

TEST(TilePool, ScratchFileGoesToTheFirstUsableFolder) {
    TempFolder home;
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto tmpdir = keep("TMPDIR"), cache = keep("XDG_CACHE_HOME");
    // A missing $TMPDIR is passed over (not made); the cache folder is made when missing.
    setenv("TMPDIR", (home.path / "no-such-tmp").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path / "cache").c_str(), 1);
    {
        auto pool = TilePool::create(kTile);
        TileRef a = Tile::make(pool, patterned(kTile, 1)),
                b = Tile::make(pool, patterned(kTile, 2));
        EXPECT_TRUE(pool->scratch_stats().exists);
        EXPECT_EQ(pool->first_failure(), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(home.path / "no-such-tmp"));
        EXPECT_TRUE(std::filesystem::is_directory(home.path / "cache"));
        EXPECT_EQ(*a->load(), patterned(kTile, 1));
    }
    tmpdir ? setenv("TMPDIR", tmpdir->c_str(), 1) : unsetenv("TMPDIR");
    cache ? setenv("XDG_CACHE_HOME", cache->c_str(), 1) : unsetenv("XDG_CACHE_HOME");
}

// A block that decodes to less than the tile (here: a sound block of half a tile) loses the tile
// instead of cutting it short.
TEST(TilePool, DamagedBlockLosesTheTile) {
    TempFolder dir;
    auto pool = TilePool::create(TilePool::unlimited - 1, dir.path);
    TileRef t = Tile::make(pool, patterned(kTile, 4));
    pool->set_budget(1);
    ASSERT_FALSE(t->resident());
    pool->faults().short_block = 1;
    EXPECT_EQ(*t->load(), SampleBuffer(SampleDepth::u8, kTile));
    EXPECT_TRUE(t->lost());
    EXPECT_EQ(pool->lost_tiles(), 1u);
    EXPECT_EQ(pool->first_failure(), "a tile could not be read back from the scratch file");
}

}  // namespace tile_pool_test
