// Shape layers: the coverage each kind draws, the stroke rules and dashes, clipping far outside.
#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/ops_live/render.h"
#include "fixtures.h"

namespace {

using corvel_app::ops::render_shape_layer_pixels;
using live_test::make_doc;
using live_test::sample;
using raster::Rect;
using records::ShapeKind;
using records::ShapeSpec;

// The corners are stored as given, without sorting, which the swapped corners case relies on. A
// fill is always set, so a test that wants a stroke alone, or nothing at all, must reset it.
ShapeSpec spec(ShapeKind kind, double x0, double y0, double x1, double y1) {
    ShapeSpec s;
    s.kind = kind;
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    s.fill = records::Rgb{0.2f, 0.4f, 0.6f};
    return s;
}

TEST(ShapeRender, CoverageBoundsPerKind) {
    const auto doc = make_doc(200, 200);
    struct Case {
        const char* name;
        ShapeSpec s;
        Rect bounds;
    };
    ShapeSpec line = spec(ShapeKind::line, 10, 10, 50, 10);
    // The corners span 0 to 150 while the path spans 20 to 60 by 30 to 70, so the bounds tell
    // which of the two was drawn.
    ShapeSpec path = spec(ShapeKind::rect, 0, 0, 150, 150);
    path.path = "M20,30 L60,30 L60,70 Z";
    ShapeSpec bad_path = spec(ShapeKind::rect, 10, 20, 50, 60);
    bad_path.path = "this is no path";
    ShapeSpec round = spec(ShapeKind::round_rect, 10, 20, 110, 60);
    round.radius = 8;
    // The box has its centre at (70, 60) and half sizes 50 and 40. The lower vertices lie at x =
    // 70 ± 50 cos 30 degrees, about 26.7 and 113.3, which round outwards to columns 26 and 114.
    ShapeSpec tri = spec(ShapeKind::polygon, 20, 20, 120, 100);
    tri.sides = 3;
    const Case cases[] = {
        {"rect", spec(ShapeKind::rect, 10, 20, 50, 60), {10, 20, 50, 60}},
        {"rect, swapped corners", spec(ShapeKind::rect, 50, 60, 10, 20), {10, 20, 50, 60}},
        {"round rect", round, {10, 20, 110, 60}},
        {"ellipse", spec(ShapeKind::ellipse, 20, 40, 120, 80), {20, 40, 120, 80}},
        // Vertex 0 at the top centre; the lower two at y = 60 + 40 sin 30 degrees = 80.
        {"triangle", tri, {26, 20, 114, 80}},
        // Fill colour only, width 0: drawn 4 pixels wide with round caps.
        {"line", line, {8, 8, 52, 12}},
        {"path replaces the kind", path, {20, 30, 60, 70}},
        {"unreadable path falls back", bad_path, {10, 20, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img = render_shape_layer_pixels(doc, c.s);
        EXPECT_EQ(img.content_bounds(), c.bounds);
        // The extra channel is the alpha, stored after the colour channels.
        EXPECT_EQ(img.extra_channels(), 1);
    }
}

TEST(ShapeRender, FillAndStrokeColoursAndCoverage) {
    const auto doc = make_doc(100, 100);
    // The left edge runs through the middle of column 10, which gives the half-covered column
    // checked at the end.
    ShapeSpec s = spec(ShapeKind::rect, 10.5, 10, 40, 40);
    s.stroke = records::Rgb{1, 0, 0};
    s.stroke_width = 4;
    const auto img = render_shape_layer_pixels(doc, s);
    // Inside: the fill colour, opaque.
    EXPECT_FLOAT_EQ(sample(img, 25, 25, 3), 1.0f);
    EXPECT_NEAR(sample(img, 25, 25, 0), 0.2f, 0.003f);
    EXPECT_NEAR(sample(img, 25, 25, 2), 0.6f, 0.003f);
    // On the outline: the stroke, 2 pixels either side of it.
    EXPECT_NEAR(sample(img, 25, 10, 0), 1.0f, 0.003f);
    EXPECT_NEAR(sample(img, 25, 10, 1), 0.0f, 0.003f);
    // The stroke spans y = 8 to 12 around the top edge, so row 8 is fully covered and row 7 not at
    // all.
    EXPECT_FLOAT_EQ(sample(img, 25, 8, 3), 1.0f);
    EXPECT_FLOAT_EQ(sample(img, 25, 7, 3), 0.0f);
    // Round joins: the corner's outer square is cut.
    EXPECT_LT(sample(img, 8, 8, 3), 0.5f);
    // On the left the stroke starts at 10.5 - 2 = 8.5, and the partly covered column 8 still
    // counts. On the right it ends at 40 + 2 = 42.
    EXPECT_EQ(img.content_bounds(), (Rect{8, 8, 42, 42}));

    // A fill edge at x = 10.5 covers half of column 10 (without stroke).
    s.stroke.reset();
    // Row 20 is far from the top and bottom edges, so only the left edge lowers the coverage.
    EXPECT_NEAR(sample(render_shape_layer_pixels(doc, s), 10, 20, 3), 0.5f, 0.01f);
}

TEST(ShapeRender, NothingToDraw) {
    const auto doc = make_doc(100, 100);
    ShapeSpec none = spec(ShapeKind::ellipse, 10, 10, 60, 60);
    none.fill.reset();
    // Copied after the fill was reset, so a stroke colour of width 0 is all it has.
    ShapeSpec zero_width = none;
    zero_width.stroke = records::Rgb{1, 0, 0};
    zero_width.stroke_width = 0;
    // A line with a fill colour is still drawn, 4 pixels wide, as the bounds test shows. Without
    // fill and stroke it has no colour to use.
    ShapeSpec bare_line = spec(ShapeKind::line, 10, 10, 60, 60);
    bare_line.fill.reset();
    for (const ShapeSpec& s : {none, zero_width, bare_line})
        EXPECT_TRUE(render_shape_layer_pixels(doc, s).content_bounds().empty());
}

// The number of sides is held to 3 to 100: 0 and 2 draw the triangle, and 500 draws the same
// pixels as 100.
TEST(ShapeRender, PolygonSidesAreLimited) {
    const auto doc = make_doc(120, 120);
    const Rect r{0, 0, 120, 120};
    auto with_sides = [&](std::uint32_t n) {
        ShapeSpec s = spec(ShapeKind::polygon, 10, 10, 110, 110);
        s.sides = n;
        return render_shape_layer_pixels(doc, s).read_rect(r);
    };
    const auto three = with_sides(3), hundred = with_sides(100);
    EXPECT_EQ(with_sides(0), three);
    EXPECT_EQ(with_sides(2), three);
    EXPECT_EQ(with_sides(500), hundred);
    // Without this, a renderer that ignored the sides would pass the comparisons above.
    EXPECT_NE(three, hundred);
}

TEST(ShapeRender, RadiusBeyondHalfTheSideGivesRoundEnds) {
    const auto doc = make_doc(200, 100);
    ShapeSpec s = spec(ShapeKind::round_rect, 20, 30, 180, 70);
    // The radius is cut to half the shorter side: the box is 40 high, so 1000 becomes 20.
    s.radius = 1000;
    const auto img = render_shape_layer_pixels(doc, s);
    // A stadium: ends are half discs of radius 20 centred at (40, 50) and (160, 50).
    EXPECT_FLOAT_EQ(sample(img, 21, 50, 3), 1.0f);
    EXPECT_FLOAT_EQ(sample(img, 21, 32, 3), 0.0f);
    EXPECT_FLOAT_EQ(sample(img, 100, 31, 3), 1.0f);
    // Checks the test's own geometry. The centre of pixel (22, 33) is about 24.05 from (40, 50),
    // and taking off half a pixel diagonal, 0.71, still leaves more than 20, so its coverage must
    // be exactly 0.
    EXPECT_GT(std::hypot(22.5 - 40, 33.5 - 50) - 0.71, 20.0);  // the whole pixel is outside
    EXPECT_FLOAT_EQ(sample(img, 22, 33, 3), 0.0f);
}

TEST(ShapeRender, DashesOfWidthFive) {
    const auto doc = make_doc(300, 100);
    ShapeSpec s = spec(ShapeKind::line, 10, 50, 210, 50);
    s.fill.reset();
    s.stroke = records::Rgb{0, 0, 0};
    s.stroke_width = 5;
    s.dashed = true;
    const auto img = render_shape_layer_pixels(doc, s);
    const auto row = img.read_rect({0, 50, 300, 51});
    // Runs of covered pixels along the middle row: dashes of 15 with round caps of 2.5.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 300; ++x) {
        const bool on = row.data[std::size_t(x) * 4 + 3] > 0.5f;
        // A run's end is exclusive, so it equals x while the pixels are adjacent. A gap, or the
        // first covered pixel, opens a new run.
        if (on && (runs.empty() || runs.back().second != x))
            runs.push_back({x, x + 1});
        else if (on)
            runs.back().second = x + 1;
    }
    ASSERT_EQ(runs.size(), 8u);  // 200 / 25
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        // Dash i spans 10 + 25 i .. 25 + 25 i, grown by the caps to 7.5 .. 27.5.
        EXPECT_EQ(runs[i].first, 8 + 25 * int(i));
        // Columns 7 and 27 are less than half covered by the cap tips and fall under the
        // threshold, so dash 0 reads as 8 to 27 and dash 1 as 33 to 52.
        EXPECT_EQ(runs[i].second, 27 + 25 * int(i));
    }
    // Caps are round: a cap's tip is thinner than the dash's body.
    const auto col_tip = img.read_rect({7, 40, 8, 60});
    const auto col_body = img.read_rect({17, 40, 18, 60});
    float tip = 0, body = 0;
    // Adding up the alpha of one column gives its covered height in pixels, so the body must come
    // to the stroke width of 5.
    for (int i = 0; i < 20; ++i) tip += col_tip.data[i * 4 + 3], body += col_body.data[i * 4 + 3];
    EXPECT_NEAR(body, 5.0f, 0.05f);
    EXPECT_LT(tip, 2.0f);
    EXPECT_GT(tip, 0.0f);
}

TEST(ShapeRender, FarOutsideIsClippedTo4096BeyondTheCanvas) {
    const auto doc = make_doc(100, 50);
    const auto img = render_shape_layer_pixels(doc, spec(ShapeKind::rect, -1e6, 10, 1e6, 12));
    // The canvas is 100 wide, so the right limit is 100 + 4096 = 4196. The rows lie within the
    // limits and stay as they are.
    EXPECT_EQ(img.content_bounds(), (Rect{-4096, 10, 4196, 12}));
}

TEST(ShapeRender, ColourInTheDocumentsMode) {
    auto doc = make_doc(40, 40, raster::ColourMode::cmyk);
    const auto img = render_shape_layer_pixels(doc, spec(ShapeKind::rect, 0, 0, 40, 40));
    EXPECT_EQ(img.mode(), raster::ColourMode::cmyk);
    // These are the same numbers as the fill in spec(), converted by the function that also gives
    // the text test its expected black.
    const auto want = corvel_app::ops::live_mode_colour(doc, {0.2f, 0.4f, 0.6f});
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(sample(img, 20, 20, c), want[c], 0.003f) << c;
    // With four colour channels the alpha moves to index 4.
    EXPECT_FLOAT_EQ(sample(img, 20, 20, 4), 1.0f);
}

}  // namespace
