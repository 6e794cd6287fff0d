/*
 * Checks gradient fills by painting small flat layers and comparing single pixels with values
 * worked out by hand. Each test builds a document, describes the ramp through `spec`, sets the
 * extra options on the result, runs `gradient_fill` and reads the target back through
 * `paint_target`. The fill returns the rectangle it painted or a refusal, and the tests check that
 * result as well as the samples. Most cases look at the pixel in column 50 of a ramp from 0 to
 * 100, where the position is 0.505.
 */
#include "corvel_app/ops/gradient.h"

#include <gtest/gtest.h>

#include "corvel_app/ops/layer_tree.h"
#include "fixtures.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

namespace {

// Colour values only, without alpha. The two differ in every channel, so a wrong ramp position
// shows in each of them.
const std::vector<float> kMain = {1.0f, 0.2f, 0.0f}, kSecond = {0.0f, 0.6f, 1.0f};

// Options not set here (fade out, opacity, mask editing, selection) keep the defaults of
// `GradientSpec` until a test changes them.
GradientSpec spec(GradientKind kind, double x0, double y0, double x1, double y1, std::uint32_t id) {
    GradientSpec g;
    g.main = kMain;
    g.second = kSecond;
    g.kind = kind;
    g.x0 = x0, g.y0 = y0, g.x1 = x1, g.y1 = y1;
    g.layer_id = id;
    return g;
}

// Returns a reference into the document, so a test that needs the samples from before a fill must
// copy the image first. The `false` asks for the layer's pixels; the mask test passes `true` to
// get the mask.
raster::TiledImage& pixels_of(raster::Document& d, std::uint32_t id) {
    return *paint_target(d, id, false).value();
}

}  // namespace

// Where each kind of gradient puts a pixel along its ramp, on an opaque layer at opacity 1.
TEST(Gradient, RampPosition) {
    // `t` is the expected position, measured at the pixel's centre and held to 0..1. Linear from 0
    // to 100 at column 50: 50.5 / 100 = 0.505. Reflected from 50 to 100 at column 49: |49.5 - 50|
    // / 50 = 0.01, the same as on the other side at column 50. Radial with centre 50.5 and radius
    // 10 at column 53: (53.5 - 50.5) / 10 = 0.3.
    struct Case {
        const char* what;
        GradientKind kind;
        double x0, y0, x1, y1;
        int px, py;
        float t;
    } cases[] = {
        {"linear, middle", GradientKind::linear, 0, 0, 100, 0, 50, 3, 0.505f},
        {"linear, first pixel", GradientKind::linear, 0, 0, 100, 0, 0, 3, 0.005f},
        {"linear, past the end", GradientKind::linear, 0, 0, 100, 0, 150, 3, 1.0f},
        {"linear, before the start", GradientKind::linear, 20, 0, 100, 0, 5, 3, 0.0f},
        {"linear, across", GradientKind::linear, 0, 0, 0, 10, 120, 4, 0.45f},
        {"reflected, left of start", GradientKind::reflected, 50, 0, 100, 0, 49, 0, 0.01f},
        {"reflected, right of start", GradientKind::reflected, 50, 0, 100, 0, 50, 0, 0.01f},
        {"reflected, far left", GradientKind::reflected, 50, 0, 100, 0, 0, 0, 0.99f},
        {"reflected, past the end", GradientKind::reflected, 50, 0, 100, 0, 130, 0, 1.0f},
        {"radial, beside the centre", GradientKind::radial, 50.5, 5.5, 60.5, 5.5, 53, 5, 0.3f},
        {"radial, at the radius", GradientKind::radial, 50.5, 5.5, 50.5, 15.5, 50, 9, 0.4f},
        {"radial, beyond", GradientKind::radial, 50.5, 5.5, 56.5, 13.5, 70, 5, 1.0f},
        {"length 1", GradientKind::linear, 10, 0, 11, 0, 10, 0, 0.5f},
    };
    for (const Case& c : cases) {
        raster::Document d = document(300, 10);
        const auto id =
            add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 300, 10}, {0.5f, 0.5f, 0.5f, 1}));
        const auto r = gradient_fill(d, spec(c.kind, c.x0, c.y0, c.x1, c.y1, id));
        ASSERT_TRUE(r) << c.what;
        // The whole picture counts as painted, also where the ramp is held at one of its end
        // colours.
        EXPECT_EQ(*r, (raster::Rect{0, 0, 300, 10})) << c.what;
        const auto p = pixel(pixels_of(d, id), c.px, c.py);
        // Straight interpolation from main to second: at t = 0.505 the middle channel is 0.2 +
        // 0.505 * 0.4 = 0.402.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(
                p[std::size_t(i)],
                kMain[std::size_t(i)] + c.t * (kSecond[std::size_t(i)] - kMain[std::size_t(i)]),
                2e-6f)
                << c.what << " channel " << i;
        EXPECT_EQ(p[3], 1.0f) << c.what;
    }
}

// How the ramp is laid over what the layer holds: fade out, opacity and the transparency lock.
TEST(Gradient, LaidOverTheLayer) {
    // The ramp colour at t = 0.505 is (0.495, 0.402, 0.505). With fade out the main colour stays
    // and its alpha falls to 1 - t = 0.495, so over opaque (0, 0, 1) the result is 0.495, 0.495 *
    // 0.2 = 0.099 and 0.505. Half opacity over black halves the ramp colour. With the lock, colour
    // is replaced while alpha stays, even at alpha 0.
    struct Case {
        const char* what;
        std::vector<float> before;  // the layer's pixel
        bool fade_out, lock;
        float opacity;
        std::vector<float> want;  // at the pixel with t = 0.505
    } cases[] = {
        {"fade out over see-through", {0, 0, 0, 0}, true, false, 1, {1, 0.2f, 0, 0.495f}},
        {"fade out over opaque", {0, 0, 1, 1}, true, false, 1, {0.495f, 0.099f, 0.505f, 1}},
        {"opacity 0 keeps a visible pixel",
         {0.3f, 0.4f, 0.5f, 0.6f},
         false,
         false,
         0,
         {0.3f, 0.4f, 0.5f, 0.6f}},
        {"opacity 0 on see-through gives colour 0",
         {0.3f, 0.4f, 0.5f, 0},
         false,
         false,
         0,
         {0, 0, 0, 0}},
        {"half opacity over opaque",
         {0, 0, 0, 1},
         false,
         false,
         0.5f,
         {0.2475f, 0.201f, 0.2525f, 1}},
        {"locked transparency keeps alpha",
         {0, 0, 0, 0.25f},
         false,
         true,
         1,
         {0.495f, 0.402f, 0.505f, 0.25f}},
        {"locked, see-through pixel takes the colour",
         {0.7f, 0.7f, 0.7f, 0},
         false,
         true,
         1,
         {0.495f, 0.402f, 0.505f, 0}},
    };
    for (const Case& c : cases) {
        raster::Document d = document(100, 4);
        // The pixel looked at holds `before` among opaque ones, so its tile is never empty.
        auto img = image_with(ColourMode::rgb, {0, 0, 100, 4}, {0.2f, 0.2f, 0.2f, 1});
        raster::FloatBuffer one = raster::FloatBuffer::filled(1, 1, 4, 0);
        one.data = c.before;
        img.write_buffer(50, 1, one);
        const auto id = add_pixel_layer(d, img);
        // Set on the stored layer, because the lock is a property of the layer and not of the
        // gradient.
        d.layers.back().locks.transparency = c.lock;
        GradientSpec g = spec(GradientKind::linear, 0, 0, 100, 0, id);
        g.fade_out = c.fade_out;
        g.opacity = c.opacity;
        ASSERT_TRUE(gradient_fill(d, g)) << c.what;
        const auto p = pixel(pixels_of(d, id), 50, 1);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.want[i], 2e-6f) << c.what << i;
    }
}

TEST(Gradient, IntoTheMask) {
    for (const bool fade : {false, true}) {
        raster::Document d = document(100, 4);
        const auto id =
            add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 100, 4}, {0, 0, 0, 1}));
        d.layers.back().mask = raster::Mask::create(pool(), false);
        GradientSpec g = spec(GradientKind::linear, 0, 0, 100, 0, id);
        g.edit_mask = true;
        g.fade_out = fade;
        g.opacity = 0.5f;
        ASSERT_TRUE(gradient_fill(d, g));
        const auto m = pixel(*paint_target(d, id, true).value(), 50, 1);
        // A mask has one sample per pixel, so a single value of each colour has to serve.
        ASSERT_EQ(m.size(), 1u);
        // The first value of each colour; with fade out the main colour's throughout.
        const float v = fade ? kMain[0] : kMain[0] + 0.505f * (kSecond[0] - kMain[0]);
        // Without fade out the value is 0.495 * 0.5 = 0.2475, with it 1 * 0.5 = 0.5. The tolerance
        // is one 8-bit step.
        EXPECT_NEAR(m[0], v * 0.5f, 1.0f / 255) << fade;
        // The pixels are not touched.
        EXPECT_EQ(pixel(pixels_of(d, id), 50, 1), (std::vector<float>{0, 0, 0, 1}));
    }
}

TEST(Gradient, Selection) {
    raster::Document d = document(600, 300);
    const std::vector<float> before = {0.125f, 0.25f, 0.375f, 1};
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 600, 300}, before));
    raster::TiledImage sel = selection_with({100, 50, 400, 250}, 1.0f);
    // The right third of the selection, columns 300 to 399, drops to half strength; its bounds
    // stay the same.
    sel.write_buffer(300, 50, raster::FloatBuffer::filled(100, 200, 1, 0.5f));
    // A copy taken before the fill, to compare against afterwards.
    const raster::TiledImage old = pixels_of(d, id);
    GradientSpec g = spec(GradientKind::linear, 0, 0, 600, 0, id);
    g.selection = sel;
    const auto r = gradient_fill(d, g);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (raster::Rect{100, 50, 400, 250}));
    const raster::TiledImage& now = pixels_of(d, id);
    // Outside the selection: bit for bit the old samples, over every tile the pass touched.
    const raster::FloatBuffer a = old.read_rect({0, 0, 600, 300}),
                              b = now.read_rect({0, 0, 600, 300});
    for (std::size_t y = 0; y < 300; ++y)
        for (std::size_t x = 0; x < 600; ++x) {
            const bool inside = x >= 100 && x < 400 && y >= 50 && y < 250;
            if (inside) continue;
            for (std::size_t j = 0; j < 4; ++j)
                ASSERT_EQ(a.pixel(x, y)[j], b.pixel(x, y)[j]) << x << "," << y;
        }
    // Half selected: half of the change.
    const float t = 350.5f / 600;
    // 0.5 lies between two 8-bit levels, so the stored strength is read back; using 0.5 itself
    // would miss the tolerance of 2e-6.
    const float k = pixel(sel, 350, 100)[0];  // 0.5 as the 8-bit selection holds it
    const auto p = pixel(now, 350, 100);
    for (std::size_t i = 0; i < 3; ++i) {
        const float full = kMain[i] + t * (kSecond[i] - kMain[i]);
        // The first channel's full ramp value is about 0.416, so half strength moves it from 0.125
        // to about 0.27.
        EXPECT_NEAR(p[i], before[i] + k * (full - before[i]), 2e-6f);
    }
}

TEST(Gradient, NothingToPaint) {
    raster::Document d = document(50, 50);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 50, 50}, {0, 0, 0, 1}));
    // A selection wholly outside the picture: nothing made, nothing changed.
    GradientSpec g = spec(GradientKind::linear, 0, 0, 10, 0, id);
    g.selection = selection_with({60, 60, 70, 70}, 1.0f);
    const raster::TiledImage old = pixels_of(d, id);
    const auto r = gradient_fill(d, g);
    ASSERT_TRUE(r);
    // Having nothing to paint is a success with an empty rectangle, unlike the refusal for an
    // unknown layer at the end.
    EXPECT_TRUE(r->empty());
    // Stricter than equal samples: the fill must not even have made new tiles for the layer.
    EXPECT_TRUE(pixels_of(d, id).shares_tiles_with(old));
    // A selection that selects everything without storing a tile covers the picture.
    g.selection = raster::TiledImage::new_mask_filled(pool(), 1.0f);
    const auto whole = gradient_fill(d, g);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, (raster::Rect{0, 0, 50, 50}));
    // No such layer.
    g.layer_id = 99;
    const auto none = gradient_fill(d, g);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), EditRefusal::choose_layer_first);
}
