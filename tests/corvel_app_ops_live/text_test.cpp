// Text layers rendered with an installed Debian font: where lines hang from the anchor, how
// they align and wrap, line height, slant and the empty cases.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

#include "common/pool.h"
#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "corvel_app/ops_live/text_coverage_fill.h"
#include "fixtures.h"
#include "raster/coverage.h"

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

// The text filled as one outline path over its whole rect: what the renderer drew before it
// filled glyphs apart and kept their masks, and the oracle for it now.
raster::TiledImage whole_path_fill(const raster::Document& doc, const TextSpec& spec) {
    const auto path = text_outline_path(spec);
    corvel_app::ops::BoundsF b{spec.x, spec.y, spec.x + 0.6 * spec.size, spec.y + spec.size};
    if (auto pb = path_bounds(path)) b = *pb;
    const Rect rect = corvel_app::ops::live_pixel_rect(doc, b.x0, b.y0, b.x1, b.y1, 2);
    raster::TiledImage image = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    if (rect.empty() || path.empty()) return image;
    std::vector<float> colour = corvel_app::ops::live_mode_colour(doc, spec.color);
    colour.push_back(1.0f);
    corvel_app::ops::fill_with_coverage(image, rect, colour, raster::path_coverage(path, rect));
    return image;
}

// Largest difference of any sample, in 8-bit steps, and how many samples differ.
std::pair<int, std::size_t> steps_apart(const raster::TiledImage& a, const raster::TiledImage& b,
                                        const Rect& r) {
    const auto x = a.read_rect(r), y = b.read_rect(r);
    int worst = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < x.data.size(); ++i) {
        const int d = int(std::lround(std::abs(x.data[i] - y.data[i]) * 255));
        worst = std::max(worst, d);
        differ += d > 0;
    }
    return {worst, differ};
}

TEST(TextRender, GlyphByGlyphFillMatchesTheWholePathFill) {
    // Glyphs are filled apart (those whose outlines may overlap together) and their masks kept
    // for the next render. Both must give what one fill of the whole outline gives: exactly,
    // up to the rounding of a mask moved by whole pixels, which may move a sample one step.
    struct Row {
        const char* text;
        const char* font;
        float size;
        bool bold, italic;
        float tracking;
        std::optional<double> width;
        TextAlign align;
    } rows[] = {
        {"Hamburgefonstiv 0123", "DejaVu Sans", 24, false, false, 0, std::nullopt, TextAlign::left},
        {"office affluent fjord Type AVA", "Liberation Serif", 31.5f, false, true, 0, 320,
         TextAlign::left},
        {"Wave To.  tight", "DejaVu Sans", 40, true, false, -120, std::nullopt,
         TextAlign::center},  // negative tracking: glyphs overlap
        {"e\xCC\x81 a\xCC\x8A n\xCC\x83 \xC5\x90\xC5\xB1", "DejaVu Serif", 18.3f, false, false, 0,
         std::nullopt, TextAlign::left},  // combining marks over their bases
        {"small print, many lines of it to wrap", "Liberation Sans", 9.7f, false, false, 0, 90,
         TextAlign::right},
        {"Big", "DejaVu Sans", 300, false, false, 0, std::nullopt, TextAlign::left},
        {"slanted l", "Droid Sans Fallback", 50, false, true, 0, std::nullopt, TextAlign::left},
    };
    const auto doc = make_doc(700, 500);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " " + r.font + " " + std::to_string(r.size));
        TextSpec t = text(r.text, 60.25, 70.6, r.size);
        t.font = r.font;
        t.bold = r.bold, t.italic = r.italic, t.tracking = r.tracking;
        t.width = r.width;
        t.align = r.align;
        t.color = {0.78f, 0.16f, 0.35f};
        const auto want = whole_path_fill(doc, t);
        const Rect area = want.content_bounds();
        ASSERT_FALSE(area.empty());
        for (int pass = 0; pass < 2; ++pass) {  // the second finds every mask kept
            const auto got = render_text_layer_pixels(doc, t);
            EXPECT_EQ(got.content_bounds(), area) << "pass " << pass;
            const auto [worst, differ] = steps_apart(got, want, area);
            EXPECT_LE(worst, 1) << "pass " << pass;
            EXPECT_LE(differ, std::size_t(area.width()) * area.height() / 500) << "pass " << pass;
        }
    }
}

TEST(TextRender, TileFillMatchesTheWholePathFillInEveryMode) {
    // Transparent 8-bit tiles get their samples written as bytes, other depths are blended
    // through floats; both must give what the whole-path fill gives, also for colours on the
    // edge of an 8-bit step (0.5 rounds up, a hair below it down), where the colour of a
    // pixel is worked out from its own coverage.
    using raster::ColourMode;
    using raster::SampleDepth;
    struct Row {
        ColourMode mode;
        SampleDepth depth;
        records::Rgb colour;
    } rows[] = {
        {ColourMode::rgb, SampleDepth::u8, {0.5f, 0.0f, 1.0f}},
        {ColourMode::rgb, SampleDepth::u8, {std::nextafter(0.5f, 0.0f), 0.25f, 0.999f}},
        {ColourMode::gray, SampleDepth::u8, {0.5f, 0.5f, 0.5f}},
        {ColourMode::cmyk, SampleDepth::u8, {0.2f, 0.6f, 0.9f}},
        {ColourMode::rgb, SampleDepth::u16, {0.78f, 0.16f, 0.35f}},
        {ColourMode::rgb, SampleDepth::f32, {0.5f, 0.0f, 1.0f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.mode)) + " depth " + std::to_string(int(r.depth)));
        const raster::Document doc = ops_test::document(640, 300, r.mode, r.depth);
        TextSpec t = text("Tile seams: a line long enough to cross them", 17.3, 230.4, 37);
        t.color = r.colour;
        const auto want = whole_path_fill(doc, t);
        const Rect area = want.content_bounds();
        ASSERT_FALSE(area.empty());
        ASSERT_GT(area.y1, 256);  // the text crosses a row of tiles
        const auto got = render_text_layer_pixels(doc, t);
        EXPECT_EQ(got.content_bounds(), area);
        const auto [worst, differ] = steps_apart(got, want, area);
        EXPECT_LE(worst, 1);
        EXPECT_LE(differ, std::size_t(area.width()) * area.height() / 500);
    }
}

// Every sample of both images over `r`, exactly.
bool same_samples(const raster::TiledImage& a, const raster::TiledImage& b, const Rect& r) {
    return a.read_rect(r).data == b.read_rect(r).data;
}

TEST(TextRender, KeptGlyphsGiveTheSamePixelsAsNone) {
    // A render with nothing kept draws every outline from the font and fills every glyph; the
    // next finds both kept. Slanted, bold, marked and kerned text, and a face used twice in a
    // row at two sizes (the outline kept, the masks not).
    struct Row {
        const char* text;
        const char* font;
        float size;
        bool bold, italic;
    } rows[] = {
        {"Hamburgefonstiv AVA To.", "DejaVu Sans", 27.3f, false, false},
        {"slanted and bold", "Liberation Serif", 33, true, true},
        {"e\xCC\x81 a\xCC\x8A n\xCC\x83", "DejaVu Serif", 21.7f, false, false},
        {"Hamburgefonstiv AVA To.", "DejaVu Sans", 27.4f, false, false},
    };
    const auto doc = make_doc(700, 200);
    corvel_app::ops::clear_text_glyph_cache();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.size));
        TextSpec t = text(r.text, 20.37, 30.81, r.size);
        t.font = r.font;
        t.bold = r.bold, t.italic = r.italic;
        t.color = {0.2f, 0.6f, 0.9f};
        const auto first = render_text_layer_pixels(doc, t);
        const auto again = render_text_layer_pixels(doc, t);
        EXPECT_TRUE(same_samples(first, again, {0, 0, 700, 200}));
        corvel_app::ops::clear_text_glyph_cache();
        const auto cold = render_text_layer_pixels(doc, t);
        EXPECT_TRUE(same_samples(first, cold, {0, 0, 700, 200}));
    }
}

TEST(TextRender, KeptGlyphMasksStayWithinTheirBound) {
    // Large glyphs at sizes never seen before fill the kept masks past their bound several
    // times over; they stay within it, and a size drawn before the kept masks were let go
    // still draws the same pixels.
    using corvel_app::ops::text_glyph_cache_bytes;
    using corvel_app::ops::text_glyph_cache_limit;
    const auto doc = make_doc(900, 700);
    corvel_app::ops::clear_text_glyph_cache();
    EXPECT_EQ(text_glyph_cache_bytes(), 0u);
    TextSpec t =
        text("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 10.5, 10.25, 190);
    t.width = 880;
    const auto first = render_text_layer_pixels(doc, t);
    const std::size_t one = text_glyph_cache_bytes();
    EXPECT_GT(one, 0u);
    std::size_t most = one;
    const int renders = int(2 * text_glyph_cache_limit / one) + 2;
    for (int i = 1; i <= renders; ++i) {
        TextSpec u = t;
        u.size = 190.0f + 0.37f * float(i);
        (void)render_text_layer_pixels(doc, u);
        most = std::max(most, text_glyph_cache_bytes());
    }
    EXPECT_LE(most, text_glyph_cache_limit);
    EXPECT_GT(most, text_glyph_cache_limit / 2);  // it is used, not emptied every render
    EXPECT_TRUE(same_samples(first, render_text_layer_pixels(doc, t), {0, 0, 900, 700}));
}

TEST(TextRender, SeveralRendersAtOnceAgreeWithOne) {
    // Renders on several threads share the kept glyph masks and outlines, made by whichever
    // comes first; each must still give the picture one render alone gives, whatever the
    // number of workers.
    const auto doc = make_doc(600, 300);
    std::vector<TextSpec> specs;
    for (float size : {13.0f, 17.5f, 22.25f, 29.0f}) {
        TextSpec t = text("The quick brown fox jumps over the lazy dog. ", 10.5, 12.3, size);
        t.text += t.text;
        t.width = 560;
        specs.push_back(t);
    }
    std::vector<raster::TiledImage> alone;
    common::set_worker_count(1);
    for (const auto& t : specs) alone.push_back(render_text_layer_pixels(doc, t));
    common::set_worker_count(0);
    corvel_app::ops::clear_text_glyph_cache();
    std::vector<std::optional<raster::TiledImage>> shared(specs.size() * 3);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < shared.size(); ++i)
        threads.emplace_back(
            [&, i] { shared[i] = render_text_layer_pixels(doc, specs[i % specs.size()]); });
    for (auto& th : threads) th.join();
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const Rect r{0, 0, 600, 300};
        EXPECT_EQ(steps_apart(*shared[i], alone[i % specs.size()], r).first, 0) << i;
    }
}

}  // namespace

namespace {

TEST(TextRender, EachChangeOfASpecDrawsWhatAFirstRenderDraws) {
    // A text laid out moments ago is drawn again without laying it out; every field but the
    // colour changes the layout, so a render after any one change must give the pixels a render
    // with nothing kept gives, and going back must give the first pixels again.
    const auto doc = make_doc(640, 260);
    TextSpec base = text("Drag the size:\nAVA To, fjord.", 12.5, 20.25, 26);
    base.color = {0.8f, 0.1f, 0.3f};
    struct Row {
        const char* field;
        void (*change)(TextSpec&);
    } rows[] = {
        {"text", [](TextSpec& t) { t.text += " More"; }},
        {"font", [](TextSpec& t) { t.font = "DejaVu Serif"; }},
        {"size", [](TextSpec& t) { t.size = 24; }},
        {"bold", [](TextSpec& t) { t.bold = true; }},
        {"italic", [](TextSpec& t) { t.italic = true; }},
        {"align", [](TextSpec& t) { t.align = TextAlign::center; }},
        {"x", [](TextSpec& t) { t.x += 0.5; }},
        {"y", [](TextSpec& t) { t.y += 7; }},
        {"tracking", [](TextSpec& t) { t.tracking = 40; }},
        {"leading", [](TextSpec& t) { t.leading = 2.1f; }},
        {"width", [](TextSpec& t) { t.width = 150; }},
        {"narrower width", [](TextSpec& t) { t.width = 90; }},
        {"colour",
         [](TextSpec& t) {
             t.color = {0.1f, 0.7f, 0.2f};
         }},
    };
    const Rect all{0, 0, 640, 260};
    corvel_app::ops::clear_text_glyph_cache();
    const auto first = render_text_layer_pixels(doc, base);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        TextSpec changed = base;
        if (std::string_view(r.field) == "narrower width") changed.width = 150;
        (void)render_text_layer_pixels(doc, changed);  // kept before the change below
        r.change(changed);
        const auto warm = render_text_layer_pixels(doc, changed);
        EXPECT_TRUE(same_samples(render_text_layer_pixels(doc, base), first, all));
        corvel_app::ops::clear_text_glyph_cache();
        const auto cold = render_text_layer_pixels(doc, changed);
        EXPECT_TRUE(same_samples(warm, cold, all));
        EXPECT_FALSE(same_samples(warm, first, all));
    }
}

}  // namespace

namespace {

TEST(TextRender, ASmallerTextInBuffersALargerLeftKeepsNoneOfItsInk) {
    // Tiles of a text are made in buffers an earlier text's tiles gave back; a small text drawn
    // where a large one was must show only its own ink, exactly as in buffers never used.
    const auto doc = make_doc(900, 600);
    TextSpec small = text("Size 18, then 140 and back", 30.5, 40.25, 18);
    small.width = 400;
    TextSpec large = small;
    large.size = 140;
    large.text = "MMWW MMWW MMWW";
    large.width = 860;
    corvel_app::ops::clear_text_glyph_cache();
    EXPECT_EQ(corvel_app::ops::text_tile_buffer_bytes(), 0u);
    const auto fresh = render_text_layer_pixels(doc, small);
    {
        const auto ink = render_text_layer_pixels(doc, large);
        ASSERT_GT(ink.content_bounds().y1, 300);  // it inks the small one's tiles and more
    }
    const std::uint64_t given_back = corvel_app::ops::text_tile_buffer_bytes();
    ASSERT_GT(given_back, 0u);  // the large one's
    const auto again = render_text_layer_pixels(doc, small);
    EXPECT_LT(corvel_app::ops::text_tile_buffer_bytes(), given_back);  // made in them
    EXPECT_EQ(again.content_bounds(), fresh.content_bounds());
    EXPECT_TRUE(same_samples(again, fresh, {0, 0, 900, 600}));
}

}  // namespace

namespace {

TEST(TextRender, ASizeDraggedThroughNewSizesDrawsWhatAFirstRenderDraws) {
    // A render at a size never drawn finds the text's runs shaped at the size before and the
    // masks its glyphs share with each other; it must give, to the byte, what a render with
    // nothing kept gives. Kerned Latin, joined Arabic, marks over their bases, odd and
    // fractional sizes, and box widths the lines wrap again in.
    struct Row {
        const char* text;
        const char* font;
        std::optional<double> width;
        bool italic;
    } rows[] = {
        {"AVA To. Wave Yo, fjord office affluent", "DejaVu Sans", 420, false},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84"
         "\xD9\x85 \xD9\x87\xD8\xB0\xD8\xA7 \xD9\x86\xD8\xB5",
         "Noto Naskh Arabic", 260, false},
        {"e\xCC\x81 a\xCC\x8A n\xCC\x83 slanted", "DejaVu Serif", std::nullopt, true},
    };
    const auto doc = make_doc(640, 360);
    const Rect all{0, 0, 640, 360};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        TextSpec t = text(r.text, 14.37, 9.81, 26);
        t.font = r.font;
        t.width = r.width;
        t.italic = r.italic;
        t.color = {0.3f, 0.5f, 0.8f};
        corvel_app::ops::clear_text_glyph_cache();
        (void)render_text_layer_pixels(doc, t);
        for (float size : {26.37f, 19.0f, 33.5f, 11.25f, 47.0f}) {
            SCOPED_TRACE(size);
            t.size = size;
            const auto warm = render_text_layer_pixels(doc, t);
            ASSERT_FALSE(warm.content_bounds().empty());
            corvel_app::ops::clear_text_glyph_cache();
            EXPECT_TRUE(same_samples(warm, render_text_layer_pixels(doc, t), all));
            t.size = 26;
            (void)render_text_layer_pixels(doc, t);  // the next size starts from this one
        }
    }
}

}  // namespace

namespace {

TEST(TextRender, AGlyphRepeatedAlongALineIsFilledAFewTimes) {
    // Glyph origins lie on a quarter-pixel grid, so a glyph has at most sixteen masks at one
    // size however often it stands in a text: four hundred of them keep little more than one
    // glyph's sixteen masks.
    using corvel_app::ops::text_glyph_cache_bytes;
    const auto doc = make_doc(900, 400);
    TextSpec one = text("i", 10.3, 10.7, 29.37f);
    corvel_app::ops::clear_text_glyph_cache();
    ASSERT_FALSE(render_text_layer_pixels(doc, one).content_bounds().empty());
    const std::size_t single = text_glyph_cache_bytes();
    ASSERT_GT(single, 0u);
    TextSpec many = one;
    many.text.clear();
    for (int w = 0; w < 100; ++w) many.text += "iiii ";
    many.width = 880;
    corvel_app::ops::clear_text_glyph_cache();
    ASSERT_GT(render_text_layer_pixels(doc, many).content_bounds().height(), 100);
    EXPECT_LE(text_glyph_cache_bytes(), 16 * single * 3 / 2);
}

}  // namespace
