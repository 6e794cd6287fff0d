// Distance transforms against brute force, expand, contract, feather, stroke and clear.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers.h"
#include "raster/morphology.h"

namespace morphology_test {

using namespace rops_test;

namespace {

// Reference for the distance tests: the distance between pixel centres from a pixel to the nearest
// nonzero entry of set, so a set pixel gets 0. With no set pixel the result stays at 1e10, which
// callers treat as infinitely far. The cost grows with the square of the pixel count, so keep the
// images small.
std::vector<float> brute_distance(const std::vector<std::uint8_t>& set, int w, int h) {
    std::vector<float> d(set.size(), 1e10f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (set[std::size_t(v * w + u)])
                        d[std::size_t(y * w + x)] =
                            std::min(d[std::size_t(y * w + x)],
                                     float(std::hypot(double(x - u), double(y - v))));
    return d;
}

// The same seed gives the same mask, so failures repeat. Density is a rough percentage: the top
// byte runs from 0 to 255, so its remainder by 100 favours low values, and a density of 8 selects
// 24 of 256 byte values, about 9 percent. The top byte is used because the low bits of such a
// generator repeat after short periods.
std::vector<float> random_mask(std::uint32_t seed, int w, int h, int density) {
    std::vector<float> m(std::size_t(w * h));
    for (float& v : m) {
        seed = seed * 1664525u + 1013904223u;
        v = int(seed >> 24) % 100 < density ? 1.0f : 0.0f;
    }
    return m;
}

TEST(DistanceTransform, MatchesBruteForceOnRandomMasks) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Width and height differ, from 12 x 9 at seed 1 to 24 x 17 at seed 5, so swapped axes
        // would show.
        const int w = 9 + int(seed) * 3, h = 7 + int(seed) * 2;
        const std::vector<float> m = random_mask(seed, w, h, 8);
        std::vector<std::uint8_t> set(m.size());
        for (std::size_t i = 0; i < m.size(); ++i) set[i] = m[i] > 0;
        const std::vector<float> got =
            euclidean_distance_transform(set, std::size_t(w), std::size_t(h));
        const std::vector<float> want = brute_distance(set, w, h);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // A mask without a set pixel has no finite distance, so the test asks just for a huge
            // value and not for the 1e10 of the reference.
            if (want[i] >= 1e9f)
                ASSERT_GT(got[i], 1e9f);
            else
                ASSERT_NEAR(got[i], want[i], 1e-3f) << "seed " << seed << " at " << i;
        }
    }
}

TEST(Expand, MatchesBruteForceRamp) {
    auto p = pool();
    const int w = 30, h = 24;
    for (std::uint32_t seed : {11u, 12u, 13u}) {
        const std::vector<float> m = random_mask(seed, w, h, 3);
        TiledImage sel = mask_of(p, 100, 100, std::size_t(w), std::size_t(h), m);
        const Rect canvas{0, 0, 1000, 1000};
        for (std::uint32_t r : {1u, 3u}) {
            TiledImage out = expand_selection(sel, r, canvas).value();
            // Brute force over a region big enough for the growth.
            const int W = w + 10, H = h + 10;
            std::vector<std::uint8_t> set(std::size_t(W * H), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    set[std::size_t((y + 5) * W + x + 5)] = m[std::size_t(y * w + x)] > 0;
            // An empty mask has nothing to grow, so it is skipped.
            if (std::find(set.begin(), set.end(), 1) == set.end()) continue;
            const std::vector<float> d = brute_distance(set, W, H);
            FloatBuffer got = out.read_rect({95, 95, 95 + W, 95 + H});
            for (std::size_t i = 0; i < d.size(); ++i) {
                // Full coverage up to distance r, then a fall to 0 over one more pixel. For r = 1,
                // distance 1 gives 1, the diagonal 1.414 gives 0.586 and distance 2 gives 0.
                const float want =
                    std::max(float(set[i]), std::clamp(float(r) + 1 - d[i], 0.0f, 1.0f));
                ASSERT_NEAR(got.data[i], want, 1.0f / 255) << i;
            }
        }
    }
}

TEST(Expand, SinglePixelAndLimits) {
    auto p = pool();
    TiledImage one = mask_of(p, 10, 10, 1, 1, {1.0f});
    const Rect canvas{0, 0, 100, 100};
    TiledImage e = expand_selection(one, 1, canvas).value();
    EXPECT_FLOAT_EQ(at(e, 11, 10), 1.0f);
    EXPECT_NEAR(at(e, 11, 11), 2 - std::sqrt(2.0f), 1.0f / 255);
    EXPECT_FLOAT_EQ(at(e, 12, 10), 0.0f);
    // Radius 0 must hand back the same tiles and not a rebuilt copy.
    EXPECT_TRUE(expand_selection(one, 0, canvas).value().shares_tiles_with(one));
    // Cut to the canvas.
    TiledImage edge = mask_of(p, 0, 0, 1, 1, {1.0f});
    // Column -1 is 1 pixel from the selected one, so a radius of 3 would fill it if the canvas did
    // not cut it off.
    EXPECT_FLOAT_EQ(at(expand_selection(edge, 3, {0, 0, 100, 100}).value(), -1, 0), 0.0f);
}

TEST(Contract, SquareAndWholeCanvas) {
    auto p = pool();
    TiledImage sq = mask_of(p, 20, 20, 10, 10, std::vector<float>(100, 1.0f));
    TiledImage c = contract_selection(sq, 3, {0, 0, 100, 100}).value();
    FloatBuffer b = c.read_rect({20, 20, 30, 30});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The ramp is distance to the nearest unselected pixel minus the radius. Column 3 is 4
            // away from column -1, so 4 - 3 = 1 and it stays; column 2 is 3 away and drops to 0.
            // That leaves a 4 x 4 core.
            const bool inner = x >= 3 && x < 7 && y >= 3 && y < 7;
            ASSERT_FLOAT_EQ(b.data[std::size_t(y * 10 + x)], inner ? 1.0f : 0.0f) << x << "," << y;
        }
    // The canvas edge does not count as unselected.
    TiledImage all = mask_of(p, 0, 0, 50, 50, std::vector<float>(2500, 1.0f));
    // If the outside counted as unselected, columns 0 to 6 would be lost here.
    EXPECT_TRUE(same_over(contract_selection(all, 7, {0, 0, 50, 50}).value(), all, {0, 0, 50, 50}));
}

TEST(Contract, MatchesBruteForce) {
    auto p = pool();
    const int w = 26, h = 20;
    std::vector<float> m = random_mask(99, w, h, 85);
    TiledImage sel = mask_of(p, 0, 0, std::size_t(w), std::size_t(h), m);
    TiledImage out = contract_selection(sel, 2, {0, 0, w, h}).value();
    std::vector<std::uint8_t> unset(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) unset[i] = m[i] < 0.5f;
    // The reference looks for unselected pixels inside the canvas alone, in keeping with the rule
    // that its edge does not erode the selection.
    const std::vector<float> d = brute_distance(unset, w, h);
    FloatBuffer got = out.read_rect({0, 0, w, h});
    // At radius 2, distances up to 2 give 0, the knight's move of 2.236 gives 0.236 and 3 gives 1.
    // The minimum keeps the result from rising above the original mask.
    for (std::size_t i = 0; i < m.size(); ++i)
        ASSERT_NEAR(got.data[i], std::min(m[i], std::clamp(d[i] - 2, 0.0f, 1.0f)), 1.0f / 255);
}

TEST(Feather, BlursAndSmallRadiusOnlyCuts) {
    auto p = pool();
    TiledImage sq = mask_of(p, 40, 40, 20, 20, std::vector<float>(400, 1.0f));
    TiledImage f = feather_selection(sq, 6, {0, 0, 100, 100}).value();
    // Sigma 3: the first selected pixel's centre lies half a pixel inside the straight edge.
    const float phi = 0.5f * (1 + std::erf(0.5f / (3 * std::sqrt(2.0f))));
    // phi is about 0.566, and the pixel just outside mirrors it at 0.434. Row 50 is about 10
    // pixels from the top and bottom edges, over three sigmas, so the square acts as a single
    // straight edge there.
    EXPECT_NEAR(at(f, 40, 50), phi, 1.5f / 255);
    EXPECT_NEAR(at(f, 39, 50), 1 - phi, 1.5f / 255);
    EXPECT_GT(at(f, 38, 50), 0.0f);
    EXPECT_NEAR(at(f, 50, 50), 1.0f, 0.02f);
    TiledImage out = mask_of(p, -5, 0, 10, 1, std::vector<float>(10, 1.0f));
    TiledImage cut = feather_selection(out, 0.5f, {0, 0, 100, 100}).value();
    // The mask covers columns -5 to 4. Column -1 must go because it is off the canvas, while
    // column 0 must stay at exactly 1, which it would not if this radius blurred.
    EXPECT_FLOAT_EQ(at(cut, -1, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(cut, 0, 0), 1.0f);
}

TEST(StrokeSelection, BandsAlongAStraightEdge) {
    auto p = pool();
    // Selected: columns 0..49 of rows 0..99.
    TiledImage sel = mask_of(p, 0, 0, 50, 100, std::vector<float>(5000, 1.0f));
    struct Case {
        float width;
        StrokePosition pos;
        int first, last;  // painted columns
    } cases[] = {{3, StrokePosition::outside, 50, 52},
                 {3, StrokePosition::inside, 47, 49},
                 {2, StrokePosition::centre, 49, 50}};
    // The edge runs between columns 49 and 50, so a width of 3 covers three whole columns on one
    // side and a centred width of 2 takes one from each side. Row 50 is far from the top and
    // bottom edges, whose bands would otherwise enter the row.
    for (const Case& c : cases) {
        TiledImage target = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
        const float red[] = {1, 0, 0};
        ASSERT_TRUE(stroke_selection(target, sel, c.width, c.pos, red).ok());
        FloatBuffer row = target.read_rect({40, 50, 60, 51});
        for (int x = 40; x < 60; ++x) {
            const bool in = x >= c.first && x <= c.last;
            // Sample 3 is the alpha of the RGB layer, so it tells painted from untouched pixels.
            ASSERT_FLOAT_EQ(row.pixel(std::size_t(x - 40), 0)[3], in ? 1.0f : 0.0f)
                << "width " << c.width << " column " << x;
        }
    }
    TiledImage target = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    const float red[] = {1, 0, 0};
    ASSERT_TRUE(stroke_selection(target, sel, 0, StrokePosition::outside, red).ok());
    ASSERT_TRUE(
        stroke_selection(target, TiledImage::new_mask(p), 4, StrokePosition::outside, red).ok());
    // A zero width and an empty selection both succeed but must not create tiles.
    EXPECT_EQ(target.tile_count(), 0u);
}

TEST(Morphology, RegionsBeyondTheBudgetAreRefused) {
    auto p = TilePool::create(1 << 20);
    // Two far corners make a content box of 80000 x 80000 pixels.
    TiledImage sel = mask_of(p, 0, 0, 1, 1, {1.0f});
    TiledImage far = mask_of(p, 80000, 80000, 1, 1, {1.0f});
    TiledImage both = sel;
    // Joining the two tile maps gives a tiny amount of stored data with an enormous extent. One
    // float per pixel of that box would take about 25 GB against a budget of 1 MiB, so the call
    // has to refuse before it allocates.
    both.tiles_mut().insert(far.tiles().begin(), far.tiles().end());
    const Rect canvas{0, 0, 100000, 100000};
    EXPECT_EQ(expand_selection(both, 2, canvas).error(), RasterOpError::too_large);
    EXPECT_EQ(contract_selection(both, 2, canvas).error(), RasterOpError::too_large);
    TiledImage t = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    const float c[] = {1, 1, 1};
    EXPECT_FALSE(stroke_selection(t, both, 2, StrokePosition::centre, c).ok());
}

TEST(ClearMaskedPixels, HalvesAlphaOrMovesTowardTheDefault) {
    auto p = pool();
    TiledImage layer = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(4, 4, 4, 1.0f);
    layer.write_buffer(0, 0, b);
    TiledImage m = mask_of(p, 0, 0, 1, 1, {0.5f});
    clear_masked_pixels(layer, m);
    EXPECT_NEAR(at(layer, 0, 0, 3), 0.5f, 1.0f / 255);
    // With an alpha channel, clearing lowers alpha from 1 to 0.5 and leaves the colour alone.
    EXPECT_FLOAT_EQ(at(layer, 0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(layer, 1, 0, 3), 1.0f);
    // No extra channel and a default of 1: without alpha to lower, the black pixels move by the
    // mask value toward that default, 0 + 0.5 * (1 - 0) = 0.5.
    TiledImage bg(p, ColourMode::rgb, SampleDepth::u8, 0, 1.0f);
    FloatBuffer g = FloatBuffer::filled(4, 4, 3, 0.0f);
    bg.write_buffer(0, 0, g);
    clear_masked_pixels(bg, m);
    EXPECT_NEAR(at(bg, 0, 0, 1), 0.5f, 1.0f / 255);
}

}  // namespace
}  // namespace morphology_test
