#include "corvel_app/ops/red_eye.h"

#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/ops/layer_tree.h"
#include "fixtures.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

// One pixel at a chosen place in the ellipse: which reds are corrected and by how much.
TEST(RedEye, Kernel) {
    struct Case {
        const char* what;
        float r, g, b;
        double d;  // the pixel's place in the ellipse (0 centre, 1 edge)
        float want;
    } cases[] = {
        {"centre", 0.9f, 0.2f, 0.2f, 0, 0.18f},
        {"three quarters out", 0.9f, 0.2f, 0.2f, 0.75, 0.54f},
        {"on the edge", 0.9f, 0.2f, 0.2f, 1.0, 0.9f},
        {"outside", 0.9f, 0.2f, 0.2f, 1.2, 0.9f},
        {"just above 1.4 times the mean", 0.5f, 0.4f, 0.3f, 0, 0.315f},
        {"below 1.4 times the mean", 0.45f, 0.4f, 0.3f, 0, 0.45f},
        {"red of 0.2 exactly", 0.2f, 0.0f, 0.0f, 0, 0.2f},
        {"just above 0.2", 0.21f, 0.0f, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        raster::FloatBuffer b = raster::FloatBuffer::filled(1, 1, 4, 0);
        b.data = {c.r, c.g, c.b, 0.75f};
        // Half-axes of 1 around a centre sqrt(d) left of the pixel's centre.
        const RedEyeContext ctx{0.5 - std::sqrt(c.d), 0.5, 1.0, 1.0};
        red_eye_kernel(b, {0, 0}, ctx);
        EXPECT_NEAR(b.data[0], c.want, 1e-6f) << c.what;
        EXPECT_EQ(b.data[1], c.g) << c.what;
        EXPECT_EQ(b.data[2], c.b) << c.what;
        EXPECT_EQ(b.data[3], 0.75f) << c.what;
    }
}

TEST(RedEye, BoxFromGesture) {
    struct Case {
        raster::PointF p, q;
        raster::Rect want;
    } cases[] = {
        {{100, 100}, {100, 100}, {70, 70, 130, 130}},            // a click: P +- brush size
        {{100.5, 100}, {102.5, 102}, {70, 70, 131, 130}},        // 2.83 px still a click
        {{10.2, 20.7}, {30.1, 5.5}, {10, 5, 31, 21}},            // a drag spans both, whole pixels
        {{std::nan(""), 5}, {std::nan(""), 50}, {0, 5, 0, 50}},  // NaN reads 0
    };
    for (const Case& c : cases) EXPECT_EQ(red_eye_box(c.p, c.q, 30), c.want);
    // The ellipse of the click's box: centre (100, 100), half-axes 30.5.
    const RedEyeContext e = red_eye_ellipse({70, 70, 130, 130});
    EXPECT_EQ(e.cx, 100);
    EXPECT_EQ(e.cy, 100);
    EXPECT_EQ(e.rx, 30.5);
    EXPECT_EQ(e.ry, 30.5);
}

TEST(RedEye, Document) {
    const std::vector<float> red = {0.9f, 0.2f, 0.2f, 1};
    raster::Document d = document(200, 200);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 200, 200}, red));
    d.layers.back().mask = raster::Mask::create(pool(), true);
    const raster::TiledImage mask_before = d.layers.back().mask->image;
    // A box partly outside the picture is clipped; the ellipse is the one in the clipped box.
    const auto r = remove_red_eye(d, id, {150, -50, 250, 50});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (raster::Rect{150, 0, 200, 50}));
    const raster::TiledImage& img = *paint_target(d, id, false).value();
    // Centre (175, 25): nearly the full correction; beyond the box nothing.
    EXPECT_NEAR(pixel(img, 174, 24)[0], 0.18f, 0.02f);
    EXPECT_EQ(pixel(img, 149, 25), red);
    EXPECT_EQ(pixel(img, 175, 50), red);
    EXPECT_EQ(pixel(img, 150, 0), red);  // a corner lies outside the ellipse
    // The mask is never the target.
    EXPECT_TRUE(d.layers.back().mask->image.shares_tiles_with(mask_before));

    // Refusals change nothing.
    const auto outside = remove_red_eye(d, id, {300, 300, 330, 330});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), EditRefusal::nothing_to_change);
    for (const ColourMode mode : {ColourMode::gray, ColourMode::cmyk, ColourMode::lab}) {
        raster::Document other = document(50, 50, mode);
        const auto oid = add_pixel_layer(
            other, raster::TiledImage::new_layer_image(pool(), mode, raster::SampleDepth::f32));
        const auto no = remove_red_eye(other, oid, {0, 0, 50, 50});
        ASSERT_FALSE(no);
        EXPECT_EQ(no.error(), EditRefusal::nothing_to_change);
    }
    const auto missing = remove_red_eye(d, 77, {0, 0, 10, 10});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), EditRefusal::choose_layer_first);
}
