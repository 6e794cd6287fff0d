// Runs shaped at one size serve every other size: a layout after a size change must be, to the
// bit, the layout made with nothing kept, over kerned Latin, joined Arabic, Devanagari
// conjuncts, hyphenated justified text and the styles whose values follow the size.
#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "text_engine/itemise.h"
#include "text_engine/layout.h"
#include "text_engine/shaped_text_cache.h"

namespace shape_sharing_test {

using namespace text_engine;

namespace {

// Makes floats comparable by pattern instead of by value: 1.0f gives 3f800000, 0 and -0 give
// different strings, and two NaNs with the same bits match, where == on floats would answer the
// other way in both cases.
std::string bits(float v) {
    std::ostringstream o;
    o << std::hex << std::bit_cast<std::uint32_t>(v);
    return o.str();
}

// Every line, run and glyph of a layout with its floats as bit patterns, one line a row.
std::vector<std::string> exact_dump(const TextLayout& t) {
    std::vector<std::string> out;
    for (const LayoutLine& l : t.lines) {
        std::ostringstream o;
        o << "line [" << l.start << "," << l.end << ") next " << l.next_start << " x " << bits(l.x)
          << " w " << bits(l.width) << " base " << bits(l.baseline) << " asc " << bits(l.ascent)
          << " desc " << bits(l.descent) << " ratio " << bits(l.ratio) << " hyph "
          << int(l.hyphenated);
        out.push_back(o.str());
        for (const GlyphRun& r : l.runs) {
            std::ostringstream g;
            g << "  run size " << bits(r.size) << " scale " << bits(r.horizontal_scale) << ":";
            for (const PositionedGlyph& p : r.glyphs)
                g << " " << p.glyph_id << "@" << p.cluster << ":" << bits(p.x) << "," << bits(p.y)
                  << "+" << bits(p.advance);
            out.push_back(g.str());
        }
        // The row for carets and decorations is written even when both lists are empty, so a line
        // with n runs takes n + 2 rows.
        std::ostringstream c;
        c << "  carets";
        for (const CaretBox& b : l.carets)
            c << " " << b.start << "-" << b.end << ":" << bits(b.x_start) << "," << bits(b.x_end);
        for (const Decoration& d : l.decorations)
            c << " deco " << bits(d.x_start) << "," << bits(d.x_end) << "," << bits(d.y);
        out.push_back(c.str());
    }
    return out;
}

// The paragraph comes by value, so overwriting the size of every span leaves the caller's row as
// it was for the next size. The other style values stay, and those that are relative to the size
// follow it.
TextLayout lay_out_at(Paragraph p, float size, float width) {
    for (StyleSpan& s : p.spans) s.style.size = size;
    LayoutFrame f;
    // Top and bottom are the same 7.5, so the shape fixes just the left edge and the width, and
    // the unbounded flag has to make room for the lines.
    f.shape = RectShape{10.25, 7.5, 10.25 + width, 7.5};
    f.unbounded = 1;
    FontContextLease ctx;
    return layout_text({p}, f, *ctx, HyphenationSettings{}, {});
}

Paragraph paragraph(const std::string& text, const char* family) {
    Paragraph p;
    p.text = text;
    TextStyle st;
    st.family = family;
    p.spans.push_back({st, text.size()});
    return p;
}

TEST(ShapeSharing, ALayoutAfterASizeChangeIsTheLayoutWithNothingKept) {
    struct Row {
        const char* name;
        Paragraph paragraph;
        float width;
    };
    std::vector<Row> rows;
    rows.push_back({"kerned Latin with ligatures",
                    paragraph("AVA To. Wave Yo, fjord office affluent TeX LT", "DejaVu Sans"),
                    260});
    rows.push_back({"joined Arabic",
                    paragraph("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
                              "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 "
                              "\xD9\x87\xD8\xB0\xD8\xA7 \xD9\x86\xD8\xB5 "
                              "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xD8\xB7\xD9\x88\xD9\x8A\xD9\x84",
                              "Noto Naskh Arabic"),
                    150});
    rows.push_back({"Devanagari conjuncts",
                    paragraph("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D"
                              "\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF "
                              "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6"
                              "\xE0\xA5\x80 \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D"
                              "\xE0\xA4\xA4\xE0\xA5\x87",
                              "Noto Sans Devanagari"),
                    170});
    Paragraph justified = paragraph(
        "Hyphenation and justification of a paragraph long enough to wrap over several "
        "lines, with unbelievably extraordinary words in it.",
        "DejaVu Serif");
    justified.align = 0;
    justified.hyphenate = 1;
    rows.push_back({"hyphenated and justified", justified, 180});
    Paragraph styled = paragraph("Tracked small caps, kerned AVAWAY", "Liberation Serif");
    // Tracking counts in thousandths of the size: 80 stands for 1.92 at size 24 but 0.74 at 9.25,
    // so a shared run cannot simply keep the value it was first laid out with.
    styled.spans[0].style.tracking = 80;
    styled.spans[0].style.optical_kerning = 1;
    styled.spans[0].style.caps = 2;
    styled.spans[0].style.horizontal_scale = 0.9f;
    rows.push_back({"tracking, optical kerning, small caps", styled, 230});
    Paragraph raised = paragraph("x2 raised, office", "DejaVu Sans");
    raised.spans[0].style.position = 1;
    raised.spans[0].style.underline = 1;
    rows.push_back({"superscript, underlined", raised, 120});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied first so that the layout at 24 is what fills the cache. The check for a byte
        // count above 0 makes sure there is something to share: with a cache that keeps nothing,
        // the comparisons below would hold trivially.
        clear_shaped_text_cache();
        ASSERT_FALSE(lay_out_at(r.paragraph, 24, r.width).lines.empty());
        ASSERT_GT(shaped_text_cache_bytes(), 0u);
        for (float size : {24.37f, 17.0f, 31.5f, 9.25f, 55.0f, 24.0f}) {
            SCOPED_TRACE(size);
            // This layout has to come before the clear: it meets runs kept by earlier layouts,
            // while the second one starts from an empty cache and shapes everything anew. In the
            // other order both would draw on the same runs and the comparison would prove little.
            const auto shared = exact_dump(lay_out_at(r.paragraph, size, r.width));
            clear_shaped_text_cache();
            // What this layout keeps is not cleared, so the layout at 24 that ends the loop body
            // starts from it.
            const auto alone = exact_dump(lay_out_at(r.paragraph, size, r.width));
            ASSERT_EQ(shared.size(), alone.size());
            for (std::size_t i = 0; i < shared.size(); ++i) ASSERT_EQ(shared[i], alone[i]);
            (void)lay_out_at(r.paragraph, 24, r.width);  // the next size shares 24's runs
        }
    }
}

// The byte total stands in for a count of shaping work. Even at a full em per character the 20
// characters take 666 at size 33.3, so the width of 1000 leaves both layouts on one line.
TEST(ShapeSharing, ARunAtAnotherSizeIsNotShapedAgain) {
    // The runs of a paragraph at a second size are found, not shaped: nothing is added.
    const Paragraph p = paragraph("AVA To. Wave, fjord.", "DejaVu Sans");
    // Without this, runs left by an earlier test could hide that the first layout adds anything.
    clear_shaped_text_cache();
    (void)lay_out_at(p, 20, 1000);
    const std::size_t once = shaped_text_cache_bytes();
    ASSERT_GT(once, 0u);
    (void)lay_out_at(p, 33.3f, 1000);
    EXPECT_EQ(shaped_text_cache_bytes(), once);
    clear_shaped_text_cache();
    EXPECT_EQ(shaped_text_cache_bytes(), 0u);
}

}  // namespace
}  // namespace shape_sharing_test
