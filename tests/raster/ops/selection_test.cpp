// Selection masks from shapes, their combination, flood fill and colour range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "helpers.h"
#include "raster/flood_fill.h"
#include "raster/selection_shapes.h"

namespace selection_test {

using namespace rops_test;

namespace {

// Rects are half-open, {x0, y0, x1, y1}. At 600 pixels a side this one reaches over three tiles
// each way on the 256-pixel tile grid, so masks made within it can lie in separate tiles.
const Rect canvas{0, 0, 600, 600};

TEST(SelectionShapes, RectOnWholePixelsSelectsExactlyThePixels) {
    auto p = pool();
    for (bool aa : {false, true}) {
        TiledImage m = mask_from_rect(10, 10, 20, 20, aa, p, canvas);
        FloatBuffer b = m.read_rect({0, 0, 40, 40});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
                ASSERT_FLOAT_EQ(b.data[std::size_t(y * 40 + x)], in ? 1.0f : 0.0f) << x << "," << y;
            }
    }
}

TEST(SelectionShapes, HalfCoveredColumnAndDegenerateInput) {
    auto p = pool();
    // The left edge at 10.5 covers the right half of pixel 10, hence 0.5, give or take one 8-bit
    // step of the stored mask.
    EXPECT_NEAR(at(mask_from_rect(10.5, 10, 20, 20, true, p, canvas), 10, 15), 0.5f, 1.0f / 255);
    // Without anti-aliasing the same edge runs exactly through the centre of pixel 10, and that
    // tie must come out as selected, not as a half value.
    EXPECT_FLOAT_EQ(at(mask_from_rect(10.5, 10, 20, 20, false, p, canvas), 10, 15), 1.0f);
    // A shape of zero width must store no tile at all. Counting tiles is stricter than reading
    // zeros, since a stored tile full of zeros would read the same.
    EXPECT_EQ(mask_from_rect(10, 10, 10, 20, true, p, canvas).tile_count(), 0u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PointF pts[] = {{nan, 1}, {nan, 5}};
    EXPECT_EQ(mask_from_polygon(pts, true, p, canvas).tile_count(), 0u);
    const PointF one[] = {{5, 5}};
    EXPECT_EQ(mask_from_polygon(one, true, p, canvas).tile_count(), 0u);
}

TEST(SelectionShapes, FarPointsCostOnlyTheCanvas) {
    auto p = pool();
    // A lasso reaching 1e8 builds only the tiles of the canvas it covers.
    const PointF pts[] = {{-1e8, -1e8}, {1e8, -1e8}, {1e8, 1e8}, {-1e8, 1e8}};
    // A canvas of 300 by 300 touches tile columns and rows 0 and 1, which gives the four tiles
    // expected below.
    TiledImage m = mask_from_polygon(pts, true, p, {0, 0, 300, 300});
    EXPECT_EQ(m.tile_count(), 4u);
    EXPECT_FLOAT_EQ(at(m, 299, 299), 1.0f);
    // Column 300 lies in a stored tile, which runs from 256 to 511, so this checks that the shape
    // is cut at the canvas edge and not merely at the tile edge.
    EXPECT_FLOAT_EQ(at(m, 300, 10), 0.0f);
}

TEST(SelectionShapes, SelfCrossingLassoWoundTwiceStaysFilled) {
    auto p = pool();
    // The same square is traced twice in one direction, so points inside have winding number 2. An
    // even-odd rule would count them as outside; the non-zero rule keeps them filled.
    const PointF twice[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30},
                            {10, 10}, {30, 10}, {30, 30}, {10, 30}};
    EXPECT_FLOAT_EQ(at(mask_from_polygon(twice, true, p, canvas), 20, 20), 1.0f);
}

TEST(SelectionShapes, EllipseIsCloseToTheTrueArea) {
    auto p = pool();
    // The arguments are the corners of the bounding box. This circle of diameter 1 fits inside
    // pixel (5, 5) and covers about pi/4 of it, so the largest value must lie strictly between 0
    // and 1.
    TiledImage spot = mask_from_ellipse(5, 5, 6, 6, true, p, canvas);
    FloatBuffer b = spot.read_rect({3, 3, 9, 9});
    float mx = 0;
    for (float v : b.data) mx = std::max(mx, v);
    EXPECT_GT(mx, 0.0f);
    EXPECT_LT(mx, 1.0f);
    // Area of a large ellipse within a pixel-width band of pi a b.
    TiledImage big = mask_from_ellipse(100, 50, 500, 250, true, p, canvas);
    FloatBuffer all = big.read_rect(canvas);
    double sum = 0;
    for (float v : all.data) sum += v;
    // The box from (100, 50) to (500, 250) gives half-axes 200 and 100, so the area is about 62832
    // and the tolerance about 126 pixels.
    const double want = std::numbers::pi * 200 * 100;
    EXPECT_NEAR(sum, want, 0.002 * want);
    EXPECT_FLOAT_EQ(at(big, 300, 150), 1.0f);
    // Pixel (101, 51) is inside the bounding box but outside the curve, so a filled box would fail
    // here.
    EXPECT_FLOAT_EQ(at(big, 101, 51), 0.0f);
}

TEST(SelectionShapes, InvertAndCombine) {
    auto p = pool();
    // Inverting an empty mask selects the whole rect and nothing past it: (299, 9) is its last
    // pixel, while (300, 0) and (0, 10) are the first ones beyond its right and bottom edges.
    TiledImage inv = invert_mask_in_rect(TiledImage::new_mask(p), {0, 0, 300, 10});
    EXPECT_FLOAT_EQ(at(inv, 299, 9), 1.0f);
    EXPECT_FLOAT_EQ(at(inv, 300, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(inv, 0, 10), 0.0f);

    TiledImage a = mask_from_rect(0, 0, 10, 10, false, p, canvas);
    // This square lies in tile (1, 1) and the other in tile (0, 0), so adding them must keep tiles
    // that only one operand stores.
    TiledImage b = mask_from_rect(400, 400, 410, 410, false, p, canvas);
    TiledImage sum = combine_selection(a, b, SelectionOp::add);
    EXPECT_FLOAT_EQ(at(sum, 5, 5), 1.0f);
    EXPECT_FLOAT_EQ(at(sum, 405, 405), 1.0f);
    // Subtracting a hard mask from itself leaves zero everywhere, and such a result must not keep
    // its tiles.
    EXPECT_EQ(combine_selection(a, a, SelectionOp::subtract).tile_count(), 0u);
    TiledImage none = TiledImage::new_mask(p);
    EXPECT_EQ(combine_selection(none, a, SelectionOp::intersect).tile_count(), 0u);
    // Soft values combine by the formulas; inputs are left alone.
    TiledImage s1 = mask_of(p, 0, 0, 1, 1, {0.4f}), s2 = mask_of(p, 0, 0, 1, 1, {0.6f});
    // One 8-bit step of slack. With a = 0.4 and b = 0.6, add is a + b - ab = 0.76, subtract is a(1
    // - b) = 0.16 and intersect is ab = 0.24.
    const float q = 1.0f / 255;
    EXPECT_NEAR(at(combine_selection(s1, s2, SelectionOp::add), 0, 0), 0.76f, q);
    EXPECT_NEAR(at(combine_selection(s1, s2, SelectionOp::subtract), 0, 0), 0.16f, q);
    EXPECT_NEAR(at(combine_selection(s1, s2, SelectionOp::intersect), 0, 0), 0.24f, q);
    EXPECT_NEAR(at(s1, 0, 0), 0.4f, q);
}

// Flood fill over a picture of four quadrants and a diagonal pair.
TiledImage picture(const std::shared_ptr<TilePool>& p, std::size_t w, std::size_t h,
                   const std::function<void(std::size_t, std::size_t, float*)>& px) {
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(w, h, 4, 0.0f);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) px(x, y, b.pixel(x, y));
    img.write_buffer(0, 0, b);
    return img;
}

TEST(FloodFill, ContiguousStopsAtCornersGlobalDoesNot) {
    auto p = pool();
    // White in the top-left and bottom-right quadrants, black elsewhere: they touch at a corner.
    TiledImage img = picture(p, 20, 20, [](std::size_t x, std::size_t y, float* v) {
        // The comparison holds when both coordinates are below 10 or neither is, so (2, 2) and
        // (15, 15) are white and (15, 5) is black.
        const float c = (x < 10) == (y < 10) ? 1.0f : 0.0f;
        v[0] = v[1] = v[2] = c;
        v[3] = 1;
    });
    const Rect r{0, 0, 20, 20};
    TiledImage c = flood_fill_select(img, 2, 2, 0, true, false, r).value();
    EXPECT_FLOAT_EQ(at(c, 9, 9), 1.0f);
    // Pixels (9, 9) and (10, 10) touch only diagonally, so a fill that stepped to eight neighbours
    // would leak through here.
    EXPECT_FLOAT_EQ(at(c, 10, 10), 0.0f);
    TiledImage g = flood_fill_select(img, 2, 2, 0, false, false, r).value();
    EXPECT_FLOAT_EQ(at(g, 15, 15), 1.0f);
    EXPECT_FLOAT_EQ(at(g, 15, 5), 0.0f);
    // The last column and row work as seeds; outside the rect gives nothing.
    EXPECT_FLOAT_EQ(at(flood_fill_select(img, 19, 19, 0, true, false, r).value(), 10, 10), 1.0f);
    // Column 20 is one past the half-open rect. A seed there is a success with an empty mask, not
    // an error, so value() may be called.
    EXPECT_EQ(flood_fill_select(img, 20, 5, 0, true, false, r).value().tile_count(), 0u);
}

TEST(FloodFill, MatchesBruteForceRegionGrowing) {
    auto p = pool();
    // A fixed seed makes the picture the same on each run, so a failing index can be reproduced.
    std::uint32_t s = 7;
    std::vector<int> colour(48 * 40);
    for (int& c : colour) {
        s = s * 1664525u + 1013904223u;
        c = int(s >> 30);  // four levels
    }
    TiledImage img = picture(p, 48, 40, [&](std::size_t x, std::size_t y, float* v) {
        // Neighbouring levels differ by 0.25, about 64 steps of 255, so the tolerance of 10 used
        // below joins only pixels of equal level and the test `colour[i] != want` is its exact
        // counterpart.
        v[0] = float(colour[y * 48 + x]) * 0.25f;
        v[1] = v[2] = 0.5f;
        v[3] = 1;
    });
    // Brute force: repeat four-neighbour growth until nothing changes.
    const int sx = 17, sy = 23, want = colour[std::size_t(sy * 48 + sx)];
    std::vector<int> reg(colour.size(), 0);
    reg[std::size_t(sy * 48 + sx)] = 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                const std::size_t i = std::size_t(y * 48 + x);
                if (reg[i] || colour[i] != want) continue;
                // The coordinate checks come first so that short-circuiting keeps the index inside
                // the array and stops column 0 from joining the end of the row above.
                const bool nb = (x > 0 && reg[i - 1]) || (x < 47 && reg[i + 1]) ||
                                (y > 0 && reg[i - 48]) || (y < 39 && reg[i + 48]);
                // Growing in place lets one sweep carry the region far to the right and down. That
                // changes only the number of sweeps, not the final region.
                if (nb) reg[i] = 1, changed = true;
            }
    }
    FloatBuffer got = flood_fill_select(img, sx, sy, 10, true, false, {0, 0, 48, 40})
                          .value()
                          .read_rect({0, 0, 48, 40});
    for (std::size_t i = 0; i < reg.size(); ++i) ASSERT_FLOAT_EQ(got.data[i], float(reg[i])) << i;
}

TEST(FloodFill, ToleranceAlphaAndAntiAliasing) {
    auto p = pool();
    // Left half opaque grey; right half the same grey, transparent.
    TiledImage img = picture(p, 10, 10, [](std::size_t x, std::size_t, float* v) {
        v[0] = v[1] = v[2] = 0.5f;
        v[3] = x < 5 ? 1.0f : 0.0f;
    });
    const Rect r{0, 0, 10, 10};
    // Only alpha differs between the halves, by the full 255 steps. Tolerance is inclusive: 254
    // stops at the boundary and 255 crosses it.
    EXPECT_FLOAT_EQ(at(flood_fill_select(img, 0, 0, 254, true, false, r).value(), 9, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(flood_fill_select(img, 0, 0, 255, true, false, r).value(), 9, 0), 1.0f);
    // An edge pixel (three unfilled neighbours of eight) and the one beyond it.
    TiledImage aa = flood_fill_select(img, 0, 5, 0, true, true, r).value();
    const float q = 1.0f / 255;
    // The result is the mean of the hard value and the filled share of the 3 by 3 block around the
    // pixel. At (4, 5) columns 3 and 4 are filled, so (1 + 6/9) / 2 is about 0.83; at (5, 5) only
    // column 4 is, so (0 + 3/9) / 2 is about 0.17.
    EXPECT_NEAR(at(aa, 4, 5), (1 + 6.0f / 9) / 2, q);
    EXPECT_NEAR(at(aa, 5, 5), (3.0f / 9) / 2, q);
    // Two pixels or more from the boundary the block is uniform, so the value stays exactly 1 or
    // 0.
    EXPECT_FLOAT_EQ(at(aa, 2, 5), 1.0f);
    EXPECT_FLOAT_EQ(at(aa, 8, 5), 0.0f);
}

TEST(FloodFill, RegionTooLargeForTheBudgetIsRefused) {
    auto p = TilePool::create(1 << 20);  // the limit is then 64 MiB of visit state
    // An empty image is uniform, so the region would be all 10^10 pixels of the rect. Even one bit
    // for each would take over 1 GiB.
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    auto r = flood_fill_select(img, 0, 0, 0, true, false, {0, 0, 100000, 100000});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), RasterOpError::too_large);
}

TEST(SelectByColour, SoftEdgeAlphaAndGrey) {
    auto p = pool();
    TiledImage img = picture(p, 5, 1, [](std::size_t x, std::size_t, float* v) {
        const float d[] = {0, 50, 75, 100, 0};
        // Red moves off the target by d steps of 255, so d is the colour distance of each pixel.
        // The last pixel matches the target but is half transparent.
        v[0] = 0.2f + d[x] / 255.0f;
        v[1] = v[2] = 0.2f;
        v[3] = x == 4 ? 0.5f : 1.0f;
    });
    const float target[] = {0.2f, 0.2f, 0.2f};
    TiledImage m = select_by_colour(img, target, 3, 100, {0, 0, 5, 1});
    const float q = 1.5f / 255;
    EXPECT_NEAR(at(m, 0, 0), 1.0f, q);
    EXPECT_NEAR(at(m, 1, 0), 1.0f, q);
    // Selection is full up to half the given range and then falls linearly to zero at its end: for
    // 100, a distance of 50 still gives 1, 75 gives (100 - 75) / 50 = 0.5 and 100 gives 0.
    EXPECT_NEAR(at(m, 2, 0), 0.5f, q);
    EXPECT_NEAR(at(m, 3, 0), 0.0f, q);
    // The colour matches exactly, so the 0.5 comes from the pixel's alpha alone.
    EXPECT_NEAR(at(m, 4, 0), 0.5f, q);
    // Above 200 acts as 200; 0 keeps only exact matches.
    EXPECT_TRUE(same_over(select_by_colour(img, target, 3, 250, {0, 0, 5, 1}),
                          select_by_colour(img, target, 3, 200, {0, 0, 5, 1}), {0, 0, 5, 1}));
    TiledImage exact = select_by_colour(img, target, 3, 0, {0, 0, 5, 1});
    EXPECT_FLOAT_EQ(at(exact, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(exact, 1, 0), 0.0f);
    // A grey picture compares its one channel, whatever else is given.
    TiledImage grey = TiledImage(p, ColourMode::gray, SampleDepth::u8, 0, 0.0f);
    FloatBuffer g = FloatBuffer::filled(1, 1, 1, 0.4f);
    grey.write_buffer(0, 0, g);
    // The second and third values are far from 0.4, so at range 0 the pixel would be rejected if
    // they were compared.
    const float t2[] = {0.4f, 0.9f, 0.9f};
    EXPECT_FLOAT_EQ(at(select_by_colour(grey, t2, 3, 0, {0, 0, 1, 1}), 0, 0), 1.0f);
}

}  // namespace

namespace {

TEST(FloodFill, RectOffTheTileGridIsWrittenWhole) {
    auto p = pool();
    TiledImage flat = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    flat.write_buffer(0, 0, FloatBuffer::filled(700, 700, 4, 0.5f));
    // Bands of the region meet tile rows at 256 and 512.
    const Rect r{100, 200, 400, 600};
    for (bool contiguous : {true, false}) {
        // The seed at y = 550 lies in the third tile row, so a contiguous fill has to climb across
        // both tile borders to reach the top of the rect at 200.
        TiledImage m = flood_fill_select(flat, 150, 550, 0, contiguous, false, r).value();
        // The window is 10 pixels wider than the rect on each side, to catch writes beyond it. It
        // is 320 pixels across, which is the row stride used in the index below.
        FloatBuffer b = m.read_rect({90, 190, 410, 610});
        for (int y = 190; y < 610; ++y)
            for (int x = 90; x < 410; ++x) {
                const bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                ASSERT_FLOAT_EQ(b.data[std::size_t((y - 190) * 320 + (x - 90))], in ? 1.0f : 0.0f)
                    << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace selection_test
