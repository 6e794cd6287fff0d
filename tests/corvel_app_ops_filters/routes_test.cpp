// The op and prefiltered routes: the engine hands the right operations to the raster engine's
// neighbourhood filters and mixes their results as the kernels say.
#include <gtest/gtest.h>

#include "corvel_app/ops/filters/engine.h"
#include "raster/tile_filters.h"
#include "support.h"

namespace routes_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

const Rect area{0, 0, 120, 90};

TiledImage run(TiledImage img, cf::AnyFilter f) {
    cf::run_filter(img, f, nullptr, 120, 90, {});
    return img;
}

}  // namespace

TEST(PrefilteredRoute, MixesThePlaneWithItsBlurOrDenoisedCopy) {
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, area);
    const FloatBuffer o = read(img, area);

    // The plane covers the picture, so the copy is filtered with the picture's edges held.
    const Rect held = cf::held_edges(img, 120, 90);
    EXPECT_EQ(held, area);

    // Reduce grain with Keep detail 0 is exactly the denoised copy: median of radius
    // max(round(5 / 3), 1) = 2, then a Gaussian of 1.5.
    TiledImage denoised = img;
    raster::apply_tile_filter(denoised, nullptr, raster::median_filter(2), held);
    raster::apply_tile_filter(denoised, nullptr, raster::gaussian_filter(1.5f), held);
    EXPECT_EQ(read(run(img, {10, {5, 0}}), area), read(denoised, area));

    // Glow at full strength screens picture and blur; Soft darken multiplies them.
    TiledImage blur = img;
    raster::apply_tile_filter(blur, nullptr, raster::gaussian_filter(6), held);
    const FloatBuffer b = read(blur, area);
    const FloatBuffer glow = read(run(img, {14, {6, 100}}), area);
    const FloatBuffer dark = read(run(img, {15, {6, 100}}), area);
    for (std::size_t i = 0; i < o.data.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(glow.data[i], o.data[i]);
            ASSERT_EQ(dark.data[i], o.data[i]);
            continue;
        }
        ASSERT_FLOAT_EQ(glow.data[i], 1 - (1 - b.data[i]) * (1 - o.data[i]));
        ASSERT_FLOAT_EQ(dark.data[i], b.data[i] * o.data[i]);
    }

    // Miniature: rows inside the band stay, rows a feather beyond it are the blur.
    // Band centre 45, half-height 9, feather 13.5.
    const FloatBuffer mini = read(run(img, {5, {6, 50, 20}}), area);
    for (std::size_t x = 0; x < 120; ++x)
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(mini.pixel(x, 45)[c], o.pixel(x, 45)[c]);
            ASSERT_NEAR(mini.pixel(x, 2)[c], b.pixel(x, 2)[c], 1e-6f);  // (B - O) + O
        }
}

TEST(OpRoute, OpFiltersSpreadBeyondTheirTilesWhileKernelFiltersStayInThePicture) {
    // Content ends at the right edge of tile 0, inside a picture twice as wide.
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::u8, Rect{0, 0, 256, 90});
    EXPECT_EQ(img.tile_count(), 1u);
    auto in_wide = [](TiledImage i, cf::AnyFilter f) {
        cf::run_filter(i, f, nullptr, 512, 90, {});
        return i;
    };
    EXPECT_GT(in_wide(img, {0, {4}}).tile_count(), 1u);  // the blur reaches into tile 1
    EXPECT_EQ(run(img, {19, {}}).tile_count(), 1u);      // Twirl keeps to the picture's tiles
    // Where the content reaches the picture's edge the blur stops at it.
    EXPECT_EQ(run(img, {0, {4}}).tile_count(), 1u);
}

TEST(OpRoute, SelectionLimitsBothCallsOfLensBlur) {
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, area);
    const TiledImage sel = soft_selection(area);
    TiledImage out = img;
    cf::run_filter(out, {4, {6}}, &sel, 120, 90, {});
    const Rect right{60, 0, 120, 90};
    EXPECT_EQ(read(out, right), read(img, right));
    EXPECT_NE(read(out, Rect{0, 0, 40, 90}), read(img, Rect{0, 0, 40, 90}));
}

}  // namespace routes_test
