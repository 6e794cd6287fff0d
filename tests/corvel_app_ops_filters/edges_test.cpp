// The picture's edges: a layer that covers the picture is filtered as if its edge pixels went
// on beyond them, so it keeps its extent and its opaque border and a flat one stays flat,
// while a layer that ends inside the picture still spreads into its transparent surroundings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "corvel_app/ops/filters/engine.h"
#include "raster/tile_filters.h"
#include "support.h"

namespace edges_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

constexpr std::int32_t W = 300, H = 200;  // two tiles across, the right one partly outside
const Rect canvas{0, 0, W, H};

enum class Fill { flat, ramp_across, ramp_down, edge };
const char* fill_name(Fill f) {
    switch (f) {
        case Fill::flat:
            return "flat";
        case Fill::ramp_across:
            return "ramp across";
        case Fill::ramp_down:
            return "ramp down";
        case Fill::edge:
            return "edge";
    }
    return "";
}

float fill_value(Fill f, unsigned c, std::int64_t x, std::int64_t y) {
    switch (f) {
        case Fill::flat:
            return float(120 + 40 * c) / 255.0f;  // 120, 160, 200
        case Fill::ramp_across:
            return float(30 + c * 20 + (160 * (x + 40)) / (W + 80)) / 255.0f;
        case Fill::ramp_down:
            return float(30 + c * 20 + (160 * (y + 30)) / (H + 60)) / 255.0f;
        case Fill::edge:
            return float(x < W / 2 ? 60 + 20 * c : 200 - 20 * c) / 255.0f;
    }
    return 0;
}

// An opaque 8-bit RGB layer over `r`.
TiledImage opaque_layer(Fill f, const Rect& r) {
    TiledImage img = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), 4, 1.0f);
    for (std::uint32_t y = 0; y < r.height(); ++y)
        for (std::uint32_t x = 0; x < r.width(); ++x)
            for (unsigned c = 0; c < 3; ++c)
                b.pixel(x, y)[c] = fill_value(f, c, r.x0 + std::int64_t(x), r.y0 + std::int64_t(y));
    img.write_buffer(r.x0, r.y0, b);
    return img;
}

TiledImage filtered(TiledImage img, int kind) {
    const cf::FilterColours colours{{0.1f, 0.3f, 0.5f}, {0.9f, 0.8f, 0.7f}};
    cf::run_filter(img, cf::filter_default_values(cf::FilterKind(kind)), nullptr, W, H, colours);
    return img;
}

// What each filter does to the picture's inside, which tells what its edges must show.
struct Kind {
    int kind;
    bool keeps_flat;  // a flat picture comes out as it went in
    bool flat_even;   // a flat picture comes out as one colour (maybe another)
    bool same_rows;   // the result of a picture that does not change down it does not either
    bool in_range;    // every result lies between the darkest and the brightest input
    bool opaque;      // an opaque layer stays opaque and keeps its extent
};
// clang-format off
const Kind kinds[] = {
    // kind keeps  even   rows   range  opaque
    {0,    true,  true,  true,  true,  true},   // Blur
    {1,    true,  true,  true,  true,  true},   // Even blur
    {2,    true,  true,  true,  true,  true},   // Motion blur
    {3,    true,  true,  false, true,  true},   // Zoom blur
    {4,    true,  true,  true,  true,  true},   // Lens blur
    {5,    true,  true,  false, true,  true},   // Miniature
    {6,    true,  true,  true,  false, true},   // Sharpen edges
    {7,    true,  true,  true,  false, true},   // Sharpen
    {8,    false, true,  true,  false, true},   // Keep fine detail
    {9,    false, false, false, false, true},   // Add grain
    {10,   true,  true,  true,  true,  true},   // Reduce grain
    {11,   true,  true,  true,  true,  true},   // Smooth specks
    {12,   false, true,  true,  false, true},   // Find edges
    {13,   false, true,  true,  false, true},   // Emboss
    {14,   false, true,  true,  false, true},   // Glow
    {15,   false, true,  true,  false, true},   // Soft darken
    {16,   false, true,  true,  false, true},   // Comic
    {17,   false, true,  true,  false, true},   // Solarize
    {18,   false, false, false, false, true},   // Vignette
    {19,   true,  true,  false, true,  true},   // Twirl
    {20,   true,  true,  false, true,  true},   // Pinch or bulge
    {21,   true,  true,  false, true,  true},   // Waves
    {22,   true,  true,  false, true,  true},   // Glass
    {23,   false, false, false, false, false},  // Shift: uncovers a see-through band
    {24,   true,  true,  true,  true,  true},   // Mosaic
    {25,   true,  true,  false, true,  true},   // Crystals
    {26,   false, false, false, false, true},   // Dots
    {27,   false, false, false, false, true},   // Colour dots
    {28,   false, false, false, false, true},   // Clouds
    {29,   false, false, false, false, true},   // Lens flare
};
// clang-format on
static_assert(std::size(kinds) == cf::filter_count);

bool same_pixel(const FloatBuffer& b, std::size_t x0, std::size_t y0, std::size_t x1,
                std::size_t y1) {
    return std::equal(b.pixel(x0, y0), b.pixel(x0, y0) + b.channels, b.pixel(x1, y1));
}

class CoveringLayer : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CoveringLayer, KeepsItsExtentItsOpaqueBorderAndAFlatPictureFlat) {
    const Kind& k = kinds[std::size_t(GetParam())];
    ASSERT_EQ(k.kind, GetParam());
    for (Fill fill : {Fill::flat, Fill::ramp_across, Fill::ramp_down, Fill::edge}) {
        SCOPED_TRACE(fill_name(fill));
        const TiledImage before = opaque_layer(fill, canvas);
        const TiledImage after = filtered(before, k.kind);
        const FloatBuffer in = read(before, canvas), out = read(after, canvas);
        if (k.opaque) {
            EXPECT_EQ(after.content_bounds(), canvas) << "the layer keeps its extent";
            for (std::size_t i = 3; i < out.data.size(); i += 4)
                ASSERT_EQ(out.data[i], 1.0f) << "see-through at pixel " << i / 4;
        }
        if (fill == Fill::flat) {
            if (k.keeps_flat) {
                EXPECT_EQ(out, in) << "a flat picture stays as it was";
            }
            if (k.flat_even) {
                for (std::size_t y = 0; y < std::size_t(H); ++y)
                    for (std::size_t x = 0; x < std::size_t(W); ++x)
                        ASSERT_TRUE(same_pixel(out, x, y, 0, 0)) << x << ", " << y;
            }
        }
        // A picture that does not change down it (across it) gives a result that does not
        // either: the top and bottom rows are no frame of their own.
        if (k.same_rows && fill != Fill::flat) {
            const bool down = fill == Fill::ramp_down;
            for (std::size_t y = 0; y < std::size_t(H); ++y)
                for (std::size_t x = 0; x < std::size_t(W); ++x) {
                    const std::size_t mx = down ? std::size_t(W / 2) : x;
                    const std::size_t my = down ? y : std::size_t(H / 2);
                    ASSERT_TRUE(same_pixel(out, x, y, mx, my)) << x << ", " << y;
                }
        }
        if (k.in_range) {
            float lo = 1, hi = 0;
            for (std::size_t i = 0; i < in.data.size(); ++i)
                if (i % 4 != 3) lo = std::min(lo, in.data[i]), hi = std::max(hi, in.data[i]);
            for (std::size_t i = 0; i < out.data.size(); ++i)
                if (i % 4 != 3) {
                    ASSERT_GE(out.data[i], lo) << "pixel " << i / 4;
                    ASSERT_LE(out.data[i], hi) << "pixel " << i / 4;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CoveringLayer, ::testing::Range(0, int(cf::filter_count)),
                         [](const auto& info) {
                             return std::string(cf::filter_id(cf::FilterKind(info.param)));
                         });

TEST(PictureEdges, OnlyTheSidesWhereTheContentReachesThePictureAreHeld) {
    const Rect none = raster::unheld_plane;
    struct Row {
        const char* name;
        Rect content;
        Rect held;
    } rows[] = {
        {"covering", canvas, canvas},
        {"larger than the picture", {-40, -30, W + 40, H + 30}, {-40, -30, W + 40, H + 30}},
        {"the left half", {0, 0, W / 2, H}, {0, 0, none.x1, H}},
        {"a strip along the bottom",
         {20, H - 10, W - 20, H + 5},
         {none.x0, none.y0, none.x1, H + 5}},
        {"inside the picture", {100, 60, 180, 120}, none},
        {"all of it left of the picture", {-200, 0, -10, H}, none},
        {"touching the left edge from outside", {-50, 0, 0, H}, none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cf::held_edges(opaque_layer(Fill::flat, r.content), W, H), r.held);
    }
    // Stored tiles that hold no content (a float plane whose alpha is not a number there): the
    // sides come from the tiles further in that do, wherever the content lies within them.
    const Rect around{-600, -520, W + 600, H + 530};
    const Row inside_clear[] = {
        {"covering, contentless tiles around it", canvas, canvas},
        {"a strip along the bottom, contentless tiles around it",
         {20, H - 10, W - 20, H + 5},
         {none.x0, none.y0, none.x1, H + 5}},
        {"off the tile grid, contentless tiles around it",
         {-300, -270, 5, 7},
         {-300, -270, none.x1, none.y1}},
        {"nothing but contentless tiles", {}, none},
    };
    for (const Row& r : inside_clear) {
        SCOPED_TRACE(r.name);
        TiledImage img = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::f32);
        FloatBuffer clear = FloatBuffer::filled(around.width(), around.height(), 4, 0.5f);
        for (std::size_t i = 3; i < clear.data.size(); i += 4) clear.data[i] = std::nanf("");
        img.write_buffer(around.x0, around.y0, clear);
        if (!r.content.empty())
            img.write_buffer(r.content.x0, r.content.y0,
                             FloatBuffer::filled(r.content.width(), r.content.height(), 4, 1.0f));
        ASSERT_EQ(img.tile_count(), TiledImage::tiles_in_rect(around).size());
        EXPECT_EQ(img.content_bounds(), r.content.empty() ? Rect{} : r.content);
        EXPECT_EQ(cf::held_edges(img, W, H), r.held);
    }
    const TiledImage empty = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::u8);
    EXPECT_EQ(cf::held_edges(empty, W, H), none);
    EXPECT_EQ(cf::held_edges(opaque_layer(Fill::flat, canvas), 0, 0), none) << "no picture";
}

TEST(PictureEdges, ALayerInsideThePictureSpreadsAsTheNeighbourhoodOpsDo) {
    const Rect patch{100, 60, 180, 120};
    struct Row {
        int kind;
        std::vector<raster::TileFilter> ops;
        bool grows;  // across both sides (a median keeps an opaque patch's outline)
    } rows[] = {
        {0, {raster::gaussian_filter(4)}, true},
        {1, {raster::box_filter(4)}, true},
        {2, {raster::motion_filter(0, 20)}, true},
        {4, {raster::box_filter(4), raster::gaussian_filter(0.35f * 6)}, true},
        {11, {raster::median_filter(2)}, false},
        {24, {raster::mosaic_filter(12)}, false},
    };
    const Rect wide{0, 0, 512, 256};
    for (const Row& r : rows) {
        SCOPED_TRACE(cf::filter_id(cf::FilterKind(r.kind)));
        const TiledImage before = opaque_layer(Fill::edge, patch);
        TiledImage expected = before;
        for (const raster::TileFilter& op : r.ops) raster::apply_tile_filter(expected, nullptr, op);
        const TiledImage got = filtered(before, r.kind);
        EXPECT_EQ(read(got, wide), read(expected, wide));
        const Rect b = got.content_bounds();
        if (r.grows) {
            EXPECT_TRUE(b.x0 < patch.x0 && b.x1 > patch.x1) << "the layer grows";
        }
    }
}

TEST(PictureEdges, ALayerOverPartOfThePictureSpreadsOnlyWhereItEndsInside) {
    const Rect left{0, 0, W / 2, H};
    const TiledImage after = filtered(opaque_layer(Fill::flat, left), 0);
    const Rect b = after.content_bounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, H);
    EXPECT_GT(b.x1, W / 2) << "the blur spreads across its inner edge";
    const FloatBuffer out = read(after, Rect{0, 0, 10, H});
    for (std::size_t y = 0; y < std::size_t(H); ++y)
        ASSERT_EQ(out.pixel(0, y)[3], 1.0f) << "the picture's left edge stays opaque at " << y;
    EXPECT_LT(read(after, Rect{W / 2, H / 2, W / 2 + 1, H / 2 + 1}).data[3], 1.0f);
}

TEST(PictureEdges, LayersLargerThanThePictureAndMasksKeepTheirEdgesToo) {
    const Rect large{-40, -30, W + 40, H + 30};
    const TiledImage before = opaque_layer(Fill::flat, large);
    for (int kind : {0, 7, 11}) {
        SCOPED_TRACE(kind);
        const TiledImage after = filtered(before, kind);
        EXPECT_EQ(read(after, large), read(before, large));
        EXPECT_EQ(after.content_bounds(), large);
    }
    // A mask painted over the whole picture: its edge keeps its value through a blur.
    TiledImage mask(pool(), ColourMode::gray, SampleDepth::u8, 0, 0.0f);
    mask.write_buffer(0, 0, FloatBuffer::filled(W, H, 1, 0.8f));
    const TiledImage blurred = filtered(mask, 0);
    EXPECT_EQ(read(blurred, canvas), read(mask, canvas));
    EXPECT_EQ(blurred.content_bounds(), canvas);
}

}  // namespace edges_test
