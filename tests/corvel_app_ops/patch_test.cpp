#include "corvel_app/ops/patch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/ops/layer_tree.h"
#include "fixtures.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;
using raster::FloatBuffer;

namespace {

FloatBuffer grey(std::size_t w, std::size_t h, const std::vector<float>& v) {
    FloatBuffer b = FloatBuffer::filled(w, h, 1, 0);
    b.data = v;
    return b;
}

// A layer whose every pixel right of x = 50 is 0.1 brighter than the one 50 px to its left,
// with a bright spot in [70, 80) x [30, 40).
raster::TiledImage textured_layer() {
    FloatBuffer b = FloatBuffer::filled(160, 80, 4, 0);
    for (std::size_t y = 0; y < 80; ++y)
        for (std::size_t x = 0; x < 160; ++x) {
            float* p = b.pixel(x, y);
            const float base = 0.2f + 0.004f * float(x % 50) + 0.003f * float(y);
            const float lift = x >= 50 ? 0.1f : 0.0f;
            p[0] = base + lift;
            p[1] = 0.5f * base + lift;
            p[2] = 0.3f + lift;
            p[3] = 1.0f;
            if (x >= 70 && x < 80 && y >= 30 && y < 40) p[0] = p[1] = p[2] = 0.95f;
        }
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32);
    img.write_buffer(0, 0, b);
    return img;
}

}  // namespace

// Which pixels count as the area's edge, seen through the offset: the target is 1 at one
// pixel and 0 elsewhere, the source 0, so the offset is 1 / (edge count) when that pixel is on
// the edge and 0 when it is not.
TEST(Patch, EdgePixels) {
    const std::vector<float> hard = {0, 0, 0, 0, 0,  //
                                     0, 1, 1, 1, 0,  //
                                     0, 1, 1, 1, 0,  //
                                     0, 1, 1, 1, 0,  //
                                     0, 0, 0, 0, 0};
    const std::vector<float> soft = {0, 0,     0,     0,     0,  //
                                     0, 0.25f, 0.25f, 0.25f, 0,  //
                                     0, 0.25f, 0.5f,  0.25f, 0,  //
                                     0, 0.25f, 0.25f, 0.25f, 0,  //
                                     0, 0,     0,     0,     0};
    const std::vector<float> full(25, 1.0f);
    struct Case {
        const char* what;
        const std::vector<float>* mask;
        std::size_t hot;  // the pixel where target - source is 1
        float want;
    } cases[] = {
        {"hard: the inner rim counts", &hard, 6, 1.0f / 8},
        {"hard: the middle does not", &hard, 12, 0.0f},
        {"hard: unselected pixels never", &hard, 0, 0.0f},
        {"soft: each partly selected pixel once", &soft, 12, 1.0f / 9},
        {"full: the rectangle's border counts", &full, 0, 1.0f / 16},
        {"full: inside the border not", &full, 12, 0.0f},
    };
    for (const Case& c : cases) {
        FloatBuffer t = FloatBuffer::filled(5, 5, 2, 0), s = FloatBuffer::filled(5, 5, 2, 0);
        t.data[c.hot * 2] = 1.0f;
        t.data[c.hot * 2 + 1] = -1.0f;
        const auto off = patch_colour_offset(t, s, grey(5, 5, *c.mask));
        ASSERT_EQ(off.size(), 2u);
        EXPECT_FLOAT_EQ(off[0], c.want) << c.what;
        EXPECT_FLOAT_EQ(off[1], -c.want) << c.what;
    }
    // No edge pixel at all: no offset.
    const auto none =
        patch_colour_offset(FloatBuffer::filled(3, 3, 1, 0.5f), FloatBuffer::filled(3, 3, 1, 0),
                            FloatBuffer::filled(3, 3, 1, 0));
    EXPECT_EQ(none, (std::vector<float>{0.0f}));
}

TEST(Patch, BlendBySelection) {
    // Half selected: halfway from the old value to the shifted source, clamped to 0..1.
    const FloatBuffer t = FloatBuffer::filled(2, 1, 1, 0.4f);
    FloatBuffer s = FloatBuffer::filled(2, 1, 1, 0);
    s.data = {0.5f, 0.95f};
    const FloatBuffer out = patch_blend(t, s, grey(2, 1, {0.5f, 1.0f}), {0.1f});
    EXPECT_FLOAT_EQ(out.data[0], 0.4f + 0.5f * (0.6f - 0.4f));
    EXPECT_FLOAT_EQ(out.data[1], 1.0f);
    const FloatBuffer kept = patch_blend(t, s, grey(2, 1, {0.0f, -1.0f}), {0.1f});
    EXPECT_EQ(kept, t);
}

TEST(Patch, DragFiftyPixels) {
    raster::Document d = document(160, 80);
    const auto id = add_pixel_layer(d, textured_layer());
    const raster::TiledImage before = *paint_target(d, id, false).value();
    const raster::TiledImage sel = selection_with({60, 20, 90, 50}, 1.0f);
    // Dragging 50 px to the right takes the pixels 50 px to the left.
    const PatchOffset off = patch_offset({100, 50}, {150, 50});
    EXPECT_EQ(off.dx, -50);
    EXPECT_EQ(off.dy, 0);
    const auto r = patch_area(d, id, sel, off.dx, off.dy);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (raster::Rect{56, 16, 94, 54}));
    const raster::TiledImage& now = *paint_target(d, id, false).value();
    for (int y = 16; y < 54; ++y)
        for (int x = 56; x < 94; ++x) {
            const auto p = pixel(now, x, y);
            const bool selected = x >= 60 && x < 90 && y >= 20 && y < 50;
            if (!selected) {
                ASSERT_EQ(p, pixel(before, x, y)) << x << "," << y;
                continue;
            }
            // The source pixel plus the 0.1 the edge shows: the spot is gone.
            const auto src = pixel(before, x - 50, y);
            for (std::size_t j = 0; j < 3; ++j)
                ASSERT_NEAR(p[j], std::min(src[j] + 0.1f, 1.0f), 1e-5f) << x << "," << y;
            ASSERT_EQ(p[3], 1.0f);
        }
}

TEST(Patch, SourceOffThePicture) {
    // Nothing stored where the source lies: it reads 0, so every selected pixel takes the mean
    // of the area's own edge pixels, alpha included.
    raster::Document d = document(40, 40);
    FloatBuffer b = FloatBuffer::filled(40, 40, 4, 0);
    for (std::size_t i = 0; i < 1600; ++i) {
        b.data[i * 4] = float(i % 7) / 10;
        b.data[i * 4 + 1] = float(i % 11) / 20;
        b.data[i * 4 + 2] = 0.5f;
        b.data[i * 4 + 3] = 0.5f + float(i % 3) / 10;
    }
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32);
    img.write_buffer(0, 0, b);
    const auto id = add_pixel_layer(d, img);
    const auto r = patch_area(d, id, selection_with({10, 10, 20, 20}, 1.0f), -1000, 3);
    ASSERT_TRUE(r);
    std::vector<double> mean(4, 0);
    int n = 0;
    for (std::size_t y = 10; y < 20; ++y)
        for (std::size_t x = 10; x < 20; ++x)
            if (x == 10 || x == 19 || y == 10 || y == 19) {
                ++n;
                for (std::size_t j = 0; j < 4; ++j) mean[j] += b.pixel(x, y)[j];
            }
    const raster::TiledImage& now = *paint_target(d, id, false).value();
    for (const auto& [x, y] : {std::pair{10, 10}, {15, 15}, {19, 12}})
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(pixel(now, x, y)[j], mean[j] / n, 1e-5) << x << "," << y << " " << j;
}

TEST(Patch, Refusals) {
    raster::Document d = document(100, 100);
    const auto id =
        add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 100, 100}, {0.5f, 0.5f, 0.5f, 1}));
    d.layers.back().mask = raster::Mask::create(pool(), true);
    struct Case {
        const char* what;
        raster::TiledImage sel;
        std::uint32_t layer;
        EditRefusal want;
    } cases[] = {
        {"empty selection", raster::TiledImage::new_selection(pool()), id,
         EditRefusal::select_area_first},
        {"selection outside the picture", selection_with({120, 0, 130, 10}, 1.0f), id,
         EditRefusal::select_area_first},
        {"no such layer", selection_with({10, 10, 20, 20}, 1.0f), 42,
         EditRefusal::choose_layer_first},
    };
    const raster::Document before = d;
    for (const Case& c : cases) {
        const auto r = patch_area(d, c.layer, c.sel, 5, 5);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.want) << c.what;
        EXPECT_TRUE(d.layers.back().content_image()->shares_tiles_with(
            *before.layers.back().content_image()));
    }
    // Everything selected (a selection reading 1 without tiles) on a large picture: refused
    // before any buffer is made.
    raster::Document big = document(8000, 5001);
    const auto bid = add_pixel_layer(
        big, raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::u8));
    const auto huge =
        patch_area(big, bid, raster::TiledImage::new_mask_filled(pool(), 1.0f), 10, 0);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), EditRefusal::too_large);
    // The same selection on a small picture patches all of it.
    const auto all = patch_area(d, id, raster::TiledImage::new_mask_filled(pool(), 1.0f), 10, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (raster::Rect{0, 0, 100, 100}));
    // The mask is never the target.
    EXPECT_TRUE(d.layers.back().mask->image.shares_tiles_with(before.layers.back().mask->image));
}

TEST(Patch, OffsetRounding) {
    struct Case {
        raster::PointF p, q;
        std::int32_t dx, dy;
    } cases[] = {
        {{10, 10}, {9.5, 10.5}, 1, -1},  // halves away from zero
        {{0, 0}, {0.49, -0.49}, 0, 0},
        {{0, 0}, {-3e10, 3e10}, INT32_MAX, INT32_MIN},
        {{std::nan(""), 0}, {0, 2.6}, 0, -3},
    };
    for (const Case& c : cases) {
        const PatchOffset o = patch_offset(c.p, c.q);
        EXPECT_EQ(o.dx, c.dx);
        EXPECT_EQ(o.dy, c.dy);
    }
}
