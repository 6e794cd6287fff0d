// The pattern tile of pattern layers, pixel by pixel against the kinds' shapes, and the fills a
// new fill layer starts with.
#include <gtest/gtest.h>

#include <functional>

#include "corvel_app/ops_live/fill_layers.h"
#include "fixtures.h"
#include "raster/composite.h"

namespace corvel_app::ops {
namespace {

using raster::ColourMode;
using raster::SampleDepth;

// Whether colour A covers the pixel, straight from the description of each kind.
using Painted = std::function<bool(int x, int y)>;

// The predicates restate each shape independently of the builder, so a changed square, band or
// line width shows up as a wrong pixel. PatternKind(9) is no named kind here and must come out as
// the checkerboard, which pins the fallback for an out-of-range value.
TEST(PatternTile, EveryPixelOfTheBoxKindsIsTheirColourOrTheBackground) {
    struct Case {
        PatternKind kind;
        Painted a;
    } cases[] = {
        {PatternKind::checkerboard,
         [](int x, int y) { return (x < 16 && y < 16) || (x >= 16 && y >= 16); }},
        {PatternKind::stripes, [](int, int y) { return y < 12; }},
        {PatternKind::grid, [](int x, int y) { return x < 2 || y < 2; }},
        {PatternKind(9), [](int x, int y) { return (x < 16 && y < 16) || (x >= 16 && y >= 16); }},
    };
    const std::vector<float> a = {0.2f, 0.4f, 0.6f}, b = {1, 1, 0};
    for (const Case& c : cases) {
        const raster::PatternFill p = build_pattern_tile(live_test::pool(), ColourMode::rgb,
                                                         SampleDepth::u16, c.kind, a, b, 2.5f);
        // The scale travels with the fill and does not resize the tile: 2.5 still yields 32 by 32
        // pixels.
        EXPECT_EQ(p.width, 32u);
        EXPECT_EQ(p.height, 32u);
        EXPECT_EQ(p.scale, 2.5f);
        EXPECT_EQ(p.image.depth(), SampleDepth::u16);
        // One column and one row more than the tile are read, so that the loops also see the
        // pixels just past its edge.
        const raster::FloatBuffer px = p.image.read_rect({0, 0, 33, 33});
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 33; ++x) {
                const float* v = px.pixel(std::size_t(x), std::size_t(y));
                if (x == 32 || y == 32) {
                    ASSERT_EQ(v[3], 0.0f) << "the tile stops at 32: " << x << ", " << y;
                    continue;
                }
                const std::vector<float>& want = c.a(x, y) ? a : b;
                // The tolerance leaves room for 16-bit rounding, whose step is 1/65535, about
                // 0.000015.
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(v[ch], want[std::size_t(ch)], 1e-4)
                        << int(c.kind) << " at " << x << ", " << y;
                ASSERT_EQ(v[3], 1.0f);
            }
    }
}

// Colours 1 and 0 in a gray tile make the disc readable from the first channel alone; the second
// channel is alpha.
TEST(PatternTile, DotsAreADiscBuiltRowByRow) {
    const std::vector<float> a = {1}, b = {0};
    const raster::PatternFill p = build_pattern_tile(live_test::pool(), ColourMode::gray,
                                                     SampleDepth::u8, PatternKind::dots, a, b, 1);
    const raster::FloatBuffer px = p.image.read_rect({0, 0, 32, 32});
    ASSERT_EQ(px.channels, 2u);
    std::vector<std::pair<int, int>> spans(32, {-1, -1});  // [first, last + 1) per row
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Halfway between the two colours, so 8-bit rounding cannot move a pixel to the other
            // side.
            if (px.pixel(std::size_t(x), std::size_t(y))[0] < 0.5f) continue;
            auto& s = spans[std::size_t(y)];
            if (s.first < 0) s.first = x;
            // s.second is one past the last painted pixel, so it must equal x when the row goes
            // on. Pixels 13, 14 and 16 would fail at 16, where s.second is 15.
            ASSERT_EQ(s.second < 0 || s.second == x, true) << "one span per row, row " << y;
            s.second = x + 1;
        }
    for (int y = 0; y < 32; ++y) {
        // Sixteen rows, 8 to 23, lie evenly about the tile's middle at 16; row y mirrors row 31 -
        // y, as 8 does 23. Rows outside keep the -1 they started with.
        const bool carries = y >= 8 && y <= 23;
        EXPECT_EQ(spans[std::size_t(y)].first >= 0, carries) << "row " << y;
        EXPECT_EQ(spans[std::size_t(y)], spans[std::size_t(31 - y)]) << "symmetric, row " << y;
    }
    // Row 15 has its centre 0.5 above the middle: the half width is sqrt(64 - 0.25) = 7.98, from
    // 8.02 to 23.98, which paints pixels 8 to 23.
    EXPECT_EQ(spans[15], (std::pair{8, 24}));
    EXPECT_EQ(spans[8], (std::pair{13, 19}));  // e = -7.5: w = 2.78, 13.2 to 18.8
}

TEST(PatternTile, ColourValuesFollowTheMode) {
    // A CMYK tile takes four values and is opaque; a short colour reads its missing values as 0.
    const std::vector<float> a = {0.1f, 0.2f, 0.3f, 0.4f}, b = {0.5f};
    const raster::PatternFill p = build_pattern_tile(
        live_test::pool(), ColourMode::cmyk, SampleDepth::f32, PatternKind::stripes, a, b, 1);
    const raster::FloatBuffer px = p.image.read_rect({0, 0, 32, 32});
    // Four inks and the alpha.
    ASSERT_EQ(px.channels, 5u);
    // Row 3 lies in the first stripe (y below 12) and row 20 in the second, so the two reads show
    // a and then b. Exact equality works because f32 samples are stored without rounding.
    EXPECT_EQ(std::vector<float>(px.pixel(3, 3), px.pixel(3, 3) + 5),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(std::vector<float>(px.pixel(3, 20), px.pixel(3, 20) + 5),
              (std::vector<float>{0.5f, 0, 0, 0, 1}));
}

TEST(FillLayers, NewFillsAndTheLayerTheyMake) {
    raster::Document d = live_test::make_doc(80, 40);
    const std::vector<float> main = {1, 0, 0}, second = {0, 0, 1};
    struct Case {
        FillKind kind;
        // Composited pixels: (x, y) and the colour expected there.
        std::vector<std::pair<std::pair<int, int>, std::vector<float>>> at;
    } cases[] = {
        {FillKind::solid, {{{0, 0}, {1, 0, 0}}, {{79, 39}, {1, 0, 0}}}},
        // The pattern repeats every 32 pixels: main in the top-left square, second beside it.
        {FillKind::pattern,
         {{{8, 8}, {1, 0, 0}},
          {{40, 8}, {1, 0, 0}},
          {{72, 8}, {1, 0, 0}},
          {{20, 8}, {0, 0, 1}},
          {{8, 20}, {0, 0, 1}},
          {{20, 20}, {1, 0, 0}}}},
        // Bottom to top over the full height: main at the bottom, second at the top.
        {FillKind::gradient, {{{40, 39}, {0.9875f, 0, 0.0125f}}, {{40, 0}, {0.0125f, 0, 0.9875f}}}},
    };
    for (const Case& c : cases) {
        // A fresh clone for each case keeps d without layers, so the count of 2 below holds each
        // time.
        raster::Document doc = d.shallow_clone();
        // Read before the painted layer is added, since that layer takes this id and moves the
        // counter on. Afterwards the counter would name a layer that does not exist yet.
        const std::uint32_t base = doc.next_layer_id;
        // Opaque green underneath: the expected colours all have green 0, so a fill that left a
        // pixel uncovered would show.
        live_test::add_painted_layer(doc, [](std::uint32_t, std::uint32_t) {
            return std::array<float, 4>{0, 1, 0, 1};
        });
        const std::uint32_t id =
            add_fill_layer(doc, base, "Fill", new_layer_fill(doc, c.kind, main, second));
        ASSERT_EQ(doc.layers.size(), 2u);
        EXPECT_EQ(doc.layers.back().id, id);
        EXPECT_EQ(doc.layers.back().name, "Fill");
        EXPECT_EQ(doc.layers.back().opacity, 1.0f);
        for (const auto& [p, want] : c.at) {
            const auto [x, y] = p;
            // Colours are taken at pixel centres: in a picture 40 high, row 39 sits at 39.5 / 40 =
            // 0.9875 and row 0 at 0.5 / 40 = 0.0125, the shares of main in the gradient case.
            const raster::FloatBuffer px = raster::composite_rect(doc, {x, y, x + 1, y + 1});
            for (std::size_t ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(px.data[ch], want[ch], 0.01)
                    << int(c.kind) << " at " << x << ", " << y << " channel " << ch;
        }
    }
}

}  // namespace
}  // namespace corvel_app::ops
