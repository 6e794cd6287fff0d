// 8-bit layers decoded straight into their tiles: every tile is the one the float road of the
// tile store makes from the same samples (the same keys, none where the default stands, colour
// alone where the alpha is opaque, an edge tile's part alone), for layers off the tile grid,
// opaque ones, ones with clear holes and masks that equal their default in places, on any
// worker count.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/pool.h"
#include "psd/import.h"
#include "psd/writer_channel.h"
#include "psd_builder.h"

namespace straight_tiles_test {

using namespace psd_test;

namespace {

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// A PackBits plane (or raw, with `raw`) of w x h samples given by `at(x, y)`.
Bytes plane(std::uint32_t w, std::uint32_t h, bool raw,
            const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& at) {
    Out table;
    Bytes rows;
    std::vector<std::uint8_t> row(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) row[x] = at(x, y);
        if (raw) {
            rows.insert(rows.end(), row.begin(), row.end());
            continue;
        }
        const std::size_t before = rows.size();
        psd::encode_psd_rle_row(row, rows);
        table.u16(unsigned(rows.size() - before));
    }
    Out o;
    o.u16(raw ? 0 : 1);
    if (!raw) o.bytes(table.b);
    o.bytes(rows);
    return o.b;
}

std::uint8_t colour(int l, int c, std::uint32_t x, std::uint32_t y) {
    return std::uint8_t((x * 5 + y * 9 + unsigned(c) * 70 + unsigned(l) * 31) % 256);
}

struct Shape {
    raster::Rect rect;
    bool raw;
    // The alpha at (x, y) of the layer, and the mask's where it has one.
    std::function<std::uint8_t(std::uint32_t, std::uint32_t)> alpha, mask;
};

File layered(const std::vector<Shape>& shapes) {
    File f;
    f.width = 700;
    f.height = 600;
    f.channels = 4;
    f.has_layer_section = true;
    int l = 0;
    for (const Shape& s : shapes) {
        Record r;
        r.name = "L" + std::to_string(l);
        r.left = s.rect.x0;
        r.top = s.rect.y0;
        r.right = s.rect.x1;
        r.bottom = s.rect.y1;
        const std::uint32_t w = s.rect.width(), h = s.rect.height();
        for (int c = 0; c < 3; ++c)
            r.channels.push_back({std::int16_t(c), plane(w, h, s.raw, [&](auto x, auto y) {
                                      return colour(l, c, x, y);
                                  })});
        r.channels.push_back({-1, plane(w, h, s.raw, s.alpha)});
        if (s.mask) {
            Out m;
            m.u32(std::uint32_t(r.top));
            m.u32(std::uint32_t(r.left));
            m.u32(std::uint32_t(r.bottom));
            m.u32(std::uint32_t(r.right));
            m.u8(255);  // the mask's default: shown
            m.u8(0);
            m.u16(0);
            r.mask = m.b;
            r.channels.push_back({-2, plane(w, h, s.raw, s.mask)});
        }
        f.layers.push_back(std::move(r));
        ++l;
    }
    f.image_data = {0, 0};
    return f;
}

// The tiles the float road stores for `rect` of `image`'s samples, in a fresh image of its kind.
raster::TiledImage float_road(const raster::TiledImage& image, const raster::Rect& rect,
                              bool mask) {
    raster::TiledImage out =
        mask ? raster::TiledImage::new_mask_filled(pool(), image.default_value())
             : raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    for (auto& [key, tile] : out.make_tiles(rect.x0, rect.y0, image.read_rect(rect), true))
        out.set_tile(key, std::move(tile));
    return out;
}

struct Kinds {
    int colour_only = 0, parts = 0;
};

// The same tiles in both: keys, stored samples and what part of its square each keeps.
void expect_same_tiles(const raster::TiledImage& got, const raster::TiledImage& want,
                       Kinds& kinds) {
    ASSERT_EQ(got.tile_coords(), want.tile_coords());
    for (const raster::TileKey key : want.tile_coords()) {
        SCOPED_TRACE("tile " + std::to_string(key.col) + "," + std::to_string(key.row));
        const raster::TileRef a = got.tile(key), b = want.tile(key);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a->load(), *b->load());
        EXPECT_EQ(a->size_bytes(), b->size_bytes());
        ASSERT_EQ(bool(a->part()), bool(b->part()));
        if (!a->part()) continue;
        const raster::Tile::Part &p = *a->part(), &q = *b->part();
        EXPECT_EQ((std::array{p.x, p.y, p.width, p.height, p.side, p.spp, p.stored()}),
                  (std::array{q.x, q.y, q.width, q.height, q.side, q.spp, q.stored()}));
        EXPECT_EQ(p.fill, q.fill);
        kinds.colour_only += p.opaque_alpha();
        kinds.parts += p.width != p.side || p.height != p.side;
    }
}

}  // namespace

TEST(PsdStraightTiles, EveryTileIsTheFloatRoadsTile) {
    const auto opaque = [](std::uint32_t, std::uint32_t) { return std::uint8_t(255); };
    // Clear in the first tile and right of x 512, opaque below y 300, varying elsewhere.
    const auto holes = [](std::uint32_t x, std::uint32_t y) {
        if ((x < 256 && y < 256) || x >= 512) return std::uint8_t(0);
        return y >= 300 ? std::uint8_t(255) : std::uint8_t(1 + (x + y) % 250);
    };
    // Shown (its default) in the left half, varying in the right.
    const auto half_shown = [](std::uint32_t x, std::uint32_t y) {
        return x < 150 ? std::uint8_t(255) : std::uint8_t((x * 3 + y) % 256);
    };
    const std::vector<Shape> shapes = {
        {{-40, 30, 560, 300}, false, opaque, nullptr},
        {{0, 0, 700, 600}, false, holes, nullptr},
        {{100, 100, 400, 520}, true, holes, half_shown},
        {{300, -20, 301, 590}, false, opaque, half_shown},
    };
    const Bytes bytes = build(layered(shapes));
    for (std::size_t workers : {1, 6}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        common::set_worker_count(workers);
        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        common::set_worker_count(0);
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        ASSERT_EQ(doc->layers.size(), shapes.size());
        Kinds kinds;
        for (std::size_t l = 0; l < shapes.size(); ++l) {
            SCOPED_TRACE("layer " + std::to_string(l));
            const raster::Layer& L = doc->layers[l];
            const raster::TiledImage& image = *L.content_image();
            ASSERT_EQ(image.depth(), raster::SampleDepth::u8);
            expect_same_tiles(image, float_road(image, shapes[l].rect, false), kinds);
            ASSERT_EQ(bool(L.mask), bool(shapes[l].mask));
            if (L.mask)
                expect_same_tiles(L.mask->image, float_road(L.mask->image, shapes[l].rect, true),
                                  kinds);
        }
        // The cases the rules tell apart were all met.
        EXPECT_GT(kinds.colour_only, 0);
        EXPECT_GT(kinds.parts, 0);
        EXPECT_FALSE(doc->layers[1].content_image()->tile({0, 0})) << "a clear tile is kept";
        EXPECT_FALSE(doc->layers[1].content_image()->tile({2, 0}));
    }
}

}  // namespace straight_tiles_test
