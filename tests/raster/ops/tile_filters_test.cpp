// Tile filters: no seams (shift and thread invariance), the selection blend, and the kinds'
// own edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/pool.h"
#include "helpers.h"
#include "raster/kernels.h"
#include "raster/tile_filters.h"

namespace tile_filters_test {

using namespace rops_test;

namespace {

TiledImage content(const std::shared_ptr<TilePool>& p, int ox, int oy, unsigned channels = 4,
                   int w = 300, int h = 120) {
    TiledImage img = channels == 4
                         ? TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8)
                         : TiledImage::new_mask(p);
    FloatBuffer b = FloatBuffer::filled(w, h, channels, 0.0f);
    std::uint32_t s = 5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            float* v = b.pixel(std::size_t(x), std::size_t(y));
            const float noise = float(s >> 24) / 255.0f;
            v[0] = 0.5f + 0.4f * std::sin(float(x) * 0.1f) * noise;
            if (channels == 4) {
                v[1] = float((x / 17 + y / 11) % 2);
                v[2] = noise;
                v[3] = x < 20 ? 0.0f : float(100 + (x + y) % 156) / 255.0f;
            }
        }
    img.write_buffer(ox, oy, b);
    return img;
}

TileFilter make(TileFilterKind k, float a, float b = 0, float c = 0, bool a_int = false,
                bool b_int = false) {
    TileFilter f;
    f.kind = k;
    f.first = a_int ? std::uint32_t(a) : TileFilter::bits(a);
    f.second = b_int ? std::uint32_t(b) : TileFilter::bits(b);
    f.third = c;
    return f;
}

struct Named {
    const char* name;
    TileFilter f;
};

std::vector<Named> all_kinds() {
    TileFilter noise = make(TileFilterKind::noise, 40, 1234, 0, false, true);
    noise.gaussian = 1;
    return {{"gaussian 2", make(TileFilterKind::gaussian, 2)},
            {"gaussian 10", make(TileFilterKind::gaussian, 10)},
            {"box 3", make(TileFilterKind::box, 3, 0, 0, true)},
            {"motion", make(TileFilterKind::motion, 30, 12)},
            {"unsharp", make(TileFilterKind::unsharp, 150, 2, 3)},
            {"high pass", make(TileFilterKind::high_pass, 3)},
            {"median", make(TileFilterKind::median, 2, 0, 0, true)},
            {"emboss", make(TileFilterKind::emboss, 45, 3, 100, false, true)},
            {"mosaic", make(TileFilterKind::mosaic, 10, 0, 0, true)},
            {"noise", noise}};
}

TEST(TileFilters, NoSeamsWhenShiftedOffTheTileGrid) {
    auto p = pool();
    // Shifted by (130, 40): off the 256 grid, on the mosaic's 10-pixel grid. Noise is tied to
    // absolute positions by design and is checked for tiling independence below instead.
    for (const Named& k : all_kinds()) {
        if (k.f.kind == TileFilterKind::noise) continue;
        TiledImage a = content(p, 200, 150), b = content(p, 330, 190);
        apply_tile_filter(a, nullptr, k.f);
        apply_tile_filter(b, nullptr, k.f);
        const FloatBuffer fa = a.read_rect({150, 100, 560, 480});
        const FloatBuffer fb = b.read_rect({280, 140, 690, 520});
        EXPECT_EQ(fa, fb) << k.name;
    }
}

TEST(TileFilters, AWideBlurIsTheBlurOfTheWholePlaneBitForBit) {
    // Aprons of 181 and 150 pixels: the tiles are worked in bands streamed row by row, and
    // each must be the very pixels of the whole plane blurred in one buffer (with a margin of
    // transparency wider than the apron, which the tiles read too). The larger plane is cut
    // into bands of other shapes by other numbers of workers; a second place far to the right
    // leaves bands between that store nothing within their reach, and bands that do, empty ones.
    auto p = pool();
    struct Case {
        const char* name;
        TileFilter f;
        int ox, oy, w, h;
        std::size_t workers;  // 0: the machine's
        int second_x = 0;     // a second copy of the content at (second_x, oy) when not 0
    };
    const Case cases[] = {
        {"gaussian 60", make(TileFilterKind::gaussian, 60), 200, 150, 300, 120, 0},
        {"gaussian 60", make(TileFilterKind::gaussian, 60), 330, 190, 300, 120, 0},
        {"box 150", make(TileFilterKind::box, 150, 0, 0, true), 200, 150, 300, 120, 0},
        {"box 150", make(TileFilterKind::box, 150, 0, 0, true), 330, 190, 300, 120, 0},
        {"box 150", make(TileFilterKind::box, 150, 0, 0, true), 130, 40, 1100, 900, 1},
        {"box 150", make(TileFilterKind::box, 150, 0, 0, true), 130, 40, 1100, 900, 3},
        {"gaussian 60", make(TileFilterKind::gaussian, 60), 130, 40, 1100, 900, 16},
        {"box 150", make(TileFilterKind::box, 150, 0, 0, true), 130, 40, 300, 120, 0, 2000},
        {"gaussian 60", make(TileFilterKind::gaussian, 60), 130, 40, 300, 120, 1, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.name << " at " << k.ox << "," << k.oy << " " << k.w << "x" << k.h
                     << " workers " << k.workers << " second at " << k.second_x);
        TiledImage img = content(p, k.ox, k.oy, 4, k.w, k.h);
        if (k.second_x)
            img.write_buffer(k.second_x, k.oy, content(p, 0, 0).read_rect({0, 0, k.w, k.h}));
        const Rect all{-512, -512, 1280 + (k.w > 300 ? 1024 : 0) + (k.second_x ? 1280 : 0),
                       1024 + (k.h > 120 ? 1024 : 0)};
        FloatBuffer whole = img.read_rect(all);
        premultiply(whole, 3);
        FloatBuffer b = k.f.kind == TileFilterKind::gaussian
                            ? gaussian_blur_window(whole, 60, 0, 0, whole.width, whole.height)
                            : box_blur_window(whole, 150, 0, 0, whole.width, whole.height);
        for (std::size_t i = 0; i < b.data.size(); i += 4) {
            const float al = b.data[i + 3], inv = al > 0 ? 1.0f / al : 0.0f;
            for (std::size_t c = 0; c < 3; ++c) b.data[i + c] = al > 0 ? b.data[i + c] * inv : 0.0f;
        }
        TiledImage expected = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
        expected.write_buffer(all.x0, all.y0, b);
        common::set_worker_count(k.workers);
        apply_tile_filter(img, nullptr, k.f);
        common::set_worker_count(0);
        // Pixels whose alpha rounds to 0 keep no colour in the stored tiles; the rest match.
        const FloatBuffer got = img.read_rect(all), want = expected.read_rect(all);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.data.size(); i += 4) {
            differ += got.data[i + 3] != want.data[i + 3];
            if (want.data[i + 3] > 0)
                for (std::size_t c = 0; c < 3; ++c) differ += got.data[i + c] != want.data[i + c];
        }
        EXPECT_EQ(differ, 0u);
    }
}

// On a float plane nothing rounds the result away: a blurred plane holds the very samples of
// the plane premultiplied, blurred in one buffer and divided by its alpha again (colour 0 where
// the alpha is not above 0), whatever the alpha: none, a trace, opaque, above one, negative.
TEST(TileFilters, ABlurredFloatPlaneIsTheWholePlanesBitForBit) {
    auto p = pool();
    const float alphas[] = {0.0f, 1e-30f, 0.003f, 0.5f, 1.0f, 1.75f, -0.25f};
    const Rect all{-64, -64, 576, 320};
    for (const float sigma : {1.5f, 4.0f, 20.0f}) {
        SCOPED_TRACE(testing::Message() << "sigma " << sigma);
        TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::f32);
        FloatBuffer src = FloatBuffer::filled(300, 200, 4, 0.0f);
        std::uint32_t s = 11;
        for (std::size_t i = 0; i < src.data.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            src.data[i] = i % 4 == 3 ? alphas[(s >> 20) % 7] : float(s >> 8) / 16777216.0f;
        }
        img.write_buffer(100, 40, src);
        FloatBuffer whole = img.read_rect(all);
        premultiply(whole, 3);
        FloatBuffer want = gaussian_blur_window(whole, sigma, 0, 0, whole.width, whole.height);
        for (std::size_t i = 0; i < want.data.size(); i += 4) {
            const float al = want.data[i + 3], inv = al > 0 ? 1.0f / al : 0.0f;
            for (std::size_t c = 0; c < 3; ++c)
                want.data[i + c] = al > 0 ? want.data[i + c] * inv : 0.0f;
        }
        apply_tile_filter(img, nullptr, make(TileFilterKind::gaussian, sigma));
        const FloatBuffer got = img.read_rect(all);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.data.size(); ++i)
            differ += std::memcmp(&got.data[i], &want.data[i], sizeof(float)) != 0;
        EXPECT_EQ(differ, 0u);
    }
}

// A layer holding content in two places apart, the second ending on the tile grid so that its
// blur spills into tiles that store nothing: each kind (and a held rect cutting one place)
// leaves the very tiles and samples it leaves when each place is worked alone, and a Gaussian's
// are those of the whole plane blurred in one buffer, the empty tiles between the places within
// its reach included.
TEST(TileFilters, ALayerInTwoPlacesIsEachPlaceWorkedAlone) {
    auto p = pool();
    const Rect held{-2000, -2000, 1100, 3000}, all{-256, -256, 1536, 1280};
    const FloatBuffer island = content(p, 0, 0).read_rect({0, 0, 300, 120});
    for (const Named& k : all_kinds()) {
        if (k.f.kind == TileFilterKind::emboss) continue;
        for (const bool hold : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (hold ? " held" : ""));
            const Rect& edges = hold ? held : unheld_plane;
            TiledImage both = content(p, 70, 30), first = content(p, 70, 30);
            TiledImage second = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
            both.write_buffer(724, 776, island);
            second.write_buffer(724, 776, island);
            FloatBuffer whole = both.read_rect(all);
            apply_tile_filter(both, nullptr, k.f, edges);
            apply_tile_filter(first, nullptr, k.f, edges);
            apply_tile_filter(second, nullptr, k.f, edges);
            EXPECT_EQ(both.tile_count(), first.tile_count() + second.tile_count());
            EXPECT_TRUE(same_over(both, first, {-256, -256, 768, 512}));
            EXPECT_TRUE(same_over(both, second, {512, 512, 1536, 1280}));
            if (k.f.kind != TileFilterKind::gaussian || hold) continue;
            premultiply(whole, 3);
            FloatBuffer b =
                gaussian_blur_window(whole, k.f.first_f(), 0, 0, whole.width, whole.height);
            for (std::size_t i = 0; i < b.data.size(); i += 4) {
                const float al = b.data[i + 3], inv = al > 0 ? 1.0f / al : 0.0f;
                for (std::size_t c = 0; c < 3; ++c)
                    b.data[i + c] = al > 0 ? b.data[i + c] * inv : 0.0f;
            }
            TiledImage want = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
            want.write_buffer(all.x0, all.y0, b);
            const FloatBuffer got = both.read_rect(all), expected = want.read_rect(all);
            std::size_t differ = 0;
            for (std::size_t i = 0; i < got.data.size(); i += 4) {
                differ += got.data[i + 3] != expected.data[i + 3];
                if (expected.data[i + 3] > 0)
                    for (std::size_t c = 0; c < 3; ++c)
                        differ += got.data[i + c] != expected.data[i + c];
            }
            EXPECT_EQ(differ, 0u);
        }
    }
}

TEST(TileFilters, SameWithOneThreadOrManyAndAcrossRuns) {
    auto p = pool();
    for (const Named& k : all_kinds()) {
        TiledImage one = content(p, 200, 150), many = content(p, 200, 150);
        common::set_worker_count(1);
        apply_tile_filter(one, nullptr, k.f);
        common::set_worker_count(0);
        apply_tile_filter(many, nullptr, k.f);
        const Rect r{0, 0, 768, 512};
        EXPECT_EQ(one.read_rect(r), many.read_rect(r)) << k.name;
        if (k.f.kind == TileFilterKind::noise) {
            TiledImage again = content(p, 200, 150);
            apply_tile_filter(again, nullptr, k.f);
            EXPECT_EQ(many.read_rect(r), again.read_rect(r));
            EXPECT_NE(many.read_rect(r), content(p, 200, 150).read_rect(r));
        }
    }
}

TEST(TileFilters, NoOpFiltersStillClearColourOfTransparentPixels) {
    auto p = pool();
    const Named cases[] = {{"gaussian 0.2", make(TileFilterKind::gaussian, 0.2f)},
                           {"noise 0", make(TileFilterKind::noise, 0, 7, 0, false, true)},
                           {"mosaic 1", make(TileFilterKind::mosaic, 1, 0, 0, true)},
                           {"median 0", make(TileFilterKind::median, 0, 0, 0, true)},
                           {"motion 0", make(TileFilterKind::motion, 10, 0)}};
    for (const Named& c : cases) {
        TiledImage img = content(p, 0, 0);
        const FloatBuffer before = img.read_rect({20, 0, 300, 120});
        apply_tile_filter(img, nullptr, c.f);
        EXPECT_FLOAT_EQ(at(img, 5, 5, 0), 0.0f) << c.name;  // alpha 0 there
        EXPECT_EQ(img.read_rect({20, 0, 300, 120}), before) << c.name;
    }
}

TEST(TileFilters, WhichKindsGrowIntoEmptyTiles) {
    auto p = pool();
    // Content ending on the tile border at x = 512 spreads into the absent tile beyond it.
    TiledImage g = content(p, 212, 0);
    ASSERT_FALSE(g.tile({2, 0}));
    apply_tile_filter(g, nullptr, make(TileFilterKind::gaussian, 3));
    EXPECT_TRUE(g.tile({2, 0}) != nullptr);
    EXPECT_GT(at(g, 513, 100, 3), 0.0f);
    for (TileFilter f : {make(TileFilterKind::unsharp, 100, 3, 0),
                         make(TileFilterKind::noise, 50, 1, 0, false, true)}) {
        TiledImage u = content(p, 0, 0);
        const std::size_t n = u.tile_count();
        apply_tile_filter(u, nullptr, f);
        EXPECT_EQ(u.tile_count(), n);
    }
}

TEST(TileFilters, SelectionBlendsWithTheUnfilteredPixels) {
    auto p = pool();
    TiledImage img = TiledImage(p, ColourMode::gray, SampleDepth::f32, 1, 0.0f);
    FloatBuffer b = FloatBuffer::filled(40, 40, 2, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            b.pixel(std::size_t(x), std::size_t(y))[0] = float((x / 4) % 2);
    img.write_buffer(0, 0, b);
    TiledImage full = img;
    apply_tile_filter(full, nullptr, make(TileFilterKind::box, 2, 0, 0, true));
    std::vector<float> sel(40 * 40, 0.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x) sel[std::size_t(y * 40 + x)] = x < 30 ? 0.5f : 1.0f;
    TiledImage m = mask_of(p, 0, 0, 40, 40, sel);
    TiledImage part = img;
    apply_tile_filter(part, &m, make(TileFilterKind::box, 2, 0, 0, true));
    EXPECT_EQ(part.read_rect({0, 0, 20, 40}), img.read_rect({0, 0, 20, 40}));
    for (int x = 20; x < 40; ++x) {
        const float o = at(img, x, 7), f = at(full, x, 7), s = x < 30 ? (128.0f / 255) : 1.0f;
        EXPECT_NEAR(at(part, x, 7), o + (f - o) * s, 1e-5f) << x;
    }
}

TEST(TileFilters, MasksAndMotionAtZero) {
    auto p = pool();
    for (TileFilter f :
         {make(TileFilterKind::unsharp, 100, 2, 0), make(TileFilterKind::high_pass, 2),
          make(TileFilterKind::noise, 100, 3, 0, false, true),
          make(TileFilterKind::emboss, 30, 2, 100, false, true)}) {
        TiledImage m = content(p, 0, 0, 1);
        const FloatBuffer before = m.read_rect({0, 0, 300, 120});
        apply_tile_filter(m, nullptr, f);
        EXPECT_EQ(m.read_rect({0, 0, 300, 120}), before) << int(f.kind);
    }
    TiledImage m = content(p, 0, 0, 1);
    const FloatBuffer before = m.read_rect({0, 0, 300, 120});
    apply_tile_filter(m, nullptr, make(TileFilterKind::gaussian, 2));
    EXPECT_NE(m.read_rect({0, 0, 300, 120}), before);
}

TEST(TileFilters, MosaicCellsAcrossATileBorderAgree) {
    auto p = pool();
    TiledImage img = content(p, 200, 150);
    apply_tile_filter(img, nullptr, make(TileFilterKind::mosaic, 12, 0, 0, true));
    // The cell from x = 252 to 264 straddles the tile border at 256.
    EXPECT_EQ(img.read_rect({252, 204, 253, 205}), img.read_rect({263, 215, 264, 216}));
    EXPECT_EQ(img.read_rect({255, 204, 256, 205}), img.read_rect({256, 204, 257, 205}));
}

TEST(TileFilters, NaNParametersCountAsZero) {
    TileFilter f = make(TileFilterKind::gaussian, std::nanf(""));
    EXPECT_EQ(tile_filter_apron(f), 1);
    f = make(TileFilterKind::motion, 0, std::nanf(""));
    EXPECT_EQ(tile_filter_apron(f), 2);
    EXPECT_EQ(tile_filter_apron(make(TileFilterKind::mosaic, 0, 0, 0, true)), 1);
    EXPECT_EQ(tile_filter_apron(make(TileFilterKind::box, 5000, 0, 0, true)), 1000);
}

}  // namespace

namespace {

TEST(TileFilters, MedianMatchesASortedWindow) {
    auto p = pool();
    TiledImage m = content(p, 250, 3, 1);
    const TiledImage before = m;
    apply_tile_filter(m, nullptr, make(TileFilterKind::median, 2, 0, 0, true));
    const Rect r{240, 0, 560, 130};
    const FloatBuffer src = before.read_rect({r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2});
    const FloatBuffer got = m.read_rect(r);
    std::vector<int> bins;
    for (int y = 0; y < int(r.height()); ++y)
        for (int x = 0; x < int(r.width()); ++x) {
            bins.clear();
            for (int dy = 0; dy < 5; ++dy)
                for (int dx = 0; dx < 5; ++dx)
                    bins.push_back(std::min(
                        int(src.data[std::size_t((y + dy) * int(src.width) + x + dx)] * 1023.999f),
                        1023));
            std::sort(bins.begin(), bins.end());
            const float want = quantise(SampleDepth::u8, (float(bins[12]) + 0.5f) / 1024.0f);
            ASSERT_FLOAT_EQ(got.data[std::size_t(y) * r.width() + std::size_t(x)], want)
                << x << "," << y;
        }
}

}  // namespace

namespace {

// Filtering again must not spread stored tiles over empty space: results that read back as
// the default are not kept, so a later run's region is the same as the first run's.
TEST(TileFilters, RepeatedRunsStoreTheSameTilesAsOne) {
    auto p = pool();
    struct Case {
        const char* name;
        SampleDepth depth;
        unsigned channels;
        float default_value;
        TileFilter f;
    };
    const Case cases[] = {
        {"median u8", SampleDepth::u8, 4, 0.0f, make(TileFilterKind::median, 2, 0, 0, true)},
        {"median u16", SampleDepth::u16, 4, 0.0f, make(TileFilterKind::median, 2, 0, 0, true)},
        {"median f32", SampleDepth::f32, 4, 0.0f, make(TileFilterKind::median, 3, 0, 0, true)},
        {"median revealing mask", SampleDepth::f32, 1, 1.0f,
         make(TileFilterKind::median, 2, 0, 0, true)},
        {"gaussian u8", SampleDepth::u8, 4, 0.0f, make(TileFilterKind::gaussian, 3)},
        {"box u16", SampleDepth::u16, 4, 0.0f, make(TileFilterKind::box, 4, 0, 0, true)},
    };
    for (const Case& c : cases) {
        TiledImage img = c.channels == 4
                             ? TiledImage::new_layer_image(p, ColourMode::rgb, c.depth)
                             : TiledImage(p, ColourMode::gray, c.depth, 0, c.default_value);
        FloatBuffer b = FloatBuffer::filled(600, 400, c.channels, 0.0f);
        std::uint32_t s = 9;
        for (float& v : b.data) {
            s = s * 1664525u + 1013904223u;
            v = float(s >> 24) / 255.0f;
        }
        if (c.channels == 4)
            for (std::size_t i = 3; i < b.data.size(); i += 4) b.data[i] = 1.0f;
        img.write_buffer(40, 30, b);
        const std::vector<TileKey> before = img.tile_coords();
        apply_tile_filter(img, nullptr, c.f);
        const std::vector<TileKey> once = img.tile_coords();
        const Rect bounds = img.content_bounds();
        for (int run = 0; run < 3; ++run) apply_tile_filter(img, nullptr, c.f);
        EXPECT_EQ(img.tile_coords(), once) << c.name;
        EXPECT_EQ(once, before) << c.name;  // the content stays within its tiles
        if (c.f.kind == TileFilterKind::median) {
            EXPECT_EQ(img.content_bounds(), bounds) << c.name;
        }
    }
}

// A median over a flat neighbourhood gives its value back at the ends of the range: opaque
// stays opaque and transparent stays transparent, also in float.
TEST(TileFilters, MedianKeepsFlatEndsExactly) {
    auto p = pool();
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer b = FloatBuffer::filled(100, 80, 4, 1.0f);
    for (std::size_t i = 0; i < b.data.size(); i += 4) b.data[i] = 0.0f;  // red 0, green 1
    img.write_buffer(10, 10, b);
    apply_tile_filter(img, nullptr, make(TileFilterKind::median, 2, 0, 0, true));
    const FloatBuffer inside = img.read_rect({20, 20, 90, 70});
    for (std::size_t i = 0; i < inside.data.size(); i += 4) {
        ASSERT_EQ(inside.data[i], 0.0f);
        ASSERT_EQ(inside.data[i + 1], 1.0f);
        ASSERT_EQ(inside.data[i + 3], 1.0f);
    }
    const FloatBuffer outside = img.read_rect({0, 0, 5, 5});
    for (float v : outside.data) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace tile_filters_test
