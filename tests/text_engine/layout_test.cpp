// Paragraph layout and the layout entry: range enforcement, regions, keep rules, alignment,
// golden dumps of whole layouts (regenerate with LUMARA_REGEN_GOLDEN=1) and a randomised run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "common/utf8.h"
#include "support/corpus.h"
#include "text_engine/layout.h"
#include "text_engine/unicode.h"

namespace layout_test {

using namespace text_engine;

namespace {

TextStyle style(const char* family = "DejaVu Serif", float size = 14) {
    TextStyle st;
    st.family = family;
    st.size = size;
    return st;
}

// Span ends are exclusive byte offsets into the text. A test that changes p.text afterwards must
// move the span end as well, as DropCap does.
Paragraph para(const std::string& text, TextStyle st = style()) {
    Paragraph p;
    p.text = text;
    p.spans.push_back({st, text.size()});
    return p;
}

// With unbounded set, y1 no longer limits the text: SizesThroughLayout passes y1 = 0 and still
// expects a line.
LayoutFrame rect(double x0, double y0, double x1, double y1, bool unbounded = false) {
    LayoutFrame f;
    f.shape = RectShape{x0, y0, x1, y1};
    f.unbounded = unbounded;
    return f;
}

// The lease ends when this returns, yet dump() and several tests follow the font pointers of the
// returned runs. Fonts therefore have to outlive the lease that found them.
TextLayout lay(const std::vector<Paragraph>& ps, const LayoutFrame& f, LayoutStart start = {}) {
    FontContextLease ctx;
    return layout_text(ps, f, *ctx, HyphenationSettings{}, start);
}

// A tiny negative such as -0.004 prints as "-0.00". Folding it into "0.00" keeps the sign of a
// rounding error from changing a golden file.
std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(v));
    return std::string(b) == "-0.00" ? "0.00" : b;
}

// The text form of a layout, used for the golden files and for comparing threads. Changing any
// label, order or precision here means regenerating all golden files.
std::string dump(const TextLayout& t) {
    std::ostringstream o;
    if (t.overflow) o << "overflow " << t.overflow->first << " " << t.overflow->second << "\n";
    for (const FrameExtent& f : t.frames)
        o << "frame " << f.first_line << " " << f.end_line << " " << fmt(f.bottom) << "\n";
    o << "end cursor " << t.end_cursor.started << " " << fmt(t.end_cursor.last_baseline) << " "
      << t.end_cursor.region << " pending " << fmt(t.pending_space) << "\n";
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        const LayoutLine& l = t.lines[i];
        // The range [start, end) and next_start are printed separately because they can differ: a
        // space or separator between two lines belongs to neither, as in "a\r\nb", where the first
        // line ends at 1 and the second starts at 3.
        o << "line " << i << " p" << l.paragraph << " [" << l.start << "," << l.end << ") next "
          << l.next_start << " col " << l.column_index << " x " << fmt(l.x) << " w " << fmt(l.width)
          << " base " << fmt(l.baseline) << " asc " << fmt(l.ascent) << " desc " << fmt(l.descent)
          << " ratio " << fmt(l.ratio) << (l.hyphenated ? " hyphenated" : "")
          << (l.right_to_left ? " rtl" : "") << "\n";
        for (const GlyphRun& r : l.runs) {
            // Only the file name of the font is written, so the dump doesn't depend on the
            // directory where the fonts are installed. A run without a font prints as "none#0".
            o << "  run "
              << (r.font ? std::filesystem::path(r.font->face->path()).filename().string() : "none")
              << "#" << (r.font ? r.font->face_index : 0) << " span " << r.span << " size "
              << fmt(r.size) << (r.right_to_left ? " rtl" : "") << "\n   ";
            for (const PositionedGlyph& g : r.glyphs)
                o << " " << g.glyph_id << "@" << g.cluster << ":" << fmt(g.x) << "," << fmt(g.y)
                  << "+" << fmt(g.advance);
            o << "\n";
        }
        o << "  carets";
        for (const CaretBox& c : l.carets)
            o << " [" << c.start << "," << c.end << ")" << fmt(c.x_start) << ".." << fmt(c.x_end)
              << (c.right_to_left ? "r" : "");
        o << "\n";
        for (const Decoration& d : l.decorations)
            o << "  deco " << int(d.kind) << " " << fmt(d.x_start) << ".." << fmt(d.x_end) << " y "
              << fmt(d.y) << " t " << fmt(d.thickness) << "\n";
    }
    return o.str();
}

// Must return void because ASSERT_TRUE leaves the function with a plain return. That return ends
// this helper but not the calling test.
void check_golden(const std::string& name, const TextLayout& t) {
    const std::filesystem::path file =
        test_support::source_dir() / "tests" / "text_engine" / "golden" / (name + ".txt");
    const std::string got = dump(t);
    // The variable counts as set whatever its value, so even LUMARA_REGEN_GOLDEN=0 rewrites the
    // files. In that mode nothing is compared, and only the property checks made by the tests
    // themselves can fail.
    if (std::getenv("LUMARA_REGEN_GOLDEN")) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the return.
        std::ofstream(file) << got;
        return;
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << "missing golden " << file << " (LUMARA_REGEN_GOLDEN=1 writes it)";
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name;
}

// The right edge of the ink advance of a line's last glyph in visual order (tab leaders aside).
float line_end_x(const LayoutLine& l) {
    // Takes the maximum over all runs, so the order of runs and glyphs doesn't matter. A line
    // without glyphs yields minus infinity, which fails the EXPECT_NEAR checks on the right edge.
    float e = -INFINITY;
    for (const GlyphRun& r : l.runs)
        for (const PositionedGlyph& g : r.glyphs) e = std::max(e, g.x + g.advance);
    return e;
}

// Shared by the golden tests justified_en, shape_exclusion and overflow, so a change of wording
// alters three golden files at once.
const char* kEnglish =
    "Typography is the craft of arranging type to make written language legible, readable and "
    "appealing when displayed. The arrangement of type involves selecting typefaces, point sizes, "
    "line lengths, line spacing and letter spacing, and adjusting the space between pairs of "
    "letters.";
// The literal is cut after \xBC because the next letter, c, is a hexadecimal digit and would be
// read as part of the escape. The same holds wherever a letter from a to f follows an escape.
const char* kGerman =
    "Die Silbentrennung ist ein wesentlicher Bestandteil des Blocksatzes, denn ohne sie entstehen "
    "in schmalen Spalten unansehnliche L\xC3\xBC"
    "cken zwischen den W\xC3\xB6rtern. Besonders lange "
    "Zusammensetzungen wie Donaudampfschifffahrtsgesellschaft verlangen nach einer Trennung.";
const char* kHungarian =
    "A sz\xC3\xB6veg sorkiz\xC3\xA1rt elrendez\xC3\xA9s\xC3\xA9hez elengedhetetlen az "
    "elv\xC3\xA1laszt\xC3\xA1s, "
    "mert an\xC3\xA9lk\xC3\xBCl a keskeny has\xC3\xA1"
    "bokban cs\xC3\xBA"
    "nya h\xC3\xA9zagok keletkeznek a szavak k\xC3\xB6z\xC3\xB6tt, "
    "k\xC3\xBCl\xC3\xB6n\xC3\xB6sen a hossz\xC3\xBA \xC3\xB6sszetett szavakn\xC3\xA1l.";
const char* kRomanian =
    "Desp\xC4\x83r\xC8\x9Birea \xC3\xAEn silabe este necesar\xC4\x83 pentru aranjarea textului "
    "\xC3\xAEn "
    "coloane \xC3\xAEnguste, deoarece altfel apar spa\xC8\x9Bii mari \xC3\xAEntre cuvinte, mai "
    "ales la "
    "cuvintele lungi precum independent, calculator \xC8\x99i comunicare.";

// Mixes Latin, Arabic, Han, Hebrew and Cyrillic with an emoji, so the thread test also exercises
// bidirectional ordering and glyph lookup across scripts.
std::string kMixedForThreads() {
    return "Hello, \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE6\xBC\xA2\xE5\xAD\x97 "
           "\xF0\x9F\x98\x80 and "
           "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D with \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
           "again.";
}

}  // namespace

TEST(RangeEnforcement, ValuesAreBroughtIntoRange) {
    Paragraph p = para("x");
    p.spans[0].style.size = NAN;
    // Of the two axes only the one with a number survives: the NaN entry is dropped from the list
    // rather than replaced by a default.
    p.spans[0].style.variations = {{make_tag('w', 'g', 'h', 't'), 700},
                                   {make_tag('w', 'd', 't', 'h'), NAN}};
    p.spans[0].style.horizontal_scale = INFINITY;
    // The first member selects how the value is read, and the accepted range depends on it: NaN
    // under 1 becomes 12, while 500 under 0 is cut to 100 below.
    p.line_height = {1, NAN};
    p.word_spacing_max = -5;
    EXPECT_TRUE(enforce_ranges(p));
    EXPECT_EQ(p.spans[0].style.size, 12);
    ASSERT_EQ(p.spans[0].style.variations.size(), 1u);
    EXPECT_EQ(p.spans[0].style.variations[0].value, 700);
    EXPECT_EQ(p.spans[0].style.horizontal_scale, 1);
    EXPECT_EQ(p.line_height.value, 12);
    EXPECT_EQ(p.word_spacing_max, 0);
    Paragraph q = para("x");
    q.line_height = {0, 500};
    // Finite values out of range go to the nearest limit, 1e6 to 10000, whereas the NaN size above
    // went to the default of 12.
    q.spans[0].style.size = 1e6f;
    EXPECT_TRUE(enforce_ranges(q));
    EXPECT_EQ(q.line_height.value, 100);
    EXPECT_EQ(q.spans[0].style.size, 10000);
    Paragraph ok = para("valid");
    // The return value tells whether something was changed, so a paragraph with default settings
    // has to lie within all ranges already.
    EXPECT_FALSE(enforce_ranges(ok));
    // The invalid byte becomes U+FFFD, which takes three bytes, so the text grows from 3 to 5
    // bytes and offsets behind the replacement shift by two. The literal is split because b is a
    // hexadecimal digit.
    Paragraph bad = para(
        "a\xFF"
        "b");
    EXPECT_TRUE(enforce_ranges(bad));
    EXPECT_EQ(bad.text,
              "a\xEF\xBF\xBD"
              "b");
}

TEST(LayoutEntry, SizesThroughLayout) {
    struct Case {
        float size, want;
    } cases[] = {{NAN, 12}, {0, 0.1f}, {1e6f, 10000}};
    // Shows that the layout entry enforces the ranges by itself, without the caller running
    // enforce_ranges first. The frame is 100000 wide and has no bottom, so even the letter at size
    // 10000 finds room.
    for (const Case& c : cases) {
        TextStyle st = style("DejaVu Sans", c.size);
        const TextLayout t = lay({para("A", st)}, rect(0, 0, 100000, 0, true));
        ASSERT_EQ(t.lines.size(), 1u);
        ASSERT_FALSE(t.lines[0].runs.empty());
        EXPECT_FLOAT_EQ(t.lines[0].runs[0].size, c.want);
    }
}

TEST(LayoutEntry, ColumnRegions) {
    LayoutFrame f = rect(0, 0, 100, 50);
    f.columns = 3;
    // Two gaps of 60 exceed the width of 100, so the columns would come out negative. Their width
    // is held at 1 and the step becomes 1 + 60 = 61, which puts the later columns at 61 and 122,
    // the last one beyond the frame's right edge.
    f.column_gap = 60;
    const auto rs = column_regions(f);
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].x0, 0);
    EXPECT_EQ(rs[1].x0, 61);
    EXPECT_EQ(rs[2].x0, 122);
    for (const auto& r : rs) EXPECT_EQ(r.x1 - r.x0, 1);
    f.columns = 0;
    EXPECT_EQ(column_regions(f).size(), 1u);
    LayoutFrame inset = rect(0, 0, 100, 100);
    // An inset of 50 from both sides of a 100 wide frame leaves no width, hence no region. The
    // text then overflows at paragraph 0, byte 0, and the end cursor's region equals the region
    // count, here 0.
    inset.inset = 50;
    EXPECT_TRUE(column_regions(inset).empty());
    const TextLayout t = lay({para("text")}, inset);
    EXPECT_TRUE(t.lines.empty());
    ASSERT_TRUE(t.overflow);
    EXPECT_EQ(*t.overflow, std::make_pair(std::uint64_t(0), std::uint64_t(0)));
    EXPECT_EQ(t.end_cursor.region, 0u);
    // A flat rectangle with an unbounded bottom is a valid frame.
    LayoutFrame flat = rect(0, 10, 200, 10, true);
    // Asks for vertical alignment on purpose. Without a finite bottom there is no slack to
    // distribute, so the line is expected to stay at the top, at 10 plus its ascent.
    flat.vertical_align = 2;
    const auto fr = column_regions(flat);
    ASSERT_EQ(fr.size(), 1u);
    EXPECT_TRUE(std::isinf(fr[0].bottom));
    const TextLayout u = lay({para("one")}, flat);
    ASSERT_EQ(u.lines.size(), 1u);
    EXPECT_FALSE(u.overflow);
    EXPECT_NEAR(u.lines[0].baseline, 10 + u.lines[0].ascent, 1e-3)
        << "no vertical alignment without a bottom";
    // NaN corners lose to the other corner; a path with NaN points gives no regions.
    EXPECT_TRUE(column_regions(rect(NAN, 0, 100, 100)).empty());
    LayoutFrame nanpath;
    nanpath.shape =
        Path{{PathElement::Move, 0, 0}, {PathElement::Line, NAN, 5}, {PathElement::Line, 5, 5}};
    EXPECT_TRUE(column_regions(nanpath).empty());
}

TEST(LayoutEntry, NoParagraphsAndStartState) {
    LayoutStart st;
    // The members are started, last_baseline and region. The NaN baseline resets started to 0, and
    // region 7 is cut to 1, the region count of this frame, which means past the last region. The
    // infinite pending space becomes 0.
    st.cursor = FlowCursor{1, NAN, 7};
    st.pending_space = INFINITY;
    const TextLayout t = lay({}, rect(0, 0, 100, 100), st);
    EXPECT_TRUE(t.lines.empty());
    EXPECT_FALSE(t.overflow);
    ASSERT_EQ(t.frames.size(), 1u);
    EXPECT_EQ(t.frames[0].end_line, 0u);
    EXPECT_EQ(t.frames[0].bottom, 0);
    EXPECT_TRUE(t.paragraph_starts.empty());
    EXPECT_EQ(t.end_cursor.started, 0u);
    EXPECT_EQ(t.end_cursor.region, 1u);
    EXPECT_EQ(t.pending_space, 0);
}

TEST(LayoutEntry, VerticalSpread) {
    // U+2028 forces the three lines, so their number doesn't depend on font widths.
    Paragraph p = para(
        "a\xE2\x80\xA8"
        "b\xE2\x80\xA8"
        "c",
        style("DejaVu Sans", 10));
    p.line_height = {1, 20};
    const TextLayout top = lay({p}, rect(0, 0, 100, 100));
    ASSERT_EQ(top.lines.size(), 3u);
    LayoutFrame f = rect(0, 0, 100, 100);
    f.vertical_align = 3;
    const TextLayout spread = lay({p}, f);
    ASSERT_EQ(spread.lines.size(), 3u);
    // The free height below the last line's descent in the top-aligned layout. Spreading divides
    // it between the two gaps: with a slack of 40 the lines would move by 0, 20 and 40. Centring
    // moves the first line by half, 20.
    const float slack = 100 - (top.lines[2].baseline + top.lines[2].descent);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(spread.lines[i].baseline - top.lines[i].baseline, float(i) * slack / 2, 1e-3);
    f.vertical_align = 1;
    const TextLayout centre = lay({p}, f);
    EXPECT_NEAR(centre.lines[0].baseline - top.lines[0].baseline, slack / 2, 1e-3);
    // Glyph positions are absolute in the frame, so a vertical shift has to be applied to the
    // glyphs as well as to the baselines. Moving the baseline alone would leave the ink behind.
    EXPECT_NEAR(centre.lines[0].runs[0].glyphs[0].y - top.lines[0].runs[0].glyphs[0].y, slack / 2,
                1e-3);
}

TEST(ParagraphLayout, BreakOpportunitiesAndLines) {
    // The line separator ends the first line without being part of it; CR LF leaves neither.
    const TextLayout t = lay({para("a\xE2\x80\xA8"
                                   "b")},
                             rect(0, 0, 200, 200));
    ASSERT_EQ(t.lines.size(), 2u);
    // The separator fills bytes 1 to 3, so the first line ends at 1 and the second starts at 4.
    EXPECT_EQ(t.lines[0].end, 1u);
    EXPECT_EQ(t.lines[1].start, 4u);
    const TextLayout crlf = lay({para("a\r\nb")}, rect(0, 0, 200, 200));
    ASSERT_EQ(crlf.lines.size(), 2u);
    EXPECT_EQ(crlf.lines[0].end, 1u);
    EXPECT_EQ(crlf.lines[1].start, 3u);
    // An empty text gives one line without glyph runs, with one caret at its start; in a
    // right-to-left paragraph that caret stands at the right edge.
    Paragraph empty = para("");
    const TextLayout e = lay({empty}, rect(0, 0, 200, 200));
    ASSERT_EQ(e.lines.size(), 1u);
    ASSERT_EQ(e.lines[0].carets.size(), 1u);
    EXPECT_EQ(e.lines[0].carets[0].x_start, 0);
    empty.direction = 2;
    const TextLayout r = lay({empty}, rect(0, 0, 200, 200));
    EXPECT_EQ(r.lines[0].carets[0].x_start, 200);
    // Spaces only: one line.
    EXPECT_EQ(lay({para("     ")}, rect(0, 0, 200, 200)).lines.size(), 1u);
    // no_break keeps a span together.
    Paragraph nb = para("aaa bbb ccc ddd", style("DejaVu Sans Mono", 10));
    // The first span covers "aaa " and the second "bbb ccc ddd". With breaks barred inside the
    // second, the one place left is the space at byte 3, so the first line ends at 3 and the next
    // starts at 4, although "aaa bbb ccc" is no wider than the second line.
    nb.spans = {{style("DejaVu Sans Mono", 10), 4}, {style("DejaVu Sans Mono", 10), 15}};
    nb.spans[1].style.no_break = 1;
    const TextLayout k = lay({nb}, rect(0, 0, 70, 200));
    ASSERT_EQ(k.lines.size(), 2u);
    EXPECT_EQ(k.lines[0].end, 3u);
    EXPECT_EQ(k.lines[1].start, 4u);
    EXPECT_EQ(k.lines[1].end, 15u) << "an overfull line rather than a break inside the span";
}

TEST(ParagraphLayout, JustificationReachesTheRightEdge) {
    // Alignment 0 justifies the lines except the last, which keeps its natural spacing and a ratio
    // of 0. Alignment 3 stretches the last line too.
    for (std::uint8_t align : {0, 3}) {
        Paragraph p = para(kEnglish);
        p.align = align;
        // The frame starts at x = 10 and glyph positions are absolute, so justified lines end at
        // 250, not at the width of 240.
        const TextLayout t = lay({p}, rect(10, 0, 250, 1000));
        ASSERT_GT(t.lines.size(), 3u);
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            const bool last = i + 1 == t.lines.size();
            if (last && align == 0) {
                EXPECT_LT(line_end_x(t.lines[i]), 250 - 1);
                EXPECT_EQ(t.lines[i].ratio, 0);
            } else {
                EXPECT_NEAR(line_end_x(t.lines[i]), 250, 0.05) << "line " << i;
            }
        }
    }
}

TEST(ParagraphLayout, DropCap) {
    Paragraph p = para("Hello drop caps span two lines of this paragraph nicely here.",
                       style("DejaVu Serif", 20));
    p.line_height = {1, 24};
    p.drop_cap = {1, 2, 1};
    const TextLayout t = lay({p}, rect(0, 0, 300, 500));
    ASSERT_GE(t.lines.size(), 2u);
    const LayoutLine& l0 = t.lines[0];
    EXPECT_EQ(l0.start, 0u);
    ASSERT_FALSE(l0.runs.empty());
    const GlyphRun& cap = l0.runs[0];
    ASSERT_EQ(cap.glyphs.size(), 1u);
    EXPECT_EQ(cap.glyphs[0].cluster, 0u);
    const float cap_h = cap.font->cap_height / cap.font->units_per_em * 20;
    // The cap has to reach from the cap height of the first line down to the second baseline, one
    // line height of 24 further. With a cap height of 15 at size 20, the scaled size would be 20 *
    // (15 + 24) / 15 = 52.
    EXPECT_NEAR(cap.size, 20 * (cap_h + 24) / cap_h, 1e-3);
    EXPECT_NEAR(cap.glyphs[0].y, t.lines[1].baseline, 1e-3)
        << "the cap stands on the second baseline";
    // The cap is drawn at another size and baseline but stays part of the first line's text, so
    // that line's carets still begin at byte 0.
    EXPECT_EQ(l0.carets[0].start, 0u);
    // Both lines start right of the cap; the third does not.
    ASSERT_GE(l0.runs.size(), 2u);
    EXPECT_GT(l0.runs[1].glyphs[0].x, cap.glyphs[0].x + cap.glyphs[0].advance);
    EXPECT_GT(t.lines[1].runs[0].glyphs[0].x, cap.glyphs[0].x + cap.glyphs[0].advance);
    if (t.lines.size() > 2) {
        EXPECT_NEAR(t.lines[2].runs[0].glyphs[0].x, 0, 3);
    }
    // One grapheme only, or a single drop line: no drop cap.
    p.text = "H";
    // The span end follows the shortened text. The letter then keeps the style's own size of 20,
    // which shows that no cap was made.
    p.spans[0].end = 1;
    EXPECT_EQ(lay({p}, rect(0, 0, 300, 500)).lines[0].runs[0].size, 20);
}

TEST(ParagraphLayout, WidowsOrphansAndKeepWithNext) {
    FontContextLease ctx;
    const TextStyle st = style("DejaVu Sans Mono", 10);
    // Five one-word lines: two regions that hold four lines and one.
    Paragraph p = para("aaaa bbbb cccc dddd eeee", st);
    p.line_height = {1, 10};
    p.widow_lines = 2;
    p.orphan_lines = 2;
    // Built by hand to call layout_paragraph directly: 30 wide, enough for one four-letter word
    // but not two, and 42 high, enough for four lines spaced 10 apart.
    std::vector<ColumnRegion> regions(2);
    for (int i = 0; i < 2; ++i) {
        regions[std::size_t(i)].x0 = float(i) * 100;
        regions[std::size_t(i)].x1 = float(i) * 100 + 30;
        regions[std::size_t(i)].top = 0;
        regions[std::size_t(i)].bottom = 42;
        regions[std::size_t(i)].column_index = std::uint64_t(i);
    }
    TextLayout out;
    FlowCursor cursor;
    ParagraphInput in;
    in.paragraph = &p;
    in.regions = &regions;
    in.region_count = 2;
    ParagraphOutcome oc = layout_paragraph(in, cursor, *ctx, out);
    // Four lines in the first region would leave one alone in the second, fewer than widow_lines
    // asks for. The paragraph is refused with kind 2, and retry_line 3 names the zero-based line
    // that should open the next region on another attempt. Nothing has been added to out, so the
    // caller can simply try again.
    EXPECT_EQ(oc.kind, 2);
    EXPECT_EQ(oc.retry_line, 3u);
    EXPECT_TRUE(out.lines.empty());
    // The second line lands in a new region after one line in the old one, which already held
    // lines.
    FlowCursor late{1, 21, 0};
    Paragraph q = para("aaaa bbbb", st);
    q.line_height = {1, 10};
    q.orphan_lines = 2;
    TextLayout out2;
    in.paragraph = &q;
    oc = layout_paragraph(in, late, *ctx, out2);
    EXPECT_EQ(oc.kind, 2);
    EXPECT_EQ(oc.retry_line, 0u);
    // Through layout_text, the retries end with the widow rule met: 3 lines, then 2.
    LayoutFrame f = rect(0, 0, 130, 42);
    // Gives the same two regions as above: (130 - 70) / 2 = 30 wide, starting at 0 and 100.
    f.columns = 2;
    f.column_gap = 70;
    const TextLayout t = layout_text({p}, f, *ctx, {}, {});
    ASSERT_EQ(t.lines.size(), 5u);
    EXPECT_EQ(t.lines[2].column_index, 0u);
    EXPECT_EQ(t.lines[3].column_index, 1u);
    // keep_with_next: the heading moves to the column of the paragraph that follows it.
    Paragraph filler = para("aaaa bbbb cccc", st);
    filler.line_height = {1, 10};
    Paragraph heading = para("head", st);
    heading.line_height = {1, 10};
    // The filler takes three of the four lines in the first column and the heading alone would fit
    // as the fourth, with the body starting in the second column. Keeping them together leaves
    // that fourth line empty.
    heading.keep_with_next = 2;
    Paragraph body = para("xxxx yyyy", st);
    body.line_height = {1, 10};
    const TextLayout k = layout_text({filler, heading, body}, f, *ctx, {}, {});
    ASSERT_EQ(k.lines.size(), 6u);
    EXPECT_EQ(k.lines[3].paragraph, 1u);
    EXPECT_EQ(k.lines[3].column_index, 1u);
    EXPECT_EQ(k.lines[4].column_index, 1u);
    ASSERT_EQ(k.paragraph_starts.size(), 3u);
    // The recorded start is the state before the heading was placed, so it still names region 0
    // although the heading's line ended up in column 1.
    EXPECT_EQ(k.paragraph_starts[1].cursor.region, 0u);
}

TEST(LayoutGolden, JustifiedHyphenatedParagraphs) {
    struct Case {
        const char* name;
        const char* text;
        const char* locale;
    } cases[] = {{"justified_en", kEnglish, "en-US"},
                 {"justified_de", kGerman, "de-DE"},
                 {"justified_hu", kHungarian, "hu-HU"},
                 {"justified_ro", kRomanian, "ro-RO"}};
    for (const Case& c : cases) {
        TextStyle st = style("DejaVu Serif", 13);
        st.locale = c.locale;
        Paragraph p = para(c.text, st);
        p.align = 0;
        p.hyphenate = 1;
        // Needed above all for the German text, where nouns start with a capital and would
        // otherwise be barred from hyphenation.
        p.hyphenate_capitalised = 1;
        p.letter_spacing_max = 0.05f;
        const TextLayout t = lay({p}, rect(0, 0, 220, 2000));
        bool hyphenated = false;
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            const LayoutLine& l = t.lines[i];
            // Gathered over all lines and checked before the golden comparison, so a regeneration
            // run still fails if hyphenation has stopped working.
            hyphenated |= l.hyphenated != 0;
            // Every line but the last reaches the right edge, unless it has no space to stretch
            // (a single long word) or is overfull.
            const std::string body = p.text.substr(l.start, l.end - l.start);
            if (i + 1 < t.lines.size() && l.ratio != -1 && body.find(' ') != std::string::npos) {
                EXPECT_NEAR(line_end_x(l), 220, 0.05) << c.name << " line " << i;
            }
        }
        EXPECT_TRUE(hyphenated) << c.name;
        check_golden(c.name, t);
    }
}

TEST(LayoutGolden, TabStopsWithLeaders) {
    const TextStyle st = style("DejaVu Sans", 12);
    // Takes the position first for readability, while TabStop stores leader, alignment and
    // position in that order. The character ch matters for the Char kind, which aligns on it.
    auto stop = [](float pos, TabAlignment::Kind k, char32_t ch = 0,
                   std::optional<char32_t> leader = std::nullopt) {
        return TabStop{leader, TabAlignment{k, ch}, pos};
    };
    Paragraph toc = para("Chapter one\t12", st);
    toc.tab_stops = {stop(250, TabAlignment::Right, 0, U'.')};
    Paragraph price = para("Price\t13.50\tnet", st);
    price.tab_stops = {stop(150, TabAlignment::Char, U'.')};
    Paragraph mid = para("A\tmiddle\tend", st);
    // The stops are listed out of order on purpose. The text after the first tab must still go to
    // 100 and the text after the second to 280.
    mid.tab_stops = {stop(280, TabAlignment::Right), stop(100, TabAlignment::Centre, 0, U'-')};
    const TextLayout t = lay({toc, price, mid}, rect(0, 0, 300, 200));
    ASSERT_EQ(t.lines.size(), 3u);
    // Finds the left or right edge of the glyphs whose cluster, a byte offset, lies in [from, to).
    // Missing glyphs are left out. If nothing matches, the result is infinite and the EXPECT_NEAR
    // on it fails.
    auto edge = [](const LayoutLine& l, std::uint64_t from, std::uint64_t to, bool right) {
        float e = right ? -INFINITY : INFINITY;
        for (std::size_t r = 0; r < l.runs.size(); ++r)
            for (const PositionedGlyph& g : l.runs[r].glyphs)
                if (g.cluster >= from && g.cluster < to && g.glyph_id != 0)
                    e = right ? std::max(e, g.x + g.advance) : std::min(e, g.x);
        return e;
    };
    // The right stop at 250 ends "12" there; leader dots run between the title and the number.
    const LayoutLine& l0 = t.lines[0];
    ASSERT_GE(l0.runs.size(), 2u);
    // The leader dots are expected as the last run of the line, although they stand between the
    // title and the number.
    const GlyphRun& leader = l0.runs.back();
    float title_end = 0;
    // "Chapter one" fills bytes 0 to 10, the tab is byte 11 and "12" fills bytes 12 and 13.
    for (const PositionedGlyph& g : l0.runs[0].glyphs)
        if (g.cluster < 11) title_end = std::max(title_end, g.x + g.advance);
    EXPECT_GT(leader.glyphs.size(), 10u);
    for (const PositionedGlyph& g : leader.glyphs) {
        EXPECT_EQ(g.glyph_id, font_glyph(*leader.font, U'.'));
        EXPECT_GE(g.x, title_end);
    }
    EXPECT_NEAR(edge(l0, 12, 14, true), 250, 0.01);
    // The tab itself draws as a space, not as the missing-glyph box.
    for (const PositionedGlyph& g : l0.runs[0].glyphs)
        if (g.cluster == 11) {
            EXPECT_EQ(g.glyph_id, font_glyph(*l0.runs[0].font, U' '));
        }
    // The full stop of 13.50 stands at 150; the second tab goes to the next default stop.
    const LayoutLine& l1 = t.lines[1];
    // In "Price\t13.50\tnet" the full stop is byte 8, and its left edge is what stands on the
    // stop.
    EXPECT_NEAR(edge(l1, 8, 9, false), 150, 0.01);
    // Default stops lie 36 apart. If "13.50" ended at 166, then floor(166 / 36) = 4, and "net"
    // would start at 36 * 5 = 180.
    EXPECT_NEAR(edge(l1, 12, 15, false), 36 * (std::floor(edge(l1, 6, 11, true) / 36) + 1), 0.01);
    // Centred on 100 with dashes before it; "end" ends at the right stop.
    const LayoutLine& l2 = t.lines[2];
    EXPECT_NEAR((edge(l2, 2, 8, false) + edge(l2, 2, 8, true)) / 2, 100, 0.01);
    EXPECT_NEAR(edge(l2, 9, 12, true), 280, 0.01);
    check_golden("tabs_leaders", t);
}

TEST(LayoutGolden, MixedBidi) {
    Paragraph ltr = para(
        "The word \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 means hello and "
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 is peace.",
        style("DejaVu Sans", 14));
    Paragraph rtl =
        para("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D (peace) \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 2026!",
             style("DejaVu Sans", 14));
    // Direction 0 leaves the choice to the text. It begins with Hebrew, so the paragraph is
    // expected to come out right to left.
    rtl.direction = 0;
    rtl.align = 6;
    const TextLayout t = lay({ltr, rtl}, rect(0, 0, 220, 400));
    ASSERT_GE(t.lines.size(), 3u);
    EXPECT_EQ(t.lines.back().right_to_left, 1);
    // Carets are stored by position on the line, not by text offset: within a right-to-left
    // stretch their byte offsets fall while x rises.
    for (const LayoutLine& l : t.lines)
        for (std::size_t i = 1; i < l.carets.size(); ++i)
            EXPECT_GE(l.carets[i].x_start + 1e-3, l.carets[i - 1].x_start)
                << "carets run left to right";
    check_golden("mixed_bidi", t);
}

TEST(LayoutGolden, ShapeWithExclusion) {
    LayoutFrame f;
    // A diamond around (150, 150) that reaches 150 in each direction. The square cut out below
    // shares its centre, so lines at mid height have to sit on one side of it.
    f.shape = Path{{PathElement::Move, 150, 0},
                   {PathElement::Line, 300, 150},
                   {PathElement::Line, 150, 300},
                   {PathElement::Line, 0, 150},
                   {PathElement::Close}};
    f.exclusions.push_back(Path{{PathElement::Move, 120, 120},
                                {PathElement::Line, 180, 120},
                                {PathElement::Line, 180, 180},
                                {PathElement::Line, 120, 180},
                                {PathElement::Close}});
    Paragraph p = para(kEnglish, style("DejaVu Sans", 11));
    p.align = 0;
    const TextLayout t = lay({p}, f);
    ASSERT_GT(t.lines.size(), 5u) << dump(t);
    for (const LayoutLine& l : t.lines) {
        // Inside the diamond at the line's band, and never across the square.
        const float top = l.baseline - l.ascent, bottom = l.baseline + l.descent;
        // The diamond is narrowest at whichever edge of the line lies further from the centre. For
        // a band from 30 to 43 the distances are 120 and 107, so half is 150 - 120 = 30 and the
        // line must lie between 120 and 180.
        const float half = 150 - std::max(std::fabs(top - 150), std::fabs(bottom - 150));
        EXPECT_GE(l.x, 150 - half - 0.5f);
        EXPECT_LE(l.x + l.width, 150 + half + 0.5f);
        // Applies to lines whose band overlaps the square's height. Such a line must lie wholly
        // right of 180 or wholly left of 120.
        if (bottom > 120 && top < 180) {
            EXPECT_TRUE(l.x >= 180 || l.x + l.width <= 120);
        }
    }
    check_golden("shape_exclusion", t);
}

TEST(LayoutGolden, Overflow) {
    Paragraph a = para(kEnglish, style("DejaVu Serif", 12));
    a.space_after = 6;
    Paragraph b = para("This second paragraph does not fit.", style("DejaVu Serif", 12));
    TextStyle under = style("DejaVu Serif", 12);
    under.underline = 1;
    under.strikethrough = 1;
    // Replaces the span made by para(), so underline and strikethrough start at byte 10 and the
    // golden file also records decorations.
    a.spans = {{style("DejaVu Serif", 12), 10}, {under, a.text.size()}};
    const TextLayout t = lay({a, b}, rect(0, 0, 200, 60));
    ASSERT_TRUE(t.overflow);
    EXPECT_EQ(t.overflow->first, 0u);
    // The overflow names the paragraph and the byte where the next frame has to resume, which is
    // where the last placed line says the following one starts.
    EXPECT_EQ(t.overflow->second, t.lines.back().next_start);
    EXPECT_EQ(t.end_cursor.region, 1u);
    // The space_after of 6 isn't carried over, because the first paragraph was cut off before its
    // end.
    EXPECT_EQ(t.pending_space, 0);
    for (const LayoutLine& l : t.lines) EXPECT_LE(l.baseline + l.descent, 60.01f);
    check_golden("overflow", t);
}

TEST(LayoutRobustness, RandomInputAlwaysEnds) {
    FontContextLease ctx;
    // The fixed seed makes a failure repeatable. The output of mt19937 is laid down by the
    // standard, while the library's distributions may differ between implementations, so pick()
    // uses a plain remainder.
    std::mt19937 rng(20261221);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const float specials[] = {NAN, INFINITY, -INFINITY, 0, -1, 1e30f, -1e30f, 1e-30f, 3, 100};
    // One value in three comes from the special list; the others run from -20 to 179.9 in steps of
    // 0.1. The 10 has to follow the length of specials, as the 5 used further down has to follow
    // families.
    auto num = [&]() { return pick(3) == 0 ? specials[pick(10)] : float(pick(2000)) / 10.0f - 20; };
    const char* families[] = {"DejaVu Sans", "Noto Sans", "no such family", "", "Noto Sans CJK JP"};
    // Chosen for their effect on breaking and shaping: separators, a soft hyphen, joiners,
    // direction controls, a combining accent and two bytes that are invalid UTF-8 when they stand
    // alone.
    const std::vector<std::string> pieces = {"a",
                                             " ",
                                             "\t",
                                             "\n",
                                             "\xE2\x80\xA8",
                                             "\xC2\xAD",
                                             "-",
                                             "\xD9\x85",
                                             "\xD7\xA9",
                                             "\xE6\xBC\xA2",
                                             "\xF0\x9F\x98\x80",
                                             "\xE2\x80\x8D",
                                             "\xEF\xB8\x8F",
                                             "\xE2\x80\xAE",
                                             "\xE2\x81\xA6",
                                             "\xCC\x81",
                                             "\xFF",
                                             "\xC3",
                                             "word",
                                             "1.5"};
    for (int iter = 0; iter < 400; ++iter) {
        // Zero to two paragraphs, so a layout without text comes up as well.
        std::vector<Paragraph> ps(std::size_t(pick(3)));
        for (Paragraph& p : ps) {
            const int n = pick(40);
            for (int i = 0; i < n; ++i) {
                if (pick(4) == 0)
                    p.text += char(rng());
                else
                    p.text += pieces[std::size_t(pick(int(pieces.size())))];
            }
            p.align = std::uint8_t(pick(8));
            p.direction = std::uint8_t(pick(3));
            p.hyphenate = std::uint8_t(pick(2));
            p.greedy_breaking = std::uint8_t(pick(2));
            p.line_height = {std::uint32_t(pick(3)), num()};
            p.indent_left = num();
            p.indent_first = num();
            p.word_spacing = num();
            p.letter_spacing_max = num();
            p.default_tab_width = num();
            p.keep_together = std::uint8_t(pick(2));
            p.keep_with_next = std::uint8_t(pick(3));
            p.widow_lines = std::uint8_t(pick(4));
            p.orphan_lines = std::uint8_t(pick(4));
            p.drop_cap = {std::uint8_t(pick(2)), std::uint8_t(pick(5)), std::uint8_t(pick(4))};
            for (int t = pick(3); t > 0; --t)
                p.tab_stops.push_back({pick(2) ? std::optional<char32_t>(U'.') : std::nullopt,
                                       {TabAlignment::Kind(pick(4)), U'.'},
                                       num()});
            // Span ends are drawn independently, so they can be unsorted, repeated, beyond the
            // text or short of its end, and there may be no span at all.
            const int spans = pick(4);
            for (int s = 0; s < spans; ++s) {
                TextStyle st;
                st.family = families[pick(5)];
                st.size = num();
                st.tracking = num();
                st.baseline_shift = num();
                st.horizontal_scale = num();
                st.weight = std::uint16_t(rng());
                st.stretch = std::uint16_t(rng());
                st.caps = std::uint8_t(pick(5));
                st.position = std::uint8_t(pick(3));
                st.optical_kerning = std::uint8_t(pick(2));
                st.underline = std::uint8_t(pick(2));
                st.no_break = std::uint8_t(pick(2));
                if (pick(4) == 0) st.inline_box = InlineBox{num(), num()};
                if (pick(3) == 0) st.locale = pick(2) ? "ro" : "de-DE";
                if (pick(3) == 0) st.variations = {{make_tag('w', 'g', 'h', 't'), num()}};
                p.spans.push_back({st, std::uint64_t(pick(200))});
            }
        }
        LayoutFrame f;
        if (pick(3) == 0) {
            Path path;
            // The path may be empty or start with something other than a Move, and its coordinates
            // can be NaN or infinite.
            for (int k = pick(6); k > 0; --k)
                path.push_back({PathElement::Kind(pick(5)), double(num()), double(num()),
                                double(num()), double(num()), double(num()), double(num())});
            f.shape = path;
        } else {
            // The corners are drawn independently, so x1 may lie left of x0 and y1 above y0.
            f.shape = RectShape{double(num()), double(num()), double(num()) * 5, double(num()) * 5};
        }
        if (pick(3) == 0)
            f.exclusions.push_back(Path{{PathElement::Move, double(num()), double(num())},
                                        {PathElement::Line, double(num()), double(num())},
                                        {PathElement::Line, double(num()), double(num())}});
        f.columns = std::uint16_t(pick(4));
        f.column_gap = num();
        f.inset = num();
        f.unbounded = std::uint8_t(pick(2));
        f.vertical_align = std::uint8_t(pick(5));
        if (pick(3) == 0) f.baseline_grid = BaselineGrid{num(), num()};
        // The region can lie past the last one of the frame. Braced initialisers are evaluated
        // left to right, which keeps the sequence of random draws fixed.
        LayoutStart start{FlowCursor{std::uint32_t(pick(3)), num(), std::uint64_t(pick(3))}, num()};
        const TextLayout t =
            layout_text(ps, f, *ctx, HyphenationSettings{pick(2) ? "en" : "hu"}, start);
        for (const LayoutLine& l : t.lines) {
            // An ASSERT, since the check on the text length below indexes ps with this value.
            ASSERT_LT(l.paragraph, ps.size());
            EXPECT_LE(l.start, l.end + 1);
            // Offsets refer to the repaired text, which can be longer than the input: a lone \xFF
            // grows from one byte to three. Comparing with the raw size would reject valid lines.
            EXPECT_LE(l.end, common::utf8_lossy(ps[l.paragraph].text).size());
        }
        EXPECT_EQ(t.frames.size(), 1u);
    }
}

TEST(LayoutThreads, EachThreadWithItsOwnContextGetsTheSameLayout) {
    Paragraph p = para(kEnglish, style("DejaVu Serif", 12));
    p.align = 0;
    p.hyphenate = 1;
    Paragraph q = para(kMixedForThreads(), style("DejaVu Sans", 12));
    // Sized before the threads start, so each of them writes to its own element and the vector
    // doesn't reallocate under them.
    std::vector<std::string> dumps(3);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < dumps.size(); ++i)
        threads.emplace_back([&, i] {
            FontContextLease ctx;
            dumps[i] = dump(layout_text({p, q}, rect(0, 0, 230, 5000), *ctx, {}, {}));
        });
    // Joining before the comparison makes the strings written by the threads visible here.
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 1; i < dumps.size(); ++i) EXPECT_EQ(dumps[i], dumps[0]);
    // Guards against three equal but nearly empty layouts: the dump must reach at least a sixth
    // line.
    EXPECT_NE(dumps[0].find("line 5"), std::string::npos);
}

TEST(LayoutRobustness, ManyNarrowColumnsEndQuickly) {
    // 65,535 columns of width 1 can hold no line: the text overflows at once.
    LayoutFrame f = rect(0, 0, 100, 100000);
    // The share of 100 / 65535 per column is raised to the minimum width of 1, too narrow for
    // "word". The search has to pass through the columns without placing a line, and it ends with
    // the region equal to the column count.
    f.columns = 65535;
    f.column_gap = 0;
    const TextLayout t = lay({para("word")}, f);
    EXPECT_TRUE(t.lines.empty());
    ASSERT_TRUE(t.overflow);
    EXPECT_EQ(t.end_cursor.region, 65535u);
}

}  // namespace layout_test
