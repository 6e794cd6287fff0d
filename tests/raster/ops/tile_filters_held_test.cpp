// Tile filters held at a rectangle: beyond it they read the nearest pixel inside and write
// nothing. The oracle is the same filter on a plane whose content really goes on beyond the
// rectangle with its edge pixels repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "helpers.h"
#include "raster/tile_filters.h"

namespace tile_filters_held_test {

using namespace rops_test;

namespace {

float sample(std::int64_t x, std::int64_t y, unsigned c) {
    return float((x * 7 + y * 13 + c * 29) % 97) / 96.0f;
}

// Pixel (x, y) of the content cut to `r`, continued beyond it by its nearest pixel.
float continued(const Rect& r, std::int64_t x, std::int64_t y, unsigned c) {
    return sample(std::clamp<std::int64_t>(x, r.x0, r.x1 - 1),
                  std::clamp<std::int64_t>(y, r.y0, r.y1 - 1), c);
}

// An 8-bit RGBA layer over `fill` whose pixels are the content of `r` continued; alpha from
// 0.4 to 1 so that premultiplication matters.
TiledImage layer(const std::shared_ptr<TilePool>& p, const Rect& r, const Rect& fill) {
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(fill.width(), fill.height(), 4, 0.0f);
    for (std::uint32_t y = 0; y < fill.height(); ++y)
        for (std::uint32_t x = 0; x < fill.width(); ++x) {
            float* v = b.pixel(x, y);
            for (unsigned c = 0; c < 4; ++c)
                v[c] = continued(r, fill.x0 + std::int64_t(x), fill.y0 + std::int64_t(y), c);
            v[3] = 0.4f + 0.6f * v[3];
        }
    img.write_buffer(fill.x0, fill.y0, b);
    return img;
}

TileFilter noise_filter_normal() {
    return noise_filter(40, 1234, true, false);
}

struct Named {
    const char* name;
    TileFilter f;
};

}  // namespace

TEST(ContinueEdges, EveryPixelOutsideIsItsNearestInside) {
    struct Row {
        const char* name;
        Rect held;
    } rows[] = {
        {"inside on all sides", {3, 2, 9, 6}},
        {"left and top only", {3, 2, INT32_MAX, INT32_MAX}},
        {"right and bottom beyond the buffer", {-5, -5, 8, 30}},
        {"one pixel", {5, 4, 6, 5}},
        {"covering the buffer", {-10, -10, 40, 40}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FloatBuffer b = FloatBuffer::filled(12, 9, 2, 0.0f);
        for (std::size_t y = 0; y < b.height; ++y)
            for (std::size_t x = 0; x < b.width; ++x)
                for (unsigned c = 0; c < 2; ++c) b.pixel(x, y)[c] = sample(x, y, c);
        // The buffer's pixel (0, 0) stands at (-2, -1) of the plane.
        continue_edges(b, -2, -1, r.held);
        for (std::int64_t y = 0; y < 9; ++y)
            for (std::int64_t x = 0; x < 12; ++x) {
                const std::int64_t ax = x - 2, ay = y - 1;
                const std::int64_t sx = std::clamp<std::int64_t>(ax, r.held.x0, r.held.x1 - 1);
                const std::int64_t sy = std::clamp<std::int64_t>(ay, r.held.y0, r.held.y1 - 1);
                for (unsigned c = 0; c < 2; ++c)
                    ASSERT_EQ(b.pixel(std::size_t(x), std::size_t(y))[c], sample(sx + 2, sy + 1, c))
                        << x << ", " << y;
            }
    }
    // A rectangle that misses the buffer leaves it alone.
    FloatBuffer b = FloatBuffer::filled(4, 4, 1, 0.25f);
    b.data[5] = 0.75f;
    const FloatBuffer before = b;
    continue_edges(b, 0, 0, {10, 10, 20, 20});
    EXPECT_EQ(b, before);
}

namespace {

// Each filter held at `held` on the content cut to it gives there the pixels of the same filter
// on the oracle, whose content goes on `beyond` pixels past every side (more than its apron),
// and writes nothing beyond it.
void expect_read_on_as_continued(std::span<const Named> kinds, const Rect& held,
                                 std::int32_t beyond) {
    auto p = pool();
    const TiledImage cut = layer(p, held, held);
    const TiledImage going_on =
        layer(p, held, {held.x0 - beyond, held.y0 - beyond, held.x1 + beyond, held.y1 + beyond});
    const Rect wide{held.x0 - 256, held.y0 - 256, held.x1 + 256, held.y1 + 256};
    for (const Named& k : kinds) {
        SCOPED_TRACE(k.name);
        TiledImage a = cut, b = going_on;
        apply_tile_filter(a, nullptr, k.f, held);
        apply_tile_filter(b, nullptr, k.f);
        EXPECT_EQ(a.read_rect(held), b.read_rect(held));
        // Beyond the held rectangle the plane is as it was: nothing at all.
        FloatBuffer outside = a.read_rect(wide);
        for (std::size_t y = 0; y < outside.height; ++y)
            for (std::size_t x = 0; x < outside.width; ++x) {
                const std::int64_t ax = wide.x0 + std::int64_t(x), ay = wide.y0 + std::int64_t(y);
                if (ax >= held.x0 && ax < held.x1 && ay >= held.y0 && ay < held.y1) continue;
                ASSERT_EQ(outside.pixel(x, y)[3], 0.0f) << ax << ", " << ay;
            }
        EXPECT_EQ(a.content_bounds(), held);
    }
}

}  // namespace

TEST(HeldTileFilters, ReadOnAsIfTheEdgePixelsContinuedAndWriteNothingBeyond) {
    const Named kinds[] = {
        {"gaussian", gaussian_filter(3)},   {"box", box_filter(4)},
        {"motion", motion_filter(30, 16)},  {"unsharp", unsharp_filter(150, 2, 0)},
        {"high pass", high_pass_filter(4)}, {"noise", noise_filter_normal()},
        {"median", median_filter(3)},       {"emboss", emboss_filter(135, 3, 100)},
    };
    expect_read_on_as_continued(kinds, {0, 0, 300, 200}, 80);
}

// Blurs wide enough to be worked in bands streamed down the rows: the rows above and below the
// held rectangle are its edge rows, its edge columns go on to the sides, and a band that starts
// or ends beyond it reads them too.
TEST(HeldTileFilters, AWideBlurReadsOnAsIfTheEdgePixelsContinued) {
    const Named kinds[] = {{"gaussian 45", gaussian_filter(45)}, {"box 140", box_filter(140)}};
    expect_read_on_as_continued(kinds, {30, 20, 590, 450}, 340);
}

TEST(HeldTileFilters, AMosaicCellCutByTheEdgeAveragesItsOwnPixels) {
    auto p = pool();
    const Rect held{0, 0, 301, 203};  // the last cells across and down are cut
    TiledImage img = layer(p, held, held);
    const TiledImage before = img;
    apply_tile_filter(img, nullptr, mosaic_filter(10), held);
    for (const Rect cell : {Rect{300, 200, 301, 203}, Rect{0, 200, 10, 203}, Rect{300, 0, 301, 10},
                            Rect{40, 50, 50, 60}}) {
        // The straight mean of the premultiplied pixels, divided back.
        const FloatBuffer in = before.read_rect(cell);
        double sum[4] = {};
        for (std::size_t i = 0; i < in.data.size(); i += 4) {
            for (unsigned c = 0; c < 3; ++c) sum[c] += in.data[i + c] * in.data[i + 3];
            sum[3] += in.data[i + 3];
        }
        const FloatBuffer out = img.read_rect(cell);
        for (std::size_t i = 0; i < out.data.size(); i += 4) {
            const double n = double(in.data.size() / 4);
            for (unsigned c = 0; c < 3; ++c)
                EXPECT_NEAR(out.data[i + c], sum[c] / sum[3], 0.6 / 255) << cell.x0 << ", " << c;
            EXPECT_NEAR(out.data[i + 3], sum[3] / n, 0.6 / 255);
        }
    }
}

TEST(HeldTileFilters, UnheldSidesSpreadAsBefore) {
    auto p = pool();
    const Rect content{0, 0, 150, 200};
    const TiledImage img = layer(p, content, content);
    TiledImage held = img, free = img;
    // Held on the left, top and bottom; the right side ends inside the picture.
    apply_tile_filter(held, nullptr, gaussian_filter(3), {0, 0, INT32_MAX, 200});
    apply_tile_filter(free, nullptr, gaussian_filter(3));
    const Rect b = held.content_bounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, 200);
    EXPECT_GT(b.x1, 150);
    EXPECT_LE(b.x1, 150 + tile_filter_apron(gaussian_filter(3)));
    // Away from the held sides the two agree.
    const Rect inner{60, 40, 200, 160};
    EXPECT_EQ(held.read_rect(inner), free.read_rect(inner));
}

}  // namespace tile_filters_held_test
