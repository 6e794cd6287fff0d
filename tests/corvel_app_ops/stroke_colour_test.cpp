/*
 * Checks colour operations on small images with worked-out values: replacing a colour, the tone
 * brushes, conversion between RGB and a picture mode, and local adjustments weighted by a
 * selection. The two prepare functions return a result image and leave their target as it was,
 * while apply_local_adjustment changes the image it is given. Where an operation does not apply to
 * a mode, the tests ask for shared tiles, which shows that no pixel was rewritten.
 */
#include <gtest/gtest.h>

#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/local_adjust.h"
#include "corvel_app/ops/stroke_start.h"
#include "fixtures.h"
#include "raster/adjust.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

// Grey 0.5 has luminance 0.5 and pure red 0.2126, so 0.5 - 0.2126 = 0.2874 is added to each
// channel of the red. That gives (1.2874, 0.2874, 0.2874), and the first channel is cut to 1.
TEST(StrokeStart, ReplaceColourKeepsEachPixelsBrightness) {
    const auto img = image_with(ColourMode::rgb, {0, 0, 4, 4}, {0.5f, 0.5f, 0.5f, 1.0f});
    const auto out = prepare_colour_replace_result(img, {1, 0, 0}, ColourMode::rgb);
    const auto p = pixel(out, 1, 1);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_NEAR(p[1], 0.2874f, 1e-6);
    EXPECT_NEAR(p[2], 0.2874f, 1e-6);
    EXPECT_EQ(p[3], 1.0f);
    EXPECT_EQ(out.tile_count(), img.tile_count());
    EXPECT_EQ(pixel(img, 1, 1)[0], 0.5f);  // the target is only read
    // Grey pictures and short colours give the target back.
    const auto g = image_with(ColourMode::gray, {0, 0, 4, 4}, {0.5f, 1});
    EXPECT_TRUE(prepare_colour_replace_result(g, {1, 0, 0}, ColourMode::gray).shares_tiles_with(g));
    EXPECT_TRUE(prepare_colour_replace_result(img, {1, 0}, ColourMode::rgb).shares_tiles_with(img));
}

// The expected values follow v + 0.5 * m * (1 - v) for lighten and v * (1 - 0.5 * m) for darken,
// where m says how strongly the range takes in the value. Lighten highlights on black has m = 0.2,
// so 0 becomes 0.1; lighten midtones at 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
TEST(StrokeStart, ToneBrushTable) {
    struct Case {
        ToneBrush tool;
        std::uint8_t range;
        bool more;
        float in, alpha, out;
    };
    const Case cases[] = {
        {ToneBrush::lighten, 0, false, 1.0f, 1,
         1.0f},  // lighten shadows on white: m = 0.2, stays 1
        {ToneBrush::lighten, 0, false, 0.0f, 1, 0.5f},   // lighten shadows on black: m = 1
        {ToneBrush::darken, 2, false, 1.0f, 1, 0.5f},    // darken highlights on white
        {ToneBrush::darken, 2, false, 0.0f, 1, 0.0f},    // darken highlights on black stays 0
        {ToneBrush::lighten, 1, false, 0.5f, 1, 0.75f},  // lighten midtones at 0.5: m = 1
        {ToneBrush::darken, 0, false, 0.0f, 0,
         0.0f},  // transparent pixels are treated too (alpha stays 0)
        {ToneBrush::lighten, 2, false, 0.0f, 0, 0.1f},
        {ToneBrush::colour_strength, 0, false, 0.5f, 1,
         0.5f},  // colour strength on grey: every channel is L
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.tool) << " range " << int(c.range) << " in " << c.in);
        auto img = image_with(ColourMode::rgb, {0, 0, 2, 2}, {c.in, c.in, c.in, c.alpha});
        if (c.alpha == 0) {  // an opaque neighbour keeps the transparent pixels' tile stored
            raster::FloatBuffer b = raster::FloatBuffer::filled(3, 1, 4, c.in);
            // These are the alphas of three pixels in a row: the two inside the 2 x 2 area become
            // transparent, the third, at x = 2, opaque.
            b.data[3] = b.data[7] = 0, b.data[11] = 1;
            img.write_buffer(0, 0, b);
        }
        const auto p =
            pixel(prepare_tone_brush_result(img, c.more, c.range, ColourMode::rgb, c.tool), 0, 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out, 1e-6);
        EXPECT_EQ(p[3], c.alpha);
    }
    // Colour strength pushes away from or toward the luminance.
    const auto img = image_with(ColourMode::rgb, {0, 0, 2, 2}, {0.6f, 0.4f, 0.4f, 1});
    // L is 0.4425 here. More strength spreads the channels from it by 1.6, so red 0.6 goes to
    // about 0.694; less draws them in by 0.3, so green 0.4 goes to about 0.430.
    const float L = 0.2126f * 0.6f + 0.7152f * 0.4f + 0.0722f * 0.4f;
    const auto more = pixel(
        prepare_tone_brush_result(img, true, 0, ColourMode::rgb, ToneBrush::colour_strength), 0, 0);
    const auto less =
        pixel(prepare_tone_brush_result(img, false, 0, ColourMode::rgb, ToneBrush::colour_strength),
              0, 0);
    EXPECT_NEAR(more[0], (0.6f - L) * 1.6f + L, 1e-6);
    EXPECT_NEAR(less[1], (0.4f - L) * 0.3f + L, 1e-6);
    const auto g = image_with(ColourMode::gray, {0, 0, 2, 2}, {0.3f, 1});
    EXPECT_TRUE(prepare_tone_brush_result(g, true, 0, ColourMode::gray, ToneBrush::colour_strength)
                    .shares_tiles_with(g));
    // Darkening does work on grey pictures: at 0.3 the shadow weight is 0.4, so the value drops to
    // 0.3 * 0.8 = 0.24.
    EXPECT_NEAR(
        pixel(prepare_tone_brush_result(g, true, 0, ColourMode::gray, ToneBrush::darken), 0, 0)[0],
        0.3f * (1 - 0.5f * 0.4f), 1e-6);
}

TEST(ColourConversion, GreyRgbAndRoundTrips) {
    EXPECT_FLOAT_EQ(rgb_to_mode_colour(nullptr, ColourMode::gray, {1, 0, 0})[0], 0.2126f);
    EXPECT_EQ(rgb_to_mode_colour(nullptr, ColourMode::gray, {1, 1, 1})[0], 1.0f);
    const RgbColour c{0.55f, 0.45f, 0.4f};  // well inside every gamut
    const auto v = rgb_to_mode_colour(nullptr, ColourMode::rgb, c);
    // RGB to RGB has to hand the values through untouched, hence the exact comparison; the modes
    // below go through a real conversion and get a tolerance.
    EXPECT_EQ(mode_colour_to_rgb(nullptr, ColourMode::rgb, v), c);
    EXPECT_EQ(mode_colour_to_rgb(nullptr, ColourMode::gray, {1.0f}), (RgbColour{1, 1, 1}));
    for (ColourMode m : {ColourMode::cmyk, ColourMode::lab}) {
        const auto mv = rgb_to_mode_colour(nullptr, m, c);
        ASSERT_EQ(mv.size(), raster::colour_channels(m));
        const RgbColour back = mode_colour_to_rgb(nullptr, m, mv);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c[i], m == ColourMode::lab ? 0.01 : 0.05) << int(m);
    }
    // Lab of white: L = 1, a and b at the middle.
    const auto white = rgb_to_mode_colour(nullptr, ColourMode::lab, {1, 1, 1});
    EXPECT_NEAR(white[0], 1.0f, 0.01);
    // The middle of a and b is stored as 128 / 255, about 0.502, not as 0.5.
    EXPECT_NEAR(white[1], 128 / 255.0f, 0.01);
    // Too few values give black rather than a read past the end.
    EXPECT_EQ(mode_colour_to_rgb(nullptr, ColourMode::cmyk, {1.0f, 1.0f}), (RgbColour{0, 0, 0}));
}

// The selection is 1 for x below 50, one half from 50 to 99 and 0 beyond, so one call shows full,
// partial and no effect.
TEST(LocalAdjustment, SelectionWeightsAndNonRgb) {
    const LocalSelectiveColor sc{0, {-60, 40, 20, 10}};
    const auto base = image_with(ColourMode::rgb, {0, 0, 300, 10}, {0.9f, 0.2f, 0.1f, 1.0f});
    auto withsel = base;
    auto sel = selection_with({0, 0, 100, 10}, 1.0f);
    sel.write_buffer(50, 0, raster::FloatBuffer::filled(50, 10, 1, 0.5f));
    apply_local_adjustment(withsel, sc, &sel, ColourMode::rgb);
    // The oracle: the same adjustment compiled and applied to one pixel.
    float ref[3] = {0.9f, 0.2f, 0.1f};
    const auto compiled = raster::compile_adjustment(local_to_adjustment(sc), ColourMode::rgb);
    raster::apply_compiled_adjustment(ref, 3, compiled, ColourMode::rgb);
    const auto full = pixel(withsel, 10, 5), half = pixel(withsel, 60, 5),
               out = pixel(withsel, 200, 5);
    // The weight is read back from the selection because storage may round the 0.5 that was
    // written.
    const float k = pixel(sel, 60, 5)[0];
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(full[c], ref[c]);
        EXPECT_NEAR(half[c], (ref[c] - pixel(base, 0, 0)[c]) * k + pixel(base, 0, 0)[c], 1e-6);
    }
    EXPECT_EQ(out, pixel(base, 200, 5));
    // Guards the checks above: an adjustment that changed nothing would agree with them too.
    EXPECT_NE(full, pixel(base, 10, 5));
    // The pixels stay RGB and only the mode passed differs, so it is the mode alone that must stop
    // the call.
    for (ColourMode m : {ColourMode::gray, ColourMode::cmyk, ColourMode::lab}) {
        auto img = base;
        apply_local_adjustment(img, LocalReplaceColor{0, 50, 90, 0, 0}, nullptr, m);
        EXPECT_TRUE(img.shares_tiles_with(base));
    }
    // Transparent pixels are corrected too; their alpha stays 0.
    auto clear = image_with(ColourMode::rgb, {0, 0, 4, 4}, {0.9f, 0.2f, 0.1f, 1.0f});
    raster::FloatBuffer tb = clear.read_rect({0, 0, 4, 4});
    for (std::size_t i = 1; i < 16; ++i)
        tb.data[i * 4 + 3] = 0.0f;  // pixel 0 keeps the tile stored
    clear.write_buffer(0, 0, tb);
    apply_local_adjustment(clear, sc, nullptr, ColourMode::rgb);
    // Pixel (2, 2) is number 10 of the 4 x 4 area, one of those made transparent. With a null
    // selection it gets the full correction.
    const auto t = pixel(clear, 2, 2);
    EXPECT_FLOAT_EQ(t[0], ref[0]);
    EXPECT_EQ(t[3], 0.0f);
}
