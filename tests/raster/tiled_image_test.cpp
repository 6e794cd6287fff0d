#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "common/pool.h"
#include "raster/tiled_image.h"

namespace tiled_image_test {

using namespace raster;

namespace {

std::shared_ptr<TilePool> unlimited_pool() {
    return TilePool::create(TilePool::unlimited);
}

std::vector<float> whole_tile(const TiledImage& img, float v) {
    return std::vector<float>(img.tile_sample_count(), v);
}

// A dense reference of an image over a window, holding what the samples must read as.
struct Reference {
    Rect window;
    unsigned spp;
    std::vector<float> v;
    Reference(Rect w, unsigned s, float def)
        : window(w), spp(s), v(std::size_t(w.width()) * w.height() * s, def) {}
    float* at(std::int32_t x, std::int32_t y) {
        return v.data() +
               (std::size_t(y - window.y0) * window.width() + std::size_t(x - window.x0)) * spp;
    }
};

}  // namespace

TEST(TiledImage, TilesInRectListsRowsThenColumnsWithArithmeticShifts) {
    auto keys = TiledImage::tiles_in_rect({-1, -1, 1, 1});
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], (TileKey{-1, -1}));
    EXPECT_EQ(keys[1], (TileKey{0, -1}));
    EXPECT_EQ(keys[2], (TileKey{-1, 0}));
    EXPECT_EQ(keys[3], (TileKey{0, 0}));
    EXPECT_TRUE(TiledImage::tiles_in_rect({5, 0, 5, 10}).empty());
    EXPECT_TRUE(TiledImage::tiles_in_rect({0, 9, 10, 3}).empty());
    EXPECT_EQ(TiledImage::tiles_in_rect({0, 0, 256, 256}).size(), 1u);
    EXPECT_EQ(TiledImage::tiles_in_rect({0, 0, 257, 256}).size(), 2u);
    EXPECT_EQ((TileKey{-1, 0}).rect(), (Rect{-256, 0, 0, 256}));
}

TEST(TiledImage, PutTileStoresOnlyWhatDiffersFromTheStoredDefault) {
    auto pool = unlimited_pool();
    // A layer tile whose alpha is zero everywhere is empty, whatever its colour.
    TiledImage layer = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    std::vector<float> t(layer.tile_sample_count(), 0.7f);
    for (std::size_t i = 3; i < t.size(); i += 4) t[i] = 0.0f;
    layer.put_tile(0, 0, t);
    EXPECT_EQ(layer.tile_count(), 0u);
    t[7] = 1.0f / 255;  // one alpha sample above the tolerance
    layer.put_tile(0, 0, t);
    EXPECT_EQ(layer.tile_coords(), std::vector<TileKey>{(TileKey{0, 0})});
    EXPECT_EQ(pool->resident_bytes(), layer.tile_sample_count());
    // Writing the default into a stored key removes it and releases its bytes.
    layer.put_tile(0, 0, whole_tile(layer, 0.0f));
    EXPECT_EQ(layer.tile_count(), 0u);
    EXPECT_EQ(pool->resident_bytes(), 0u);

    // An 8-bit mask whose default is 0.3 is compared against 77/255, the default as stored.
    TiledImage mask = TiledImage::new_mask_filled(pool, 0.3f);
    mask.put_tile(2, -3, whole_tile(mask, 77.0f / 255));
    EXPECT_EQ(mask.tile_count(), 0u);
    mask.put_tile(2, -3, whole_tile(mask, 78.0f / 255));
    EXPECT_EQ(mask.tile_count(), 1u);
    // Within half a 16-bit step of the default still counts as the default.
    TiledImage f32 = TiledImage(pool, ColourMode::gray, SampleDepth::f32, 0, 0.5f);
    f32.put_tile(0, 0, whole_tile(f32, 0.5f + 7.0e-6f));
    EXPECT_EQ(f32.tile_count(), 0u);
    f32.put_tile(0, 0, whole_tile(f32, 0.5f + 8.0e-6f));
    EXPECT_EQ(f32.tile_count(), 1u);
}

// Floats no conversion may round its own way: NaN, both zeros, values beyond 0..1 and the
// halfway points of each integer depth with their neighbours.
std::vector<float> awkward_floats() {
    std::vector<float> v = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            0.0f,
                            -0.0f,
                            -1e-30f,
                            1e-45f,
                            -0.25f,
                            1.0f,
                            1.5f,
                            1e30f,
                            -1e30f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            65504.0f,
                            65520.0f,
                            6.1e-5f,
                            5.9e-8f};
    for (float steps : {255.0f, 65535.0f})
        for (int k : {0, 1, 2, 127, 128, 200, 253, 254}) {
            const float edge = (float(k) + 0.5f) / steps;
            v.push_back(edge);
            v.push_back(std::nextafter(edge, 0.0f));
            v.push_back(std::nextafter(edge, 2.0f));
        }
    return v;
}

// A tile made from floats holds, at every depth, the bits the one-sample-at-a-time conversion
// gives, whether its rows come one after another (make_tile) or from a wider buffer
// (write_buffer).
TEST(TiledImage, MadeTilesHoldTheBitsOfTheOneSampleConversion) {
    auto pool = unlimited_pool();
    const std::vector<float> odd = awkward_floats();
    for (SampleDepth depth :
         {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16, SampleDepth::f32}) {
        SCOPED_TRACE(depth_name(depth));
        TiledImage img(pool, ColourMode::rgb, depth, 1, 0.0f);
        std::vector<float> f(img.tile_sample_count());
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = odd[(i * 7 + i / 1024) % odd.size()];
        f[3] = 1.0f;  // one pixel surely shown, whatever the rest's alphas
        SampleBuffer want(depth, f.size());
        for (std::size_t i = 0; i < f.size(); ++i) want.set_f32(i, f[i]);
        TileRef made = img.make_tile(f);
        ASSERT_TRUE(made);
        EXPECT_TRUE(*made->load() == want);

        // The same tile as the right half of a buffer two tiles wide.
        FloatBuffer b = FloatBuffer::filled(2 * tile_size, tile_size, 4, 0.0f);
        for (int r = 0; r < tile_size; ++r)
            std::copy_n(f.begin() + std::ptrdiff_t(r) * tile_size * 4, tile_size * 4,
                        b.data.begin() + (std::ptrdiff_t(r) * 2 + 1) * tile_size * 4);
        img.write_buffer(0, 0, b);
        ASSERT_EQ(img.tile_coords(), std::vector<TileKey>{(TileKey{1, 0})});
        EXPECT_TRUE(*img.tile({1, 0})->load() == want);
    }
}

// Whether a layer tile is kept is decided by its alphas alone, at each place in a row: at the
// tolerance it is clear, above it or NaN it is kept.
TEST(TiledImage, ATileIsClearOnlyWhenEveryAlphaIsWithinTheTolerance) {
    auto pool = unlimited_pool();
    struct Case {
        float alpha;
        bool kept;
    };
    const Case cases[] = {{default_tolerance, false},
                          {-1.0f, false},
                          {-0.0f, false},
                          {std::nextafter(default_tolerance, 1.0f), true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {std::numeric_limits<float>::infinity(), true}};
    for (SampleDepth depth : {SampleDepth::u8, SampleDepth::f32})
        for (ColourMode mode : {ColourMode::rgb, ColourMode::gray})
            for (const Case& c : cases)
                for (std::size_t pixel : {std::size_t(0), std::size_t(254), std::size_t(255),
                                          std::size_t(tile_pixels - 1)}) {
                    TiledImage img = TiledImage::new_layer_image(pool, mode, depth);
                    const unsigned spp = img.samples_per_pixel();
                    std::vector<float> f(img.tile_sample_count(), 0.8f);
                    for (std::size_t i = spp - 1; i < f.size(); i += spp) f[i] = 0.0f;
                    f[pixel * spp + spp - 1] = c.alpha;
                    EXPECT_EQ(bool(img.make_tile(f)), c.kept)
                        << depth_name(depth) << " spp " << spp << " alpha " << c.alpha
                        << " at pixel " << pixel;
                    // Judged a band of rows at a time, the tile is kept when some band is.
                    const std::size_t row = std::size_t(tile_size) * spp;
                    bool any = false;
                    for (std::size_t y = 0; y < std::size_t(tile_size); y += 32)
                        any = any || !img.tile_rows_default(f.data() + y * row, row, 32);
                    EXPECT_EQ(any, c.kept) << "in bands, alpha " << c.alpha << " at " << pixel;
                }
}

// A tile without alpha is clear when every sample lies within the tolerance of the default.
TEST(TiledImage, ATileWithoutAlphaIsClearOnlyWhenEverySampleIsNearTheDefault) {
    auto pool = unlimited_pool();
    const float above = std::nextafter(default_tolerance, 1.0f);
    const std::pair<float, bool> cases[] = {{default_tolerance, false},
                                            {-default_tolerance, false},
                                            {-0.0f, false},
                                            {above, true},
                                            {-above, true},
                                            {std::numeric_limits<float>::quiet_NaN(), true}};
    for (ColourMode mode : {ColourMode::gray, ColourMode::rgb})
        for (const auto& [value, kept] : cases)
            for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(3),
                                   std::size_t(tile_size * 3 - 1), std::size_t(tile_pixels - 1)}) {
                TiledImage img(pool, mode, SampleDepth::f32, 0, 0.0f);
                std::vector<float> f(img.tile_sample_count(), 0.0f);
                f[at] = value;
                EXPECT_EQ(bool(img.make_tile(f)), kept)
                    << "spp " << img.samples_per_pixel() << " value " << value << " at " << at;
                EXPECT_EQ(!img.tile_rows_default(f.data(),
                                                 std::size_t(tile_size) * img.samples_per_pixel(),
                                                 std::size_t(tile_size)),
                          kept)
                    << "as rows, value " << value << " at " << at;
            }
}

// Random writes of buffers at random places, against a dense reference of quantised samples.
TEST(TiledImage, ReadsAndWritesMatchADenseReferenceAtEveryDepth) {
    auto pool = unlimited_pool();
    std::mt19937 rng(42);
    for (SampleDepth depth :
         {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16, SampleDepth::f32}) {
        TiledImage img = TiledImage::new_layer_image(pool, ColourMode::gray, depth);
        const Rect window{-600, -300, 700, 500};
        Reference ref(window, 2, 0.0f);
        for (int step = 0; step < 25; ++step) {
            const std::int32_t w = std::int32_t(rng() % 400) + 1, h = std::int32_t(rng() % 300) + 1;
            const std::int32_t x =
                window.x0 + std::int32_t(rng() % std::uint32_t(window.width() - w));
            const std::int32_t y =
                window.y0 + std::int32_t(rng() % std::uint32_t(window.height() - h));
            FloatBuffer b = FloatBuffer::filled(std::size_t(w), std::size_t(h), 2, 0.0f);
            const bool clear = step % 7 == 6;  // sometimes wipe a region transparent
            for (auto& s : b.data) s = clear ? 0.0f : float(rng() % 1000) / 999.0f;
            img.write_buffer(x, y, b);
            for (std::int32_t yy = 0; yy < h; ++yy)
                for (std::int32_t xx = 0; xx < w; ++xx)
                    for (int c = 0; c < 2; ++c)
                        ref.at(x + xx, y + yy)[c] =
                            quantise(depth, b.pixel(std::size_t(xx), std::size_t(yy))[c]);
        }
        FloatBuffer all = img.read_rect(window);
        ASSERT_EQ(all.data.size(), ref.v.size());
        for (std::size_t i = 0; i < ref.v.size(); i += 2) {
            // A pixel of alpha 0 in a tile that was dropped reads as transparent black.
            if (ref.v[i + 1] == 0.0f && all.data[i + 1] == 0.0f) continue;
            ASSERT_EQ(all.data[i], ref.v[i]) << depth_name(depth) << " at " << i;
            ASSERT_EQ(all.data[i + 1], ref.v[i + 1]) << depth_name(depth) << " at " << i;
        }
        // Everything outside the written window is absent and reads as the default.
        FloatBuffer far = img.read_rect({5000, 5000, 5003, 5002});
        EXPECT_EQ(far.data, std::vector<float>(12, 0.0f));
    }
}

TEST(TiledImage, PartialWriteKeepsTheRestAndEmptyWriteIsNothing) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    img.write_buffer(0, 0, FloatBuffer::filled(256, 256, 4, 1.0f));
    img.write_buffer(10, 20, FloatBuffer::filled(5, 5, 4, 0.0f));
    FloatBuffer r = img.read_rect({9, 20, 16, 21});
    EXPECT_EQ(r.pixel(0, 0)[3], 1.0f);
    EXPECT_EQ(r.pixel(1, 0)[3], 0.0f);
    EXPECT_EQ(r.pixel(5, 0)[3], 0.0f);
    EXPECT_EQ(r.pixel(6, 0)[3], 1.0f);
    img.write_buffer(0, 0, FloatBuffer::filled(0, 10, 4, 1.0f));
    EXPECT_TRUE(img.read_rect({5, 0, 5, 10}).data.empty());
    // Making the tile fully transparent removes it.
    img.write_buffer(-3, -3, FloatBuffer::filled(300, 300, 4, 0.0f));
    EXPECT_EQ(img.tile_count(), 0u);
}

TEST(TiledImage, ContentBounds) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    EXPECT_EQ(img.content_bounds(), (Rect{0, 0, 0, 0}));
    img.write_buffer(-300, 10, FloatBuffer::filled(2, 3, 4, 0.5f));
    img.write_buffer(700, 600, FloatBuffer::filled(1, 1, 4, 0.5f));
    EXPECT_EQ(img.content_bounds(), (Rect{-300, 10, 701, 601}));
    // Without alpha, any colour sample off the default counts.
    TiledImage cmyk(pool, ColourMode::cmyk, SampleDepth::f32, 0, 0.25f);
    FloatBuffer b = FloatBuffer::filled(256, 256, 4, 0.25f);
    b.pixel(40, 7)[3] = 0.26f;
    cmyk.write_buffer(256, 0, b);
    EXPECT_EQ(cmyk.content_bounds(), (Rect{296, 7, 297, 8}));
}

// Tiles are scanned in parallel: a grid of stored tiles, most transparent, with single pixels
// in a few, gives the same bounds whatever the number of workers.
TEST(TiledImage, ContentBoundsOverManyTilesDoNotDependOnTheWorkers) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u16);
    FloatBuffer clear = FloatBuffer::filled(256 * 12, 256 * 9, 4, 0.0f);
    clear.pixel(0, 0)[0] = 1.0f;  // colour under zero alpha is no content, but stores every tile
    clear.pixel(3071, 2303)[1] = 1.0f;
    for (auto [x, y] : {std::pair{517, 1800}, {2900, 260}, {1300, 2047}, {40, 1000}})
        clear.pixel(std::size_t(x), std::size_t(y))[3] = 0.5f;
    img.write_buffer(-512, 256, clear);
    const Rect want{-512 + 40, 256 + 260, -512 + 2901, 256 + 2048};
    for (std::size_t workers : {1u, 3u, 8u}) {
        common::set_worker_count(workers);
        EXPECT_EQ(img.content_bounds(), want) << workers;
    }
    common::set_worker_count(0);
}

TEST(TiledImage, OffsetCopyByWholeTilesSharesAndOtherwiseMatchesTheMovedPixels) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8);
    std::mt19937 rng(3);
    FloatBuffer b = FloatBuffer::filled(300, 260, 2, 0.0f);
    for (auto& s : b.data) s = float(rng() % 256) / 255.0f;
    img.write_buffer(-20, 5, b);
    const std::uint64_t bytes = pool->resident_bytes();

    TiledImage moved = img.offset_copy(256, -512);
    EXPECT_EQ(pool->resident_bytes(), bytes);
    for (const TileKey& k : img.tile_coords())
        EXPECT_EQ(moved.tile({k.col + 1, k.row - 2}), img.tile(k));

    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-37, 300}, std::pair{255, -1}}) {
        TiledImage m = img.offset_copy(dx, dy);
        const Rect src{-40, -10, 300, 280};
        FloatBuffer a = img.read_rect(src);
        FloatBuffer c = m.read_rect({src.x0 + dx, src.y0 + dy, src.x1 + dx, src.y1 + dy});
        EXPECT_EQ(a.data, c.data) << dx << "," << dy;
    }
    // A move by one pixel spreads a tile over two columns.
    TiledImage one = TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::u8);
    one.write_buffer(0, 0, FloatBuffer::filled(256, 256, 2, 1.0f));
    TiledImage spread = one.offset_copy(1, 0);
    EXPECT_EQ(spread.tile_coords(), (std::vector<TileKey>{{0, 0}, {1, 0}}));
    EXPECT_EQ(spread.content_bounds(), (Rect{1, 0, 257, 256}));
}

TEST(TiledImage, AlphaMaskAndMaskFromBuffer) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer b = FloatBuffer::filled(3, 1, 4, 0.9f);
    b.pixel(1, 0)[3] = 0.5f;
    img.write_buffer(-1, 0, b);
    TiledImage a = img.alpha_mask();
    EXPECT_EQ(a.depth(), SampleDepth::u8);
    EXPECT_EQ(a.extra_channels(), 0);
    FloatBuffer r = a.read_rect({-1, 0, 3, 1});
    EXPECT_EQ(r.data, (std::vector<float>{quantise(SampleDepth::u8, 0.9f), 128.0f / 255,
                                          quantise(SampleDepth::u8, 0.9f), 0.0f}));
    TiledImage gray(pool, ColourMode::gray, SampleDepth::u8, 0, 0.0f);
    gray.write_buffer(0, 0, FloatBuffer::filled(1, 1, 1, 0.5f));
    FloatBuffer g = gray.alpha_mask().read_rect({0, 0, 2, 1});
    EXPECT_EQ(g.data, (std::vector<float>{1.0f, 1.0f}));  // every pixel of a stored tile
    TiledImage m = TiledImage::mask_from_buffer(pool, 5, 5, FloatBuffer::filled(2, 2, 1, 1.0f));
    EXPECT_EQ(m.read_rect({4, 5, 7, 6}).data, (std::vector<float>{0.0f, 1.0f, 1.0f}));
    Mask hide = Mask::create(pool, false), reveal = Mask::create(pool, true);
    EXPECT_EQ(reveal.image.read_rect({-9, -9, -8, -8}).data, std::vector<float>{1.0f});
    EXPECT_EQ(hide.image.read_rect({0, 0, 1, 1}).data, std::vector<float>{0.0f});
    EXPECT_EQ(reveal.image.tile_count(), 0u);
    EXPECT_TRUE(reveal.enabled && reveal.linked && reveal.density == 1.0f);
}

TEST(TiledImage, CopyOnWriteLeavesTheOriginalAndSharesUnchangedTiles) {
    auto pool = unlimited_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    img.write_buffer(0, 0, FloatBuffer::filled(1024, 512, 4, 0.5f));
    const std::uint64_t bytes = pool->resident_bytes();
    auto before = img.tile_coords();
    std::map<std::pair<int, int>, TileRef> tiles;
    for (auto k : before) tiles[{k.col, k.row}] = img.tile(k);

    TiledImage copy = img;
    EXPECT_TRUE(copy.shares_tiles_with(img));
    EXPECT_EQ(pool->resident_bytes(), bytes);
    copy.write_buffer(300, 10, FloatBuffer::filled(4, 4, 4, 1.0f));
    EXPECT_FALSE(copy.shares_tiles_with(img));
    EXPECT_EQ(pool->resident_bytes(), bytes + 65536 * 4);
    for (auto k : before) {
        EXPECT_EQ(img.tile(k), (tiles[{k.col, k.row}]));  // the original's map is untouched
        if (k.col == 1 && k.row == 0)
            EXPECT_NE(copy.tile(k), img.tile(k));
        else
            EXPECT_EQ(copy.tile(k), img.tile(k));
    }
    EXPECT_EQ(img.read_rect({300, 10, 301, 11}).data[3], quantise(SampleDepth::u8, 0.5f));
    EXPECT_EQ(copy.read_rect({300, 10, 301, 11}).data[3], 1.0f);
}

TEST(TiledImage, PicturesBecomeBandsAndComeBack) {
    auto pool = unlimited_pool();
    FlatPicture pic;
    pic.width = 300;
    pic.height = 600;
    pic.mode = ColourMode::rgb;
    pic.extra_channels = 0;
    pic.samples = SampleBuffer(SampleDepth::u16, 300 * 600 * 3);
    std::mt19937 rng(1);
    for (auto& s : pic.samples.u16()) s = std::uint16_t(rng());
    const PlaneLayout layout{1, ColourMode::rgb, SampleDepth::u16};
    TiledImage a = TiledImage::from_picture(pool, pic, layout);
    FlatPicture copy = pic;
    TiledImage b = TiledImage::from_samples(pool, std::move(copy), layout);
    EXPECT_EQ(copy.samples.size(), 0u);
    // Bands go in from the bottom: the tiles of row 2 (rows 512 to 599) were made first.
    auto stamp = [&](int col, int row) { return b.tile({col, row})->last_use(); };
    EXPECT_LT(std::max(stamp(0, 2), stamp(1, 2)), std::min(stamp(0, 1), stamp(1, 1)));
    EXPECT_LT(std::max(stamp(0, 1), stamp(1, 1)), std::min(stamp(0, 0), stamp(1, 0)));
    FlatPicture back = a.export_samples({0, 0, 300, 600});
    EXPECT_EQ(back.width, 300u);
    EXPECT_EQ(back.extra_channels, 1);
    ASSERT_EQ(back.samples.size(), 300u * 600 * 4);
    EXPECT_EQ(b.export_samples({0, 0, 300, 600}).samples, back.samples);
    for (std::size_t p = 0; p < 300 * 600; p += 997) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.samples.u16()[p * 4 + c], pic.samples.u16()[p * 3 + c]);
        EXPECT_EQ(back.samples.u16()[p * 4 + 3], 65535);  // no extra channel: opaque
    }
    EXPECT_EQ(a.content_bounds(), (Rect{0, 0, 300, 600}));

    // Gray into rgb copies one channel; rgb with alpha into gray keeps the first and the alpha.
    FlatPicture g;
    g.width = 2;
    g.height = 1;
    g.mode = ColourMode::gray;
    g.extra_channels = 1;
    g.samples = SampleBuffer(SampleDepth::f32, 4);
    g.samples.f32() = {0.25f, 0.5f, 0.75f, 1.0f};
    FloatBuffer f = picture_rows_to_floats(g, 0, 1, {1, ColourMode::rgb, SampleDepth::f32});
    EXPECT_EQ(f.data, (std::vector<float>{0.25f, 0, 0, 0.5f, 0.75f, 0, 0, 1.0f}));
    FlatPicture c4;
    c4.width = 1;
    c4.height = 1;
    c4.mode = ColourMode::cmyk;
    c4.extra_channels = 0;
    c4.samples = SampleBuffer(SampleDepth::f32, 4);
    c4.samples.f32() = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(picture_rows_to_floats(c4, 0, 1, {1, ColourMode::cmyk, SampleDepth::f32}).data,
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 1.0f}));
}

TEST(TiledImage, EdgeTilesHoldOnlyTheirPartAndReadAsTheWholeTile) {
    struct Case {
        SampleDepth depth;
        ColourMode mode;
        std::uint8_t extra;
        float fill;
        Rect rect;
        bool evict;
    };
    const Case cases[] = {
        {SampleDepth::u8, ColourMode::rgb, 1, 0.0f, {37, 53, 1237, 953}, false},
        {SampleDepth::u8, ColourMode::rgb, 1, 0.0f, {-300, -20, 90, 500}, true},
        {SampleDepth::u16, ColourMode::gray, 1, 0.0f, {250, 3, 262, 260}, false},
        {SampleDepth::f32, ColourMode::gray, 0, 1.0f, {-5, 7, 600, 8}, true},
        {SampleDepth::f16, ColourMode::gray, 0, 0.5f, {100, 100, 101, 101}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << depth_name(k.depth) << " " << k.rect.x0 << ","
                                        << k.rect.y0 << " fill " << k.fill);
        // A budget below any tile: every tile made goes to the scratch file and comes back.
        auto pool = TilePool::create(k.evict ? 1 : TilePool::unlimited);
        TiledImage img(pool, k.mode, k.depth, k.extra, k.fill);
        const unsigned spp = img.samples_per_pixel();
        FloatBuffer b = FloatBuffer::filled(k.rect.width(), k.rect.height(), spp, 0.0f);
        std::mt19937 rng(k.rect.width());
        // Alpha (when there is one) never clear, so that no tile is dropped.
        for (std::size_t i = 0; i < b.data.size(); ++i)
            b.data[i] = k.extra && i % spp == spp - 1 ? 0.2f + float(rng() % 800) / 1000.0f
                                                      : float(rng() % 1000) / 999.0f;
        img.write_buffer(k.rect.x0, k.rect.y0, b);
        // Every tile costs the pixels it holds: whole tiles inside, parts on the edges.
        if (!k.evict)
            EXPECT_EQ(pool->resident_bytes(), std::uint64_t(k.rect.width()) * k.rect.height() *
                                                  spp * bytes_per_sample(k.depth));
        else
            EXPECT_GT(pool->tiles_written(), 0u);
        const Rect window{k.rect.x0 - 300, k.rect.y0 - 260, k.rect.x1 + 280, k.rect.y1 + 270};
        Reference ref(window, spp, quantise(k.depth, k.fill));
        for (std::int32_t y = k.rect.y0; y < k.rect.y1; ++y)
            for (std::int32_t x = k.rect.x0; x < k.rect.x1; ++x)
                for (unsigned c = 0; c < spp; ++c)
                    ref.at(x, y)[c] = quantise(k.depth, b.pixel(std::size_t(x - k.rect.x0),
                                                                std::size_t(y - k.rect.y0))[c]);
        EXPECT_EQ(img.read_rect(window).data, ref.v);
        for (const TileKey key : img.tile_coords())
            EXPECT_EQ(img.tile(key)->load()->size(), img.tile_sample_count());
        // A second write over an edge tile lays itself into what the first one stored.
        FloatBuffer patch = FloatBuffer::filled(20, 20, spp, 0.75f);
        const std::int32_t px = k.rect.x0 - 10, py = k.rect.y0 - 10;
        img.write_buffer(px, py, patch);
        for (std::int32_t y = py; y < py + 20; ++y)
            for (std::int32_t x = px; x < px + 20; ++x)
                for (unsigned c = 0; c < spp; ++c) ref.at(x, y)[c] = quantise(k.depth, 0.75f);
        EXPECT_EQ(img.read_rect(window).data, ref.v);
        EXPECT_EQ(pool->lost_tiles(), 0u);
    }
}

// Tiles made to keep colour alone where opaque read back as the same tiles made whole, at every
// depth; an alpha is opaque when it is stored as the depth's maximum, so a value just below one
// is opaque at 8 bits and kept at float depths. Tiles over an old tile and images with more than
// one extra channel keep every sample.
TEST(TiledImage, ColourWhenOpaqueReadsAsTheWholeTiles) {
    struct Case {
        const char* what;
        ColourMode mode;
        std::uint8_t extra;
        SampleDepth depth;
        float alpha;
        bool colour_only;  // what the tiles of the buffer's whole and edge squares keep
    };
    const Case cases[] = {
        {"rgba8 opaque", ColourMode::rgb, 1, SampleDepth::u8, 1.0f, true},
        {"rgba8 just below one", ColourMode::rgb, 1, SampleDepth::u8, 0.999f, true},
        {"rgba8 half", ColourMode::rgb, 1, SampleDepth::u8, 0.5f, false},
        {"rgba16 opaque", ColourMode::rgb, 1, SampleDepth::u16, 1.0f, true},
        {"rgba16 one level below", ColourMode::rgb, 1, SampleDepth::u16, 65534.0f / 65535, false},
        {"gray alpha half float opaque", ColourMode::gray, 1, SampleDepth::f16, 1.0f, true},
        {"rgba float just below one", ColourMode::rgb, 1, SampleDepth::f32, 0.999f, false},
        {"cmyk alpha opaque", ColourMode::cmyk, 1, SampleDepth::u8, 1.0f, true},
        {"rgb with two extra channels", ColourMode::rgb, 2, SampleDepth::u8, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pool = unlimited_pool();
        TiledImage colour(pool, c.mode, c.depth, c.extra, 0.0f);
        TiledImage whole(pool, c.mode, c.depth, c.extra, 0.0f);
        const unsigned spp = colour.samples_per_pixel();
        // From (-20, 10), 300 x 270: one whole tile and edge parts around it.
        FloatBuffer buf = FloatBuffer::filled(300, 270, spp, 0.0f);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> any(0.0f, 1.0f);
        for (std::size_t i = 0; i < buf.data.size(); ++i)
            buf.data[i] = i % spp == spp - c.extra ? c.alpha : any(rng);
        const std::int32_t x = -20, y = 10;
        for (auto& [key, tile] : colour.make_tiles(x, y, buf, true))
            colour.set_tile(key, std::move(tile));
        whole.write_buffer(x, y, buf);
        const Rect all{-300, -40, 560, 560};
        EXPECT_EQ(colour.read_rect(all).data, whole.read_rect(all).data);
        std::uint64_t held = 0;
        for (const auto& [key, tile] : colour.tiles()) held += tile->size_bytes();
        const std::uint64_t keep = c.colour_only ? spp - 1 : spp;
        EXPECT_EQ(held, 300ull * 270 * keep * bytes_per_sample(c.depth));
        // Over tiles already stored, the tiles keep every sample as before.
        for (auto& [key, tile] : colour.make_tiles(x + 5, y + 5, buf, true))
            colour.set_tile(key, std::move(tile));
        whole.write_buffer(x + 5, y + 5, buf);
        EXPECT_EQ(colour.read_rect(all).data, whole.read_rect(all).data);
    }
}

}  // namespace tiled_image_test
