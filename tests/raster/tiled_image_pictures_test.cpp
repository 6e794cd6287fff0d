// A decoded picture becoming a layer's tiles: the stitched tiles hold exactly the picture's
// samples (with an opaque alpha where the picture has none), whatever the size, depth, mode
// and number of workers, and the same tiles as the reference road through float buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <tuple>

#include "common/pool.h"
#include "raster/picture_tiler.h"
#include "raster/tiled_image.h"

namespace tiled_image_pictures_test {

using namespace raster;

namespace {

struct Workers {
    explicit Workers(std::size_t n) { common::set_worker_count(n); }
    ~Workers() { common::set_worker_count(0); }
};

// A picture of random samples; where `clear` holds, every extra channel is 0 (transparent).
FlatPicture random_picture(std::uint32_t w, std::uint32_t h, ColourMode mode, std::uint8_t extra,
                           SampleDepth depth, std::uint32_t seed, const Rect& clear = {}) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = mode;
    p.extra_channels = extra;
    const unsigned spp = p.samples_per_pixel();
    p.samples = SampleBuffer(depth, std::size_t(w) * h * spp);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (unsigned c = 0; c < spp; ++c) {
                const std::size_t i = (std::size_t(y) * w + x) * spp + c;
                const bool cleared = c >= colour_channels(mode) && std::int32_t(x) >= clear.x0 &&
                                     std::int32_t(x) < clear.x1 && std::int32_t(y) >= clear.y0 &&
                                     std::int32_t(y) < clear.y1;
                switch (depth) {
                    case SampleDepth::u8:
                        p.samples.u8()[i] = cleared ? 0 : std::uint8_t(rng());
                        break;
                    case SampleDepth::u16:
                        p.samples.u16()[i] = cleared ? 0 : std::uint16_t(rng());
                        break;
                    case SampleDepth::f16:
                    case SampleDepth::f32:
                        p.samples.set_f32(i, cleared ? 0.0f : unit(rng));
                        break;
                }
            }
    return p;
}

// Every stored tile of `a` and `b` alike: the same keys, the same part of the square, the
// same samples. A tile that keeps a picture without alpha as its colour samples alone (the
// tiler's) matches the reference road's full tile, and holds only the colour's share of its
// bytes.
void expect_same_tiles(const TiledImage& a, const TiledImage& b) {
    ASSERT_EQ(a.tile_coords(), b.tile_coords());
    const auto colour_only = [](const TileRef& t) {
        return t->part() && t->part()->opaque_alpha();
    };
    for (const TileKey& k : a.tile_coords()) {
        SCOPED_TRACE(testing::Message() << "tile " << k.col << "," << k.row);
        const TileRef ta = a.tile(k), tb = b.tile(k);
        EXPECT_TRUE(*ta->load() == *tb->load());
        if (colour_only(ta) != colour_only(tb)) {
            const TileRef& lean = colour_only(ta) ? ta : tb;
            const TileRef& full = colour_only(ta) ? tb : ta;
            const Tile::Part& p = *lean->part();
            const Tile::Part whole{0, 0, p.side, p.side, p.side, p.spp};
            const Tile::Part& q = full->part() ? *full->part() : whole;
            EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height), std::tie(q.x, q.y, q.width, q.height));
            EXPECT_EQ(lean->size_bytes() * p.spp, full->size_bytes() * p.stored());
            continue;
        }
        ASSERT_EQ(ta->part().has_value(), tb->part().has_value());
        if (ta->part()) {
            EXPECT_EQ(ta->part()->width, tb->part()->width);
            EXPECT_EQ(ta->part()->height, tb->part()->height);
            EXPECT_EQ(ta->part()->x, tb->part()->x);
            EXPECT_EQ(ta->part()->y, tb->part()->y);
        }
        EXPECT_EQ(ta->size_bytes(), tb->size_bytes());
    }
}

// A picture of the tables below.
struct PictureShape {
    const char* name;
    std::uint32_t w, h;
    ColourMode mode;
    std::uint8_t extra;
    SampleDepth depth;
};

}  // namespace

TEST(TiledImagePictures, StitchedTilesHoldThePictureExactly) {
    const PictureShape cases[] = {
        {"one pixel", 1, 1, ColourMode::rgb, 1, SampleDepth::u8},
        {"rgba8 odd sides", 257, 513, ColourMode::rgb, 1, SampleDepth::u8},
        {"rgb8 gains an opaque alpha", 300, 255, ColourMode::rgb, 0, SampleDepth::u8},
        {"rgb16 odd sides", 511, 259, ColourMode::rgb, 0, SampleDepth::u16},
        {"rgba16", 256, 257, ColourMode::rgb, 1, SampleDepth::u16},
        {"gray8", 255, 255, ColourMode::gray, 0, SampleDepth::u8},
        {"gray with alpha 16", 259, 300, ColourMode::gray, 1, SampleDepth::u16},
        {"rgba float", 270, 260, ColourMode::rgb, 1, SampleDepth::f32},
        {"rgb half", 260, 270, ColourMode::rgb, 0, SampleDepth::f16},
        {"cmyk8", 129, 300, ColourMode::cmyk, 0, SampleDepth::u8},
        {"narrow and tall", 3, 1500, ColourMode::rgb, 1, SampleDepth::u8},
        {"wide and short", 2100, 2, ColourMode::gray, 0, SampleDepth::u16},
    };
    auto pool = TilePool::create(TilePool::unlimited);
    for (const PictureShape& k : cases) {
        SCOPED_TRACE(k.name);
        const FlatPicture source = random_picture(k.w, k.h, k.mode, k.extra, k.depth, k.w * k.h);
        FlatPicture moved = source;
        const TiledImage img =
            TiledImage::from_samples(pool, std::move(moved), PlaneLayout{1, k.mode, k.depth});
        EXPECT_EQ(moved.samples.size(), 0u);  // given back
        const FlatPicture back = img.export_samples({0, 0, std::int32_t(k.w), std::int32_t(k.h)});
        const unsigned cc = colour_channels(k.mode), sspp = source.samples_per_pixel();
        ASSERT_EQ(back.samples.size(), std::size_t(k.w) * k.h * (cc + 1));
        ASSERT_EQ(back.samples.depth(), k.depth);
        std::size_t wrong = 0;
        for (std::size_t p = 0; p < std::size_t(k.w) * k.h; ++p) {
            for (unsigned c = 0; c < cc; ++c)
                wrong +=
                    back.samples.get_f32(p * (cc + 1) + c) != source.samples.get_f32(p * sspp + c);
            const float alpha = k.extra ? source.samples.get_f32(p * sspp + cc) : 1.0f;
            wrong += back.samples.get_f32(p * (cc + 1) + cc) != alpha;
        }
        EXPECT_EQ(wrong, 0u);
        // Outside the picture nothing is stored.
        EXPECT_EQ(img.stored_extent().x1, std::int32_t((k.w + 255) / 256 * 256));
        EXPECT_EQ(img.stored_extent().y1, std::int32_t((k.h + 255) / 256 * 256));
    }
}

TEST(TiledImagePictures, SameTilesAsTheFloatRoadWithOneWorkerOrMany) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        ColourMode mode;
        std::uint8_t extra;
        SampleDepth depth;
        PlaneLayout layout;
        Rect clear;  // transparent here: the tiles wholly inside are not stored
    };
    // Short names keep each case on one row.
    constexpr ColourMode rgb = ColourMode::rgb, gray = ColourMode::gray;
    constexpr SampleDepth u8 = SampleDepth::u8, u16 = SampleDepth::u16, f16 = SampleDepth::f16,
                          f32 = SampleDepth::f32;
    const Case cases[] = {
        // name, width, height, mode, extra channels, depth, layout, clear
        {"rgba8 with a clear tile", 700, 530, rgb, 1, u8, {1, rgb, u8}, {250, 240, 530, 530}},
        {"rgb8", 513, 257, rgb, 0, u8, {1, rgb, u8}, {}},
        {"rgba16 clear edge tile", 300, 600, rgb, 1, u16, {1, rgb, u16}, {256, 0, 300, 600}},
        {"rgb16", 300, 300, rgb, 0, u16, {1, rgb, u16}, {}},
        {"gray alpha float", 260, 520, gray, 1, f32, {1, gray, f32}, {0, 256, 260, 512}},
        {"rgb half", 300, 280, rgb, 0, f16, {1, rgb, f16}, {}},
        {"gray into rgb", 270, 300, gray, 0, u8, {1, rgb, u8}, {}},
        {"rgba8 into gray", 257, 258, rgb, 1, u8, {1, gray, u8}, {}},
        {"u16 into u8", 280, 260, rgb, 1, u16, {1, rgb, u8}, {}},
        {"gray without alpha, zero tile dropped", 520, 300, gray, 0, u8, {0, gray, u8}, {}},
        {"narrow and tall rgb16", 5, 2000, rgb, 0, u16, {1, rgb, u16}, {}},
        {"narrow, tall rgba8, clear bands", 7, 1800, rgb, 1, u8, {1, rgb, u8}, {0, 512, 7, 1300}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FlatPicture source = random_picture(k.w, k.h, k.mode, k.extra, k.depth, k.w + k.h, k.clear);
        if (k.layout.extra_channels == 0) {
            // A tile of zeros reads as the default of an image without alpha.
            for (std::uint32_t y = 0; y < 256; ++y)
                for (std::uint32_t x = 256; x < 512; ++x) source.samples.set_f32(y * k.w + x, 0.0f);
        }
        auto pool = TilePool::create(TilePool::unlimited);
        const TiledImage reference = TiledImage::from_picture(pool, source, k.layout);
        const std::size_t expected_tiles = reference.tile_count();
        ASSERT_GT(pool->resident_bytes(), 0u);
        for (std::size_t workers : {std::size_t(1), std::size_t(3), std::size_t(0)}) {
            SCOPED_TRACE(testing::Message() << workers << " workers");
            const Workers w(workers);
            auto own = TilePool::create(TilePool::unlimited);
            FlatPicture moved = source;
            const TiledImage img = TiledImage::from_samples(own, std::move(moved), k.layout);
            expect_same_tiles(img, reference);
            EXPECT_EQ(img.tile_count(), expected_tiles);
            // The pool holds the reference's bytes, less the alpha of the tiles kept as their
            // colour alone.
            std::uint64_t expected_bytes = 0;
            for (const TileKey& key : img.tile_coords()) {
                const TileRef t = img.tile(key), r = reference.tile(key);
                expected_bytes += t->part() && t->part()->opaque_alpha()
                                      ? r->size_bytes() * t->part()->stored() / t->part()->spp
                                      : r->size_bytes();
            }
            EXPECT_EQ(own->resident_bytes(), expected_bytes);
        }
        const std::size_t all = std::size_t((k.w + 255) / 256) * ((k.h + 255) / 256);
        if (!k.clear.empty() || k.layout.extra_channels == 0) {
            EXPECT_LT(expected_tiles, all);
        }
    }
}

TEST(TiledImagePictures, SixteenBitSamplesKeepEveryValue) {
    // Every 16-bit value once, in a gray picture with alpha: the copy keeps each one, as the
    // float road does.
    FlatPicture p;
    p.width = 256;
    p.height = 512;
    p.mode = ColourMode::gray;
    p.extra_channels = 1;
    p.samples = SampleBuffer(SampleDepth::u16, 256 * 512 * 2);
    for (std::size_t i = 0; i < 65536; ++i) {
        p.samples.u16()[2 * i] = std::uint16_t(i);
        p.samples.u16()[2 * i + 1] = std::uint16_t(65535 - i);
        p.samples.u16()[131072 + 2 * i] = std::uint16_t(i);
        p.samples.u16()[131072 + 2 * i + 1] = std::uint16_t(i);
    }
    auto pool = TilePool::create(TilePool::unlimited);
    const PlaneLayout layout{1, ColourMode::gray, SampleDepth::u16};
    FlatPicture moved = p;
    const TiledImage img = TiledImage::from_samples(pool, std::move(moved), layout);
    EXPECT_EQ(img.export_samples({0, 0, 256, 512}).samples, p.samples);
    expect_same_tiles(img, TiledImage::from_picture(pool, p, layout));
}

TEST(TiledImagePictures, APictureWithoutAlphaCostsItsColourSamplesAlone) {
    // An opened photo is held at the size of its samples: the opaque alpha the layer reads is
    // not stored. Pictures with alpha, or converted on the way, hold every sample. The tiles
    // also survive the scratch file under a tight budget.
    const PictureShape cases[] = {
        {"rgb8", 700, 300, ColourMode::rgb, 0, SampleDepth::u8},
        {"rgb16", 300, 513, ColourMode::rgb, 0, SampleDepth::u16},
        {"rgb float", 260, 260, ColourMode::rgb, 0, SampleDepth::f32},
        {"gray8", 520, 257, ColourMode::gray, 0, SampleDepth::u8},
        {"rgba8 keeps its alpha", 300, 300, ColourMode::rgb, 1, SampleDepth::u8},
    };
    for (const std::uint64_t budget : {TilePool::unlimited, std::uint64_t(3 * 65536 * 4)}) {
        for (const PictureShape& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", budget " << budget);
            auto pool = TilePool::create(budget);
            const FlatPicture source = random_picture(k.w, k.h, k.mode, k.extra, k.depth, 3);
            FlatPicture moved = source;
            const TiledImage img =
                TiledImage::from_samples(pool, std::move(moved), PlaneLayout{1, k.mode, k.depth});
            std::uint64_t held = 0;
            for (const TileKey& key : img.tile_coords()) held += img.tile(key)->size_bytes();
            EXPECT_EQ(held, source.samples.byte_size());
            const FlatPicture back =
                img.export_samples({0, 0, std::int32_t(k.w), std::int32_t(k.h)});
            const unsigned cc = colour_channels(k.mode), sspp = source.samples_per_pixel();
            std::size_t wrong = 0;
            for (std::size_t p = 0; p < std::size_t(k.w) * k.h; ++p) {
                for (unsigned c = 0; c < cc; ++c)
                    wrong += back.samples.get_f32(p * (cc + 1) + c) !=
                             source.samples.get_f32(p * sspp + c);
                const float alpha = k.extra ? source.samples.get_f32(p * sspp + cc) : 1.0f;
                wrong += back.samples.get_f32(p * (cc + 1) + cc) != alpha;
            }
            EXPECT_EQ(wrong, 0u);
            // Outside the picture a part's square reads transparent.
            const TileRef edge = img.tile({std::int32_t(k.w / 256), std::int32_t(k.h / 256)});
            if (edge && (k.w % 256 || k.h % 256)) {
                const auto square = edge->load();
                EXPECT_EQ(square->get_f32(square->size() - 1), 0.0f);
            }
        }
    }
}

TEST(TiledImagePictures, ABufferShorterThanThePictureReadsAsZeros) {
    // A caller's mistake, not a decoder's: the rows that are missing read as the float road
    // reads them, and nothing past the buffer is touched.
    for (const auto& [extra, cut] :
         {std::pair<std::uint8_t, std::size_t>{1, 300 * 290 * 4 + 5}, {0, 300 * 100 * 3}, {1, 0}}) {
        SCOPED_TRACE(testing::Message() << int(extra) << " extra, " << cut << " samples");
        FlatPicture p = random_picture(300, 520, ColourMode::rgb, extra, SampleDepth::u8, 5);
        p.samples.truncate_and_shrink(cut);
        auto pool = TilePool::create(TilePool::unlimited);
        const PlaneLayout layout{1, ColourMode::rgb, SampleDepth::u8};
        const TiledImage reference = TiledImage::from_picture(pool, p, layout);
        FlatPicture moved = p;
        expect_same_tiles(TiledImage::from_samples(pool, std::move(moved), layout), reference);
    }
}

TEST(TiledImagePictures, TilesGoToTheScratchFileUnderATightBudget) {
    // Tiles made side by side still respect the pool's budget and read back intact.
    const FlatPicture source = random_picture(1100, 700, ColourMode::rgb, 1, SampleDepth::u8, 9);
    auto pool = TilePool::create(4 * 65536 * 4);
    FlatPicture moved = source;
    const TiledImage img =
        TiledImage::from_samples(pool, std::move(moved), {1, ColourMode::rgb, SampleDepth::u8});
    EXPECT_LE(pool->resident_bytes(), pool->budget());
    EXPECT_GT(pool->tiles_written(), 0u);
    EXPECT_EQ(img.export_samples({0, 0, 1100, 700}).samples, source.samples);
}

// Tiles made while a decoder fills the picture from the top are the tiles the one road makes of
// the finished picture, however the rows are told and whatever the picture; the rows told are
// given back meanwhile, so the reference is made from a copy first.
TEST(PictureTiler, TilesMadeDuringTheDecodeEqualTheOneRoad) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        ColourMode mode;
        std::uint8_t extra;
        SampleDepth depth;
        std::uint32_t step;  // rows told at a time
        std::uint32_t told;  // rows told in all (the rest is left to finish)
        bool during;         // some bands are made before finish
    };
    const Case cases[] = {
        {"rgb without alpha, band by band", 600, 700, ColourMode::rgb, 0, SampleDepth::u8, 256, 700,
         true},
        {"rgba, a row at a time", 513, 257, ColourMode::rgb, 1, SampleDepth::u8, 1, 257, true},
        {"grey, steps across bands", 300, 1000, ColourMode::gray, 0, SampleDepth::u8, 100, 1000,
         true},
        {"sixteen bits, one short band", 1000, 40, ColourMode::rgb, 0, SampleDepth::u16, 40, 40,
         true},
        {"wide enough to give memory back", 4000, 600, ColourMode::rgb, 0, SampleDepth::u8, 256,
         600, true},
        {"told only in part", 700, 900, ColourMode::rgb, 1, SampleDepth::u8, 256, 512, true},
        {"half floats take the float road at the end", 300, 300, ColourMode::rgb, 1,
         SampleDepth::f16, 256, 300, false},
        {"nothing told", 300, 300, ColourMode::rgb, 0, SampleDepth::u8, 256, 0, false},
    };
    for (std::size_t workers : {std::size_t(1), std::size_t(4)}) {
        const Workers w(workers);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
            auto pool = TilePool::create(TilePool::unlimited);
            FlatPicture pic =
                random_picture(c.w, c.h, c.mode, c.extra, c.depth, c.w + c.h, Rect{0, 0, 256, 300});
            const PlaneLayout layout{1, c.mode, c.depth};
            FlatPicture copy = pic;
            const TiledImage reference = TiledImage::from_samples(pool, std::move(copy), layout);
            PictureTiler tiler(pool);
            for (std::uint32_t r = c.step; r < c.told + c.step; r += c.step)
                tiler.rows_ready(pic, std::min(r, c.told));
            tiler.stop(true);
            FlatPicture decoded = std::move(pic);  // the decoder hands its picture on
            const TiledImage made = tiler.finish(std::move(decoded), layout);
            EXPECT_EQ(tiler.bands_made() > 0, c.during);
            expect_same_tiles(reference, made);
        }
    }
}

// What the tiler made is only used for the very buffer it saw: another picture, or a decode
// that stopped short, gets the one road's tiles of the picture handed to finish.
TEST(PictureTiler, AnotherPictureOrAFailedDecodeGetsTheOneRoadsTiles) {
    auto pool = TilePool::create(TilePool::unlimited);
    const PlaneLayout layout{1, ColourMode::rgb, SampleDepth::u8};
    const FlatPicture b = random_picture(520, 600, ColourMode::rgb, 1, SampleDepth::u8, 9);
    FlatPicture b_copy = b;
    const TiledImage reference = TiledImage::from_samples(pool, std::move(b_copy), layout);
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "another buffer" : "a stopped decode");
        FlatPicture a = random_picture(520, 600, ColourMode::rgb, 1, SampleDepth::u8, 3);
        PictureTiler tiler(pool);
        tiler.rows_ready(a, complete ? 600 : 300);
        tiler.stop(complete);
        FlatPicture other = b;
        expect_same_tiles(reference, tiler.finish(std::move(other), layout));
    }
    // A tiler dropped while it works, or handed an empty picture, leaves nothing behind.
    {
        FlatPicture a = random_picture(2000, 2000, ColourMode::rgb, 0, SampleDepth::u8, 5);
        PictureTiler tiler(pool);
        tiler.rows_ready(a, 1024);
    }
    FlatPicture empty;
    PictureTiler tiler(pool);
    tiler.rows_ready(empty, 0);
    EXPECT_EQ(tiler.finish(std::move(empty), layout).tile_count(), 0u);
}

namespace {

// Rows [first, first + n) of `pic` as a picture of their own.
FlatPicture band_of(const FlatPicture& pic, std::uint32_t first, std::uint32_t n) {
    FlatPicture band;
    band.width = pic.width;
    band.height = n;
    band.mode = pic.mode;
    band.extra_channels = pic.extra_channels;
    const std::size_t row = std::size_t(pic.width) * pic.samples_per_pixel();
    band.samples = SampleBuffer(pic.samples.depth(), row * n);
    const std::size_t bytes = bytes_per_sample(pic.samples.depth());
    std::memcpy(const_cast<std::uint8_t*>(band.samples.raw_bytes()),
                pic.samples.raw_bytes() + row * first * bytes, row * n * bytes);
    return band;
}

// What finish is handed after the bands: the picture's shape without samples.
FlatPicture shape_of(const FlatPicture& pic) {
    FlatPicture s;
    s.width = pic.width;
    s.height = pic.height;
    s.mode = pic.mode;
    s.extra_channels = pic.extra_channels;
    s.samples = SampleBuffer(pic.samples.depth(), 0);
    return s;
}

}  // namespace

// Bands of rows handed over one by one make the tiles the one road makes of the whole picture,
// whatever the picture's shape, depth and empty parts; the tiler gives band buffers back for
// the next rows.
TEST(PictureTiler, HandedBandsMakeTheOneRoadsTiles) {
    const PictureShape cases[] = {
        {"rgb, a short last band", 700, 1300, ColourMode::rgb, 0, SampleDepth::u8},
        {"rgba, whole bands only", 513, 512, ColourMode::rgb, 1, SampleDepth::u8},
        {"grey sixteen bits, one band", 300, 100, ColourMode::gray, 0, SampleDepth::u16},
        {"grey with alpha", 257, 600, ColourMode::gray, 1, SampleDepth::u8},
        {"floats with alpha", 300, 520, ColourMode::rgb, 1, SampleDepth::f32},
        {"one pixel wide", 1, 700, ColourMode::rgb, 1, SampleDepth::u16},
        {"half floats", 300, 300, ColourMode::rgb, 1, SampleDepth::f16},
    };
    for (std::size_t workers : {std::size_t(1), std::size_t(4)}) {
        const Workers w(workers);
        for (const PictureShape& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
            auto pool = TilePool::create(TilePool::unlimited);
            const FlatPicture pic =
                random_picture(c.w, c.h, c.mode, c.extra, c.depth, c.w + c.h, Rect{0, 0, 256, 300});
            const PlaneLayout layout{1, c.mode, c.depth};
            FlatPicture copy = pic;
            const TiledImage reference = TiledImage::from_samples(pool, std::move(copy), layout);
            PictureTiler tiler(pool);
            std::size_t given_back = 0;
            for (std::uint32_t y = 0; y < c.h; y += 256) {
                FlatPicture back = tiler.band_ready(band_of(pic, y, std::min(256u, c.h - y)), y);
                if (!back.samples.empty()) {
                    EXPECT_EQ(back.samples.depth(), c.depth);
                    ++given_back;
                }
            }
            if (c.h > 3 * 256) {
                EXPECT_GT(given_back, 0u);
            }
            tiler.stop(true);
            EXPECT_EQ(tiler.bands_made(), (c.h + 255) / 256);
            expect_same_tiles(reference, tiler.finish(shape_of(pic), layout));
        }
    }
}

// Bands out of order, of another shape, or mixed with told rows stop the tiling: finish then
// makes the tiles of the picture it is handed. A decode that stops short or a tiler dropped
// while it works leaves nothing behind.
TEST(PictureTiler, BandsThatDoNotFitStopTheTiling) {
    auto pool = TilePool::create(TilePool::unlimited);
    const PlaneLayout layout{1, ColourMode::rgb, SampleDepth::u8};
    const FlatPicture pic = random_picture(600, 800, ColourMode::rgb, 1, SampleDepth::u8, 7);
    FlatPicture copy = pic;
    const TiledImage reference = TiledImage::from_samples(pool, std::move(copy), layout);
    struct Case {
        const char* name;
        void (*hand)(PictureTiler&, const FlatPicture&);
    };
    const Case cases[] = {
        {"a band skipped",
         [](PictureTiler& t, const FlatPicture& p) {
             t.band_ready(band_of(p, 0, 256), 0);
             t.band_ready(band_of(p, 512, 256), 512);
         }},
        {"a first band not at the top",
         [](PictureTiler& t, const FlatPicture& p) { t.band_ready(band_of(p, 256, 256), 256); }},
        {"a band shorter than a row of tiles before others",
         [](PictureTiler& t, const FlatPicture& p) {
             t.band_ready(band_of(p, 0, 100), 0);
             t.band_ready(band_of(p, 100, 256), 100);
         }},
        {"a band of another width",
         [](PictureTiler& t, const FlatPicture& p) {
             t.band_ready(band_of(p, 0, 256), 0);
             FlatPicture other = band_of(p, 256, 256);
             other.width = 300;
             other.samples.truncate_and_shrink(300 * 256 * 4);
             t.band_ready(std::move(other), 256);
         }},
        {"told rows after a band",
         [](PictureTiler& t, const FlatPicture& p) {
             t.band_ready(band_of(p, 0, 256), 0);
             t.rows_ready(p, 512);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureTiler tiler(pool);
        c.hand(tiler, pic);
        tiler.stop(true);
        FlatPicture whole = pic;
        expect_same_tiles(reference, tiler.finish(std::move(whole), layout));
    }
    {
        PictureTiler tiler(pool);
        tiler.band_ready(band_of(pic, 0, 256), 0);
        tiler.band_ready(band_of(pic, 256, 256), 256);
        tiler.stop(false);
        EXPECT_TRUE(tiler.band_ready(band_of(pic, 512, 256), 512).samples.empty());
    }
    // Without the rows and without every band there is no picture to make: never a blank one.
    for (const bool stopped_short : {false, true}) {
        SCOPED_TRACE(stopped_short ? "a decode stopped short" : "a band missing");
        PictureTiler tiler(pool);
        tiler.band_ready(band_of(pic, 0, 256), 0);
        if (!stopped_short) tiler.band_ready(band_of(pic, 512, 256), 512);
        tiler.stop(!stopped_short);
        EXPECT_THROW(tiler.finish(shape_of(pic), layout), std::bad_alloc);
    }
    {
        const FlatPicture big = random_picture(2000, 2000, ColourMode::rgb, 0, SampleDepth::u8, 5);
        PictureTiler tiler(pool);
        for (std::uint32_t y = 0; y < 1024; y += 256) tiler.band_ready(band_of(big, y, 256), y);
    }
}

}  // namespace tiled_image_pictures_test
