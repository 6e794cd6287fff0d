// Text layers rendered with an installed Debian font: where lines hang from the anchor, how
// they align and wrap, line height, slant and the empty cases.
#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "fixtures.h"

namespace {

using corvel_app::ops::path_bounds;
using corvel_app::ops::render_text_layer_pixels;
using corvel_app::ops::text_outline_path;
using live_test::make_doc;
using raster::Rect;
using records::TextAlign;
using records::TextSpec;

TextSpec text(std::string s, double x, double y, float size = 40) {
    TextSpec t = records::default_text_spec();
    t.text = std::move(s);
    t.font = "DejaVu Sans";
    t.size = size;
    t.x = x, t.y = y;
    t.color = {0, 0, 0};
    return t;
}

// Horizontal ink extent of the rendered rows [y0, y1).
std::pair<int, int> ink_columns(const raster::TiledImage& img, int x0, int x1, int y0, int y1) {
    const auto b = img.read_rect({x0, y0, x1, y1});
    int lo = x1, hi = x0;
    for (int y = 0; y < y1 - y0; ++y)
        for (int x = 0; x < x1 - x0; ++x)
            if (b.data[(std::size_t(y) * (x1 - x0) + x) * b.channels + b.channels - 1] > 0.05f)
                lo = std::min(lo, x0 + x), hi = std::max(hi, x0 + x + 1);
    return {lo, hi};
}

TEST(TextRender, FirstBaselineHangsFromTheAnchor) {
    // "H" sits on its baseline: the ink bottom is the baseline, whatever the font; an empty
    // name asks for the default family, which the font matching replaces.
    for (const char* font : {"DejaVu Sans", "Liberation Serif", ""})
        for (float size : {20.0f, 40.0f, 90.0f}) {
            SCOPED_TRACE(std::string(font) + " " + std::to_string(size));
            TextSpec t = text("HHH", 100, 50, size);
            t.font = font;
            const auto b = path_bounds(text_outline_path(t));
            ASSERT_TRUE(b.has_value()) << "no outlines: are the Debian fonts installed?";
            EXPECT_NEAR(b->y1, 50 + 0.8 * size, 0.01 * size);
            EXPECT_NEAR(b->x0, 100, 0.15 * size);
        }
    // Box text starts its first line's top at y: the ink lies below it.
    TextSpec box = text("HHH", 100, 50);
    box.width = 300;
    const auto bb = path_bounds(text_outline_path(box));
    ASSERT_TRUE(bb.has_value());
    EXPECT_GT(bb->y0, 50);
    EXPECT_LT(bb->y1, 50 + 1.3 * 40);
}

TEST(TextRender, PointTextAlignsEveryLineAtTheAnchor) {
    const auto doc = make_doc(600, 300);
    for (TextAlign align : {TextAlign::left, TextAlign::center, TextAlign::right}) {
        SCOPED_TRACE(int(align));
        TextSpec t = text("HHHHHHH\nHH", 300, 40);
        t.align = align;
        const auto img = render_text_layer_pixels(doc, t);
        // Line 1 from 40 + 32 up; line 2 one line height (1.2 x 40 or the font's) below.
        const auto l1 = ink_columns(img, 0, 600, 45, 72);
        const auto l2 = ink_columns(img, 0, 600, 95, 125);
        ASSERT_LT(l1.first, l1.second);
        ASSERT_LT(l2.first, l2.second);
        for (auto l : {l1, l2}) {
            const double mid = (l.first + l.second) / 2.0;
            if (align == TextAlign::left) {
                EXPECT_NEAR(l.first, 300, 6);
            } else if (align == TextAlign::center) {
                EXPECT_NEAR(mid, 300, 2);
            } else {
                EXPECT_NEAR(l.second, 300, 6);
            }
        }
        EXPECT_GT(l1.second - l1.first, 3 * (l2.second - l2.first));
    }
}

TEST(TextRender, BoxTextWrapsWithinItsWidth) {
    const auto doc = make_doc(1000, 600);
    TextSpec t = text("a few words that surely need more than one line in this box", 500, 20, 30);
    t.width = 400;
    t.align = TextAlign::center;
    const auto img = render_text_layer_pixels(doc, t);
    const Rect b = img.content_bounds();
    // Anti-aliased ink may touch the pixel beside the box edge.
    EXPECT_GE(b.x0, 299);
    EXPECT_LE(b.x1, 701);
    EXPECT_LT(b.x0, 340);
    EXPECT_GT(b.height(), 2 * 30);  // more than one line
}

TEST(TextRender, LeadingSetsTheLineHeight) {
    TextSpec t = text("H\nH", 100, 50);
    t.leading = 1.5f;
    const auto doc = make_doc(400, 400);
    const auto img = render_text_layer_pixels(doc, t);
    // Baselines at 82 and 142: the ink bottoms of the two lines.
    auto bottom = [&](int y0, int y1) {
        const auto b = img.read_rect({90, y0, 140, y1});
        int last = -1;
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < 50; ++x)
                if (b.data[(std::size_t(y) * 50 + x) * 4 + 3] > 0.5f) last = y0 + y;
        return last;
    };
    EXPECT_EQ(bottom(100, 150) - bottom(40, 95), 60);
}

TEST(TextRender, EmptyTextIsTransparentAndColourIsTheSpecs) {
    const auto doc = make_doc(300, 200, raster::ColourMode::lab);
    for (const char* s : {"", "\n\n", "   "}) {
        const auto img = render_text_layer_pixels(doc, text(s, 10, 10));
        EXPECT_TRUE(img.content_bounds().empty()) << s;
        EXPECT_EQ(img.mode(), raster::ColourMode::lab);
    }
    TextSpec red = text("H", 20, 20, 80);
    red.color = {1, 0, 0};
    const auto img = render_text_layer_pixels(doc, red);
    const Rect b = img.content_bounds();
    ASSERT_FALSE(b.empty());
    const auto want = corvel_app::ops::live_mode_colour(doc, {1, 0, 0});
    // The left stem of the H, fully covered.
    const auto px = img.read_rect({b.x0 + 3, (b.y0 + b.y1) / 2, b.x0 + 4, (b.y0 + b.y1) / 2 + 1});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px.data[c], want[c], 0.003f);
    EXPECT_FLOAT_EQ(px.data[3], 1.0f);
}

TEST(TextRender, FarOutsideIsClipped) {
    const auto doc = make_doc(100, 100);
    const TextSpec t = text("HHHHHHHHHHHHHHHHHHHH", -5000, 10, 400);
    const auto ink = path_bounds(text_outline_path(t));
    ASSERT_TRUE(ink.has_value());
    ASSERT_LT(ink->x0, -4500);
    const Rect b = render_text_layer_pixels(doc, t).content_bounds();
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, -4096);
    EXPECT_LT(b.x0, -3500);
}

TEST(TextRender, SyntheticSlantLeansRight) {
    // A family without an italic face: the engine asks for a synthetic slant.
    TextSpec upright = text("l", 100, 100, 100);
    upright.font = "Droid Sans Fallback";
    TextSpec slanted = upright;
    slanted.italic = true;
    const auto doc = make_doc(400, 300);
    const auto a = render_text_layer_pixels(doc, upright),
               b = render_text_layer_pixels(doc, slanted);
    ASSERT_FALSE(a.content_bounds().empty());
    // The top of the stroke moves right relative to its foot.
    const auto a_top = ink_columns(a, 0, 400, 110, 120), a_foot = ink_columns(a, 0, 400, 170, 178);
    const auto b_top = ink_columns(b, 0, 400, 110, 120), b_foot = ink_columns(b, 0, 400, 170, 178);
    EXPECT_NEAR(a_top.first, a_foot.first, 2);
    EXPECT_GT(b_top.first - b_foot.first, 5);
}

}  // namespace
