// Itemisation, fallback and run shaping against the installed Debian fonts, with HarfBuzz's own
// hb-shape tool as the oracle for glyph ids and advances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text_engine/itemise.h"
#include "text_engine/layout.h"

namespace shaping_test {

using namespace text_engine;

namespace {

// Taking an array of exactly five chars (four letters and the terminator) makes a tag of any other
// length a compile error.
constexpr std::uint32_t tag(const char (&s)[5]) {
    return make_tag(s[0], s[1], s[2], s[3]);
}

// Byte layout, which the expected runs depend on: "Hello, " is 0 to 7, five Arabic letters of two
// bytes 7 to 17, a space, two Han characters of three bytes 18 to 24, a space, and a four-byte
// emoji 25 to 29.
const char* kMixed =
    "Hello, \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80";

Paragraph para(const std::string& text, TextStyle st = {}) {
    Paragraph p;
    p.text = text;
    p.spans.push_back({st, text.size()});
    return p;
}

// The default size of 20 is built into expected numbers further down, such as 20 * r for small
// caps.
TextStyle dejavu(float size = 20) {
    TextStyle st;
    st.family = "DejaVu Sans";
    st.size = size;
    return st;
}

// Whole numbers are enough because hb-shape is given no font size and so prints advances and
// offsets in font units.
struct HbGlyph {
    std::uint32_t g, cl;
    int ax, dx, dy;
};

// Runs the tool and reads its JSON back. --utf8-clusters makes clusters byte offsets, the same
// measure the engine uses. If the tool cannot run, the result is empty and the callers' size
// assertions fail, so a missing tool does not pass as agreement.
std::vector<HbGlyph> hb_shape(const std::string& font, std::uint32_t index, const std::string& text,
                              const std::string& extra) {
    std::string cmd =
        "hb-shape --output-format=json --no-glyph-names --utf8-clusters --face-index=" +
        std::to_string(index) + " " + extra + " '" + font + "' '" + text + "' 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (f && fgets(buf, sizeof buf, f)) out += buf;
    if (f) pclose(f);
    // Each glyph is {"g":G,"cl":C,"dx":X,"dy":Y,"ax":A,...}.
    std::vector<HbGlyph> gs;
    // Reads the number that follows the first occurrence of a key at or after an offset. The key
    // is given with its quotes and colon, so strtol starts right at the value and stops at the
    // comma or brace behind it; a key that is not found gives 0.
    auto field = [&](std::size_t from, const char* name) {
        const std::size_t at = out.find(name, from);
        return at == std::string::npos
                   ? 0L
                   : std::strtol(out.c_str() + at + std::strlen(name), nullptr, 10);
    };
    // The opening brace is part of the pattern, so each hit is the start of a glyph object, and
    // searching again from at + 1 moves on to the next one.
    for (std::size_t at = out.find("{\"g\":"); at != std::string::npos;
         at = out.find("{\"g\":", at + 1))
        gs.push_back({std::uint32_t(field(at, "\"g\":")), std::uint32_t(field(at, "\"cl\":")),
                      int(field(at, "\"ax\":")), int(field(at, "\"dx\":")),
                      int(field(at, "\"dy\":"))});
    return gs;
}

// Undoes tag(): the first letter sits in the top byte, so it is shifted out first.
std::string tag_text(std::uint32_t t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

}  // namespace

TEST(Itemisation, MixedScriptRunsMatchHbShape) {
    FontContextLease ctx;
    const Paragraph p = para(kMixed, dejavu());
    const ShapedParagraph sp = shape_with_fallback(p, *ctx);
    struct Want {
        std::uint64_t start, end;
        const char* script;
        int level;
        const char* file;
    };
    // Digits, spaces and punctuation take the script before them; the Arabic word is level 1;
    // Han goes to the CJK fallback, the emoji to the colour emoji font.
    const Want want[] = {
        {0, 7, "Latn", 0, "DejaVuSans.ttf"},   {7, 17, "Arab", 1, "DejaVuSans.ttf"},
        {17, 18, "Arab", 0, "DejaVuSans.ttf"}, {18, 24, "Hani", 0, "NotoSansCJK-Regular.ttc"},
        {24, 25, "Hani", 0, "DejaVuSans.ttf"}, {25, 29, "Hani", 0, "NotoColorEmoji.ttf"},
    };
    // Has to stop the test on a mismatch, since the loop indexes want by the number of runs found.
    ASSERT_EQ(sp.runs.size(), std::size(want));
    for (std::size_t i = 0; i < sp.runs.size(); ++i) {
        const ShapedRun& r = sp.runs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.start, want[i].start);
        EXPECT_EQ(r.end, want[i].end);
        EXPECT_EQ(tag_text(r.params.script), want[i].script);
        EXPECT_EQ(r.level, want[i].level);
        const std::string& path = r.font->face->path();
        EXPECT_NE(path.find(want[i].file), std::string::npos) << path;

        // Shape the same text in font units and compare with hb-shape.
        ShapeParams params = r.params;
        // Size, stretch and tracking are taken out so that the advances stay in the font units
        // hb-shape prints. Script, features and casing stay as the run had them.
        params.scale = 1;
        params.horizontal_scale = 1;
        params.tracking = 0;
        const auto ours = shape_text(sp.text, r.start, r.end, *r.font, params, r.level, 1000);
        // hb-shape sees just this piece, so its clusters begin at 0, and r.start is added to them
        // before comparing. For the Han run, starting at 18, its cluster 3 is byte 21 of the
        // paragraph.
        const std::string sub = sp.text.substr(r.start, r.end - r.start);
        const std::string dir = (r.level & 1) ? "--direction=rtl" : "--direction=ltr";
        // Script and direction are passed explicitly so that the tool does not guess them: a run
        // of one space has no script of its own to guess from. The face index matters for the .ttc
        // collection, which holds several faces in one file.
        const auto theirs =
            hb_shape(path, r.font->face_index, sub, dir + " --script=" + tag_text(r.params.script));
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t g = 0; g < ours.size(); ++g) {
            EXPECT_EQ(ours[g].glyph_id, theirs[g].g);
            EXPECT_EQ(ours[g].cluster, r.start + theirs[g].cl);
            EXPECT_FLOAT_EQ(ours[g].x_advance, float(theirs[g].ax));
            EXPECT_FLOAT_EQ(ours[g].x_offset, float(theirs[g].dx));
            // HarfBuzz measures y upwards and the engine's glyph offsets run downwards, hence the
            // sign.
            EXPECT_FLOAT_EQ(ours[g].y_offset, -float(theirs[g].dy));
        }
    }
    // Caret table: text length + 1 entries, starting at 0 and never going back.
    ASSERT_EQ(sp.caret_advances.size(), sp.text.size() + 1);
    EXPECT_EQ(sp.caret_advances[0], 0);
    for (std::size_t k = 1; k < sp.caret_advances.size(); ++k)
        EXPECT_GE(sp.caret_advances[k], sp.caret_advances[k - 1]);
}

TEST(Itemisation, FeaturesAgreeWithHbShape) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Serif", 400, 100, 0});
    ASSERT_TRUE(f);
    const std::string text = "office affine AV To";
    ShapeParams p;
    p.script = tag("Latn");
    // Setting a feature to 0 here has to mean the same as the minus sign in the hb-shape feature
    // list.
    p.features = {{tag("liga"), 0}, {tag("kern"), 0}};
    const auto ours = shape_text(text, 0, text.size(), *f, p, 0, 1000);
    const auto theirs = hb_shape(f->face->path(), 0, text, "--features=-liga,-kern");
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t g = 0; g < ours.size(); ++g) {
        EXPECT_EQ(ours[g].glyph_id, theirs[g].g);
        EXPECT_FLOAT_EQ(ours[g].x_advance, float(theirs[g].ax));
    }
    // With the defaults, the ligature and kerning come back: fewer glyphs, other advances.
    p.features.clear();
    const auto def = shape_text(text, 0, text.size(), *f, p, 0, 1000);
    EXPECT_LT(def.size(), ours.size());
}

TEST(Itemisation, HanFallbackDependsOnLocale) {
    FontContextLease ctx;
    const std::string han = "\xE9\xAA\xA8";  // U+9AA8, drawn differently in Japan and Taiwan
    // Everything but the locale is equal between two calls, so a different face can only come from
    // it. The lambda returns a value, which rules out ASSERT macros inside; with no runs it
    // returns an empty FontRef, and the ASSERT_TRUE on the results stops the test.
    auto font_for = [&](const char* locale) {
        TextStyle st = dejavu();
        st.locale = locale;
        const ShapedParagraph sp = shape_with_fallback(para(han, st), *ctx);
        EXPECT_EQ(sp.runs.size(), 1u);
        return sp.runs.empty() ? FontRef() : sp.runs[0].font;
    };
    const FontRef ja = font_for("ja");
    const FontRef tw = font_for("zh-TW");
    ASSERT_TRUE(ja && tw);
    EXPECT_NE(ja->face_index, tw->face_index) << "the two locales should pick different CJK faces";
    // These keys have to repeat what itemisation used for this character and style, locale
    // included, or the lookups miss. Both lookups go to the context that font_for shaped with, and
    // comparing pointers shows that the cache holds the very instance the run uses.
    const FallbackKey kja{std::string("ja"), 0x9AA8, 400, false, 0};
    const FallbackKey ktw{std::string("zh-TW"), 0x9AA8, 400, false, 0};
    auto hit_ja = fallback_cache_get(ctx->fallback_cache, kja);
    auto hit_tw = fallback_cache_get(ctx->fallback_cache, ktw);
    ASSERT_TRUE(hit_ja && hit_tw);
    EXPECT_EQ(hit_ja->get(), ja.get());
    EXPECT_EQ(hit_tw->get(), tw.get());
    // An absent locale and an empty one are different keys.
    FallbackKey none{std::nullopt, 0x9AA8, 400, false, 0};
    FallbackKey empty{std::string(), 0x9AA8, 400, false, 0};
    EXPECT_FALSE(none == empty);
}

// Small caps without a font feature: "H" keeps the full size and its own glyph, while "ello"
// becomes a second run that is upper-cased and shrunk.
TEST(Itemisation, SyntheticSmallCapsSplitsHello) {
    FontContextLease ctx;
    TextStyle st = dejavu();
    st.caps = 2;
    const ShapedParagraph sp = shape_with_fallback(para("Hello", st), *ctx);
    ASSERT_EQ(sp.runs.size(), 2u);
    EXPECT_EQ(sp.runs[0].end, 1u);
    EXPECT_EQ(sp.runs[0].params.upper_case, 0);
    EXPECT_EQ(sp.runs[1].start, 1u);
    EXPECT_EQ(sp.runs[1].params.upper_case, 1);
    const FontInstance& f = *sp.runs[1].font;
    // The shrink factor is x-height over cap height, held between 0.6 and 0.85; the max keeps a
    // cap height of 0 from dividing by zero. A ratio of 0.75 gives size 15 from 20, and a ratio of
    // 0.5 is raised to 0.6 and gives 12.
    const float r = std::clamp(f.x_height / std::max(f.cap_height, 1.0f), 0.6f, 0.85f);
    EXPECT_FLOAT_EQ(sp.runs[1].size, 20 * r);
    // The lower-case letters are shaped as capitals: the glyph of "L" stands for "l".
    const std::uint32_t cap_l = font_glyph(f, U'L');
    // The second run begins at "e", so its glyph 1 is the first "l".
    EXPECT_EQ(sp.runs[1].glyphs[1].glyph_id, cap_l);
}

// A character that is text by default, such as U+2764 or U+1F170, becomes emoji only with the
// variation selector U+FE0F behind it, while U+1F600 is emoji alone. A digit needs the whole
// keycap sequence, and two regional indicators count as one flag.
TEST(Itemisation, EmojiClusters) {
    struct Case {
        const char* text;
        bool emoji;
    } cases[] = {
        {"1\xEF\xB8\x8F\xE2\x83\xA3", true},  // keycap one
        {"1", false},
        {"\xE2\x9D\xA4", false},                     // U+2764
        {"\xE2\x9D\xA4\xEF\xB8\x8F", true},          // U+2764 U+FE0F
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", true},  // regional indicator pair
        {"\xF0\x9F\x85\xB0", false},                 // U+1F170
        {"\xF0\x9F\x85\xB0\xEF\xB8\x8F", true},
        {"\xF0\x9F\x98\x80", true},
    };
    for (const Case& c : cases) EXPECT_EQ(cluster_is_emoji(c.text), c.emoji) << c.text;
}

// é takes bytes 1 and 2, so the end at 2 would cut it and moves to 3. The second span then has
// nothing left between 3 and 3 and is dropped, and the third is cut from 99 to the text length of
// 4, which is why spans[1] carries size 3.
TEST(Itemisation, SplitStyleSpans) {
    Paragraph p;
    p.text =
        "a\xC3\xA9"
        "b";  // a é b: 4 bytes
    TextStyle s1, s2, s3;
    s1.size = 1;
    s2.size = 2;
    s3.size = 3;
    p.spans = {{s1, 2}, {s2, 2}, {s3, 99}};  // ends inside é, a repeated end, an end past the text
    const auto spans = split_style_spans(p);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].end, 3u);  // moved to the end of é
    EXPECT_EQ(spans[1].style.size, 3);
    EXPECT_EQ(spans[1].end, 4u);
    // A paragraph without spans still gets one, in the default style and over the whole text, so
    // there is a style for every byte.
    Paragraph none;
    none.text = "xyz";
    const auto def = split_style_spans(none);
    ASSERT_EQ(def.size(), 1u);
    EXPECT_EQ(def[0].style.family, "Helvetica");
    EXPECT_EQ(def[0].end, 3u);
}

// Empty text still yields a run from 0 to 0 with a script and a level, and a caret table of length
// 0 + 1. The direction alone decides the level here, as there are no characters to take it from: 2
// gives level 1 and 0 gives level 0.
TEST(Itemisation, EmptyTextHasOneRun) {
    FontContextLease ctx;
    for (std::uint8_t dir : {0, 2}) {
        Paragraph p = para("", dejavu());
        p.direction = dir;
        const ShapedParagraph sp = shape_with_fallback(p, *ctx);
        ASSERT_EQ(sp.runs.size(), 1u);
        EXPECT_EQ(sp.runs[0].start, 0u);
        EXPECT_EQ(sp.runs[0].end, 0u);
        EXPECT_EQ(tag_text(sp.runs[0].params.script), "Latn");
        EXPECT_EQ(sp.runs[0].level, dir == 2 ? 1 : 0);
        EXPECT_EQ(sp.caret_advances, std::vector<float>{0});
    }
}

// Punctuation takes the script before it, and here nothing stands before the bracket. It falls
// back to Latin instead of looking ahead to the Arabic word, so the text splits into at least two
// runs.
TEST(Itemisation, PunctuationBeforeArabicIsLatin) {
    FontContextLease ctx;
    const ShapedParagraph sp =
        shape_with_fallback(para("(\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", dejavu()), *ctx);
    ASSERT_GE(sp.runs.size(), 2u);
    EXPECT_EQ(tag_text(sp.runs[0].params.script), "Latn");
    EXPECT_EQ(tag_text(sp.runs.back().params.script), "Arab");
    // Visual order within a right-to-left run, clusters still logical.
    const ShapedRun& ar = sp.runs.back();
    ASSERT_GE(ar.glyphs.size(), 2u);
    EXPECT_GT(ar.glyphs.front().cluster, ar.glyphs.back().cluster);
}

// With an inline box in the style, each character of the span gives an empty glyph as wide as the
// box, so "ab" yields two advances of 10. A NaN width counts as 0 and so does not spread into the
// advances.
TEST(Itemisation, InlineBoxGlyphs) {
    FontContextLease ctx;
    for (float w : {10.0f, NAN}) {
        TextStyle st = dejavu();
        st.inline_box = InlineBox{w, 5};
        const ShapedParagraph sp = shape_with_fallback(para("ab", st), *ctx);
        ASSERT_EQ(sp.runs.size(), 1u);
        ASSERT_EQ(sp.runs[0].glyphs.size(), 2u);
        for (const ShapedGlyph& g : sp.runs[0].glyphs) {
            EXPECT_EQ(g.glyph_id, kEmptyGlyph);
            EXPECT_EQ(g.x_advance, std::isnan(w) ? 0.0f : 10.0f);
        }
    }
}

TEST(RunShaping, FeatureListFromStyle) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    const std::string text = "fit";
    TextRun run{0, 3, 0, f, tag("Latn"), 0, 0};
    SmallCapsTable sc;
    // The small caps table is captured by reference, so an entry added later changes what the next
    // call returns. While it is empty, no style can get the font's own small caps features.
    auto features_of = [&](TextStyle st) {
        return shape_run(text, run, StyleSpan{st, 3}, f, sc).params.features;
    };
    EXPECT_TRUE(features_of(dejavu()).empty());
    TextStyle st = dejavu();
    st.ligatures = 0;
    st.optical_kerning = 1;
    st.features = {{tag("liga"), 1}};
    // The order matters: optical kerning first switches off the font's kerning, ligatures = 0 adds
    // liga and clig, and the style's own features come last. HarfBuzz lets the later of two
    // settings of one feature win, so the explicit liga = 1 overrules the style's switch. Start 0
    // and end 0xFFFFFFFF apply it to the whole buffer.
    const auto fs = features_of(st);
    ASSERT_EQ(fs.size(), 4u);
    EXPECT_EQ(fs[0].tag, tag("kern"));
    EXPECT_EQ(fs[0].value, 0u);
    EXPECT_EQ(fs[1].tag, tag("liga"));
    EXPECT_EQ(fs[2].tag, tag("clig"));
    EXPECT_EQ(fs[3].tag, tag("liga"));
    EXPECT_EQ(fs[3].value, 1u);
    EXPECT_EQ(fs[3].start, 0u);
    EXPECT_EQ(fs[3].end, 0xFFFFFFFFu);
    // A font with small caps gets 'smcp' (and 'c2sc' for all small caps).
    sc[{f->source_id, f->face_index}] = 1;
    TextStyle caps = dejavu();
    caps.caps = 3;
    const auto cf = features_of(caps);
    ASSERT_EQ(cf.size(), 2u);
    EXPECT_EQ(cf[0].tag, tag("smcp"));
    EXPECT_EQ(cf[1].tag, tag("c2sc"));
}

TEST(RunShaping, PositionScaleAndTracking) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    // Six bytes: A, V, three for U+FB01 and the line feed at offset 5.
    const std::string text = "AV\xEF\xAC\x81\n";  // A V fi-ligature-char line feed
    TextRun run{0, text.size(), 0, f, tag("Latn"), 0, 0};
    SmallCapsTable sc;
    TextStyle st = dejavu(20);
    st.position = 1;
    ShapedRun sup = shape_run(text, run, StyleSpan{st, text.size()}, f, sc);
    // The run's size shrinks, but the baseline offset is taken from the style's size of 20 and not
    // from the reduced one. Negative offsets go up.
    EXPECT_FLOAT_EQ(sup.size, 20 * f->superscript_scale);
    EXPECT_FLOAT_EQ(sup.baseline_offset, -f->superscript_offset * 20);
    st.position = 2;
    st.baseline_shift = 3;
    ShapedRun sub = shape_run(text, run, StyleSpan{st, text.size()}, f, sc);
    // Subscript moves down and a positive baseline shift moves up, so the shift is subtracted:
    // with a subscript offset of 0.1, 0.1 * 20 - 3 gives -1, a net rise.
    EXPECT_FLOAT_EQ(sub.baseline_offset, f->subscript_offset * 20 - 3);

    TextStyle plain = dejavu(20), tracked = dejavu(20);
    // 100 thousandths of size 20 make the 2.0 expected on every glyph except the line feed, which
    // has no advance and must get no tracking either.
    tracked.tracking = 100;
    ShapedRun a = shape_run(text, run, StyleSpan{plain, text.size()}, f, sc);
    ShapedRun b = shape_run(text, run, StyleSpan{tracked, text.size()}, f, sc);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        // Clusters are byte offsets into the source text, so the character behind a glyph is found
        // by indexing with them.
        const bool line_feed = text[a.glyphs[i].cluster] == '\n';
        EXPECT_FLOAT_EQ(b.glyphs[i].x_advance - a.glyphs[i].x_advance, line_feed ? 0.0f : 2.0f);
        if (line_feed) {
            EXPECT_EQ(a.glyphs[i].x_advance, 0);
        }
    }
    TextStyle wide = dejavu(20);
    wide.horizontal_scale = 2;
    ShapedRun w = shape_run(text, run, StyleSpan{wide, text.size()}, f, sc);
    EXPECT_FLOAT_EQ(w.glyphs[0].x_advance, 2 * a.glyphs[0].x_advance);
}

// Upper-casing may change the length: ß becomes two S glyphs, and both keep cluster 1, the offset
// in the text as typed. Carets and line breaks could not be mapped back if clusters counted the
// cased text.
TEST(RunShaping, UpperCasing) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    ShapeParams p;
    p.script = tag("Latn");
    p.upper_case = 1;
    const std::string sharp = "a\xC3\x9F";  // a ß
    const auto g = shape_text(sharp, 0, sharp.size(), *f, p, 0, 12);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].glyph_id, font_glyph(*f, U'S'));
    EXPECT_EQ(g[2].glyph_id, font_glyph(*f, U'S'));
    EXPECT_EQ(g[1].cluster, 1u);
    EXPECT_EQ(g[2].cluster, 1u);
    // Turkish maps i to the dotted capital U+0130, and the locale must be recognised with its
    // region attached.
    p.locale = "tr-TR";
    const auto t = shape_text("i", 0, 1, *f, p, 0, 12);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].glyph_id, font_glyph(*f, 0x130));
}

TEST(RunShaping, OpticalKerningNarrowsWideGaps) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    const std::string text = "ll";
    TextRun run{0, 2, 0, f, tag("Latn"), 0, 0};
    SmallCapsTable sc;
    TextStyle st = dejavu(100);
    ShapedRun plain = shape_run(text, run, StyleSpan{st, 2}, f, sc);
    st.optical_kerning = 1;
    ShapedRun kerned = shape_run(text, run, StyleSpan{st, 2}, f, sc);
    const float s = 100 / f->units_per_em;
    const auto box = glyph_box_units(*f, plain.glyphs[0].glyph_id);
    ASSERT_TRUE(box);
    // The gap is the space right of the first letter's ink plus the space left of the second's;
    // both are the same glyph, so one box serves for both.
    const float gap = (plain.glyphs[0].x_advance - (box->left + box->width) * s) + box->left * s;
    // Half the distance to a gap of 6 is corrected, within -8 and 4. A gap of 18 gives -6, a gap
    // of 30 would give -12 and is held at -8, and a gap of 2 gives 2. The last glyph has no
    // neighbour and keeps its advance.
    const float want = std::clamp((6 - gap) * 0.5f, -8.0f, 4.0f);
    EXPECT_NEAR(kerned.glyphs[0].x_advance - plain.glyphs[0].x_advance, want, 1e-3);
    EXPECT_EQ(kerned.glyphs[1].x_advance, plain.glyphs[1].x_advance);
}

TEST(RunShaping, VariationInstanceOfAVariableFace) {
    // A small variable face: 'fvar' with a weight axis 100..900 (default 400), no 'avar'.
    auto be16 = [](std::vector<std::uint8_t>& b, int v) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    };
    // Font files store numbers high byte first. Axis values are 16.16 fixed point, so 400 shifted
    // by 16 is written as 01 90 00 00.
    auto be32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    std::vector<std::uint8_t> fvar;
    // The header says that the axis records begin at byte 16, that there is one, and that it is 20
    // bytes long. The table therefore has to come to 36 bytes in all.
    for (int v : {1, 0, 16, 2, 1, 20, 0, 0}) be16(fvar, v);
    be32(fvar, tag("wght"));
    for (int v : {100, 400, 900}) be32(fvar, std::uint32_t(v) << 16);
    be16(fvar, 0);
    be16(fvar, 256);
    std::vector<std::uint8_t> head(54, 0);
    head[18] = 0x03;
    head[19] = 0xE8;  // 1000 units per em
    std::vector<std::uint8_t> maxp = {0, 0, 0x50, 0, 0, 1};
    // Kept in ascending tag order, as the table directory of a font requires.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tables = {
        {tag("fvar"), fvar}, {tag("head"), head}, {tag("maxp"), maxp}};
    std::vector<std::uint8_t> font;
    be32(font, 0x00010000);
    be16(font, 3);
    for (int i = 0; i < 3; ++i) be16(font, 0);
    // Table data starts after the 12-byte header and three 16-byte records, at 60. Each offset is
    // taken before its table is appended, and padding to 4 bytes is left out of the recorded
    // length: fvar lands at 60, head at 96, and maxp at 152 because head's 54 bytes are padded to
    // 56.
    std::uint32_t offset = 12 + 16 * 3;
    std::vector<std::uint8_t> body;
    for (auto& [t, d] : tables) {
        be32(font, t);
        be32(font, 0);
        be32(font, offset + std::uint32_t(body.size()));
        be32(font, std::uint32_t(d.size()));
        body.insert(body.end(), d.begin(), d.end());
        while (body.size() % 4) body.push_back(0);
    }
    font.insert(font.end(), body.begin(), body.end());
    FaceHandle face = FontData::from_bytes(font, 0);
    ASSERT_TRUE(face);
    const FontRef base = build_font_instance(face, 77, 0, {}, false, false, 0);
    const FontRef v = variation_instance(base, {{tag("wght"), 700}});
    ASSERT_NE(v.get(), base.get());
    ASSERT_EQ(v->coords.size(), 1u);
    // 700 lies (700 - 400) / (900 - 400) = 0.6 of the way from default to maximum. Coordinates are
    // stored with 16384 for 1, giving 9830.4, and the tolerance of 1 covers the rounding.
    EXPECT_NEAR(v->coords[0], 0.6 * 16384, 1);
    // Tables such as SmallCapsTable are keyed by source id and face index; with the index
    // unchanged, a new source id is what keeps the instance apart from its base.
    EXPECT_NE(v->source_id, base->source_id);
    EXPECT_EQ(v->face_index, base->face_index);
    // The default value gives no coordinates; an axis the face lacks changes nothing.
    EXPECT_TRUE(variation_instance(base, {{tag("wght"), 400}})->coords.empty());
    EXPECT_TRUE(variation_instance(base, {{tag("wdth"), 50}})->coords.empty());
    // With no settings at all, the base itself is returned and not an equal copy.
    EXPECT_EQ(variation_instance(base, {}).get(), base.get());
}

// Tab, no-break space, joiner and line separator must not split the run or ask for a fallback
// font. The single run shows the first, and the missing cache entries the second; their keys carry
// no locale because the style sets none.
TEST(Itemisation, LayoutOnlyCharactersStayInTheSpanFont) {
    FontContextLease ctx;
    const ShapedParagraph sp = shape_with_fallback(para("a\tb\xC2\xA0"
                                                        "c\xE2\x80\x8D"
                                                        "d\xE2\x80\xA8"
                                                        "e",
                                                        dejavu()),
                                                   *ctx);
    ASSERT_EQ(sp.runs.size(), 1u);
    EXPECT_NE(sp.runs[0].font->face->path().find("DejaVuSans.ttf"), std::string::npos);
    for (char32_t c : {U'\t', char32_t(0xA0), char32_t(0x200D), char32_t(0x2028)})
        EXPECT_FALSE(
            fallback_cache_get(ctx->fallback_cache, FallbackKey{std::nullopt, c, 400, false, 0}))
            << std::uint32_t(c);
    // A currency sign the span font lacks goes to the symbol list (its script is Common).
    TextStyle st = dejavu();
    st.family = "DejaVu Sans Mono";
    const ShapedParagraph sym =
        shape_with_fallback(para("x\xE2\x82\xBF", st), *ctx);  // U+20BF bitcoin sign
    ASSERT_FALSE(sym.runs.empty());
    const auto hit =
        fallback_cache_get(ctx->fallback_cache, FallbackKey{std::nullopt, 0x20BF, 400, false, 0});
    // There are two levels to check: whether the lookup was recorded, and whether it found a font.
    // The entry may hold an empty font when no installed one has the sign, so the glyph is tested
    // only if there is a font.
    ASSERT_TRUE(hit);
    if (*hit) {
        EXPECT_TRUE(font_has_char(**hit, 0x20BF));
    }
}

}  // namespace shaping_test
