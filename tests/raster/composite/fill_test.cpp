// Fill rendering, colour fills of images and the coverage of layer masks.
#include <gtest/gtest.h>

#include <cmath>

#include "doc_builder.h"
#include "raster/fill_render.h"

using namespace raster;
using namespace composite_test;

namespace {

Gradient grey_ramp(GradientKind kind, float angle = 0, float scale = 100) {
    Gradient g;
    g.stops = {{{0.0f}, 0.0f}, {{1.0f}, 1.0f}};
    g.kind = kind;
    g.angle = angle;
    g.scale = scale;
    return g;
}

}  // namespace

TEST(FillRendering, GradientParameters) {
    struct Case {
        GradientKind kind;
        float angle, scale;
        std::uint32_t W, H;
        std::int32_t x, y;
        float t;
    };
    const Case cases[] = {
        {GradientKind::linear, 0, 100, 200, 50, 0, 10, 0.0025f},
        {GradientKind::linear, 0, 100, 200, 50, 199, 10, 0.9975f},
        {GradientKind::linear, 0, 100, 200, 50, 100, 3, 0.5025f},
        {GradientKind::linear, 90, 100, 50, 200, 10, 199, 0.0025f},  // bottom is 0
        {GradientKind::linear, 90, 100, 50, 200, 10, 0, 0.9975f},
        {GradientKind::linear, 0, 0.2f, 200, 50, 100, 3, 0.75f},  // scale below 1 counts as 1
        {GradientKind::radial, 0, 100, 100, 100, 99, 49, 0.99f},
        {GradientKind::radial, 0, 100, 100, 100, 49, 49, 0.0141421f},
        {GradientKind::angle, 0, 100, 100, 99, 80, 49, 0.0f},   // right of the centre
        {GradientKind::angle, 0, 100, 99, 100, 49, 10, 0.25f},  // above: counter-clockwise
        {GradientKind::reflected, 0, 100, 200, 50, 0, 0, 0.995f},
        {GradientKind::diamond, 0, 100, 100, 100, 74, 74, 0.98f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gradient_parameter(grey_ramp(c.kind, c.angle, c.scale), c.x, c.y, c.W, c.H),
                    c.t, 2e-3)
            << int(c.kind) << " " << c.x << "," << c.y;
    Gradient r = grey_ramp(GradientKind::linear);
    r.reverse = true;
    EXPECT_NEAR(gradient_parameter(r, 0, 0, 200, 50), 0.9975f, 1e-5);
}

TEST(FillRendering, StopsSolidsAndShortColourLists) {
    Gradient g;
    g.stops = {{{1, 0, 0}, 0.3f}, {{0, 0, 1}, 0.3f}, {{0, 1}, 0.7f}};  // the last lacks blue
    g.opacity = {{0.0f, 0.2f}, {1.0f, 0.6f}};
    const FloatBuffer b = render_gradient_fill(g, {0, 0, 100, 1}, 3, 100, 1);
    EXPECT_EQ(b.channels, 4u);
    EXPECT_FLOAT_EQ(b.pixel(5, 0)[0], 1.0f);  // before every stop: the first colour
    // Two stops at 0.3 switch sharply from red to blue.
    EXPECT_FLOAT_EQ(b.pixel(29, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(b.pixel(29, 0)[2], 0.0f);
    EXPECT_FLOAT_EQ(b.pixel(30, 0)[0], 0.0f);
    EXPECT_NEAR(b.pixel(30, 0)[2], 0.9875f, 1e-5);
    EXPECT_FLOAT_EQ(b.pixel(95, 0)[1], 1.0f);  // after every stop: the last
    EXPECT_FLOAT_EQ(b.pixel(95, 0)[2], 0.0f);  // the missing value reads as 0
    EXPECT_NEAR(b.pixel(50, 0)[3], 0.2f + 0.4f * 0.505f, 1e-5);
    // A single short stop and a short solid colour fill the rest with 0.
    Gradient one;
    one.stops = {{{0.5f}, 0.0f}};
    const FloatBuffer o = render_gradient_fill(one, {0, 0, 2, 2}, 3, 10, 10);
    EXPECT_EQ(o.pixel(1, 1)[0], 0.5f);
    EXPECT_EQ(o.pixel(1, 1)[2], 0.0f);
    EXPECT_EQ(o.pixel(1, 1)[3], 1.0f);
    const FloatBuffer s = render_gradient_fill(SolidFill{{0.25f, 0.75f}}, {3, 3, 5, 4}, 4, 10, 10);
    EXPECT_EQ(s.data, (std::vector<float>{0.25f, 0.75f, 0, 0, 1, 0.25f, 0.75f, 0, 0, 1}));
    EXPECT_TRUE(render_gradient_fill(SolidFill{{1}}, {5, 5, 5, 9}, 1, 10, 10).data.empty());
}

TEST(FillRendering, PatternsRepeatWithoutSeams) {
    auto pool = test_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::gray, SampleDepth::f32);
    FloatBuffer t = FloatBuffer::filled(10, 10, 2, 1.0f);
    for (std::size_t y = 0; y < 10; ++y)
        for (std::size_t x = 0; x < 10; ++x) t.pixel(x, y)[0] = float(y * 10 + x) / 100.0f;
    img.write_buffer(0, 0, t);
    PatternFill p{img, 10, 10, 2.0f};
    const FloatBuffer b = render_gradient_fill(p, {-40, -40, 40, 40}, 1, 100, 100);
    for (std::size_t y = 0; y < 80; ++y)
        for (std::size_t x = 0; x < 60; ++x) {
            ASSERT_EQ(b.pixel(x, y)[0], b.pixel(x + 20, y)[0]);  // every 20 pixels
        }
    // Pixel -1 continues the repetition: it shows pattern column 9 (at scale 2, x / 2 = -0.5).
    EXPECT_EQ(b.pixel(39, 40)[0], t.pixel(9, 0)[0]);
    EXPECT_EQ(b.pixel(40, 40)[0], t.pixel(0, 0)[0]);
    EXPECT_EQ(b.pixel(41, 40)[0], t.pixel(0, 0)[0]);
    EXPECT_EQ(b.pixel(42, 40)[0], t.pixel(1, 0)[0]);
    EXPECT_EQ(b.pixel(42, 40)[1], 1.0f);
    // A pattern of fewer channels than the document: missing colour values read as 0.
    const FloatBuffer rgb = render_gradient_fill(p, {0, 0, 4, 4}, 3, 100, 100);
    EXPECT_EQ(rgb.pixel(2, 0)[0], t.pixel(1, 0)[0]);
    EXPECT_EQ(rgb.pixel(2, 0)[1], 1.0f);  // the pattern's alpha, read as a colour
    EXPECT_EQ(rgb.pixel(2, 0)[2], 0.0f);
    EXPECT_EQ(rgb.pixel(2, 0)[3], 1.0f);
}

TEST(ColourFill, OverTilesAndThroughCoverage) {
    auto pool = test_pool();
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer old = FloatBuffer::filled(600, 300, 4, 0.0f);
    for (std::size_t i = 0; i < 600 * 300; ++i) old.data[i * 4] = 1, old.data[i * 4 + 3] = 1;
    img.write_buffer(0, 0, old);
    // Whole tiles without coverage become the plain colour with alpha 1 whatever was there.
    fill_rect_with_colour(img, nullptr, {0, 0, 512, 256}, std::vector<float>{0, 1});
    const FloatBuffer t = img.read_rect({0, 0, 512, 256});
    for (std::size_t i = 0; i < 512 * 256; ++i) {
        ASSERT_EQ(t.data[i * 4], 0.0f);
        ASSERT_EQ(t.data[i * 4 + 1], 1.0f);
        ASSERT_EQ(t.data[i * 4 + 2], 0.0f);  // short colour list: 0
        ASSERT_EQ(t.data[i * 4 + 3], 1.0f);
    }
    EXPECT_EQ(img.read_rect({512, 0, 513, 1}).data[0], 1.0f);  // outside unchanged
    // Coverage 0.5 over an opaque pixel of another colour: the mean; over transparency: the
    // colour with alpha 0.5.
    TiledImage half = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::f32);
    half.write_buffer(0, 0, FloatBuffer{{0, 0, 1, 1}, 1, 1, 4});
    const std::vector<float> cov(4, 0.5f);
    fill_rect_with_colour(half, &cov, {0, 0, 2, 2}, std::vector<float>{1, 0, 0});
    const FloatBuffer h = half.read_rect({0, 0, 2, 1});
    EXPECT_FLOAT_EQ(h.data[0], 0.5f);
    EXPECT_FLOAT_EQ(h.data[2], 0.5f);
    EXPECT_FLOAT_EQ(h.data[3], 1.0f);
    EXPECT_FLOAT_EQ(h.data[4], 1.0f);
    EXPECT_FLOAT_EQ(h.data[7], 0.5f);
    // Without alpha: a quarter of the way.
    TiledImage mask = TiledImage::new_mask_filled(pool, 0.2f);
    const std::vector<float> q(1, 0.25f);
    fill_rect_with_colour(mask, &q, {3, 3, 4, 4}, std::vector<float>{1.0f});
    EXPECT_NEAR(mask.read_rect({3, 3, 4, 4}).data[0], 0.4f, 0.003f);
}

TEST(MaskCoverage, LayerAndVectorMasks) {
    auto pool = test_pool();
    Document d = make_doc(8, 8);
    Layer l = Layer::make(1, "l", PixelContent{TiledImage::new_layer_image(pool, d.mode, d.depth)});
    const Rect r{0, 0, 8, 8};
    EXPECT_FALSE(layer_mask_coverage(l, r));
    l.mask = Mask::create(pool, false);
    l.mask->density = 0.4f;
    auto c = layer_mask_coverage(l, r);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ((*c)[5], 0.6f);
    l.mask->enabled = false;
    EXPECT_FALSE(layer_mask_coverage(l, r));
    using K = PathElement::Kind;
    VectorMask vm;
    vm.path = {{K::move, {PointF{0, 0}}},
               {K::line, {PointF{4, 0}}},
               {K::line, {PointF{4, 8}}},
               {K::line, {PointF{0, 8}}},
               {K::close, {}}};
    l.vector_mask = vm;
    c = layer_mask_coverage(l, r);
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)[1], 1.0f);
    EXPECT_EQ((*c)[6], 0.0f);
    // Both masks multiply.
    l.mask->enabled = true;
    c = layer_mask_coverage(l, r);
    EXPECT_FLOAT_EQ((*c)[1], 0.6f);
    EXPECT_EQ((*c)[6], 0.0f);
    // An inverted empty path reveals everything; a disabled vector mask counts as absent.
    l.mask.reset();
    l.vector_mask->path.clear();
    l.vector_mask->inverted = true;
    c = layer_mask_coverage(l, r);
    EXPECT_EQ(*c, std::vector<float>(64, 1.0f));
    l.vector_mask->enabled = false;
    EXPECT_FALSE(layer_mask_coverage(l, r));
}
