/*
 * Sets one broken line: it cuts the paragraph's shaped runs to the line's byte range, adjusts
 * glyph advances, puts the pieces in visual order and then gives glyphs, caret boxes and
 * decorations their positions. The steps share `pieces_`, whose advances are changed in turn by
 * word spacing, letter spacing and tabs; x positions are summed from them only afterwards, so the
 * order of the steps matters. Vertical positions start out relative to the baseline, and the
 * slot's baseline is added once near the end. The drop cap joins after that, already at its final
 * height.
 */
#include "text_engine/assembly.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

// Tells the spaces that stretch or shrink with the line from white space that keeps its width.
// Tabs are excluded because set_tabs gives them their advance; figure space U+2007 and narrow
// no-break space U+202F keep the width the font gives them.
bool word_space(char32_t c) {
    if (c == 0x20) return true;
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2007 || c == 0x2028 || c == 0x2029 ||
        c == 0x202F)
        return false;
    return is_white_space(c);
}

// One run's share of the line, and the unit that order_visually moves. `start` and `end` are
// offsets in the paragraph text; `run` indexes the paragraph's runs, where font, size and style
// are looked up again at placement.
struct Piece {
    std::vector<ShapedGlyph> glyphs;
    std::size_t run = 0;
    std::uint64_t start = 0, end = 0;
    std::uint8_t level = 0;
};

// Prefers the true hyphen U+2010 and falls back to the ASCII one; a run without a font gives no
// glyphs. The hyphen is shaped from a string of its own, so its clusters would refer to that
// string. They are overwritten with the caller's offset, the line's end, by which later steps tell
// the hyphen from the line's text.
std::vector<ShapedGlyph> hyphen_glyphs(const ShapedRun& run, std::uint64_t cluster) {
    std::string h;
    common::append_utf8(h, run.font && font_has_char(*run.font, 0x2010) ? 0x2010 : U'-');
    std::vector<ShapedGlyph> g;
    if (run.font) g = shape_text(h, 0, h.size(), *run.font, run.params, run.level, run.size);
    for (ShapedGlyph& x : g) x.cluster = cluster;
    return g;
}

}  // namespace

// Picking glyphs by cluster is enough unless a cut falls where shaping depended on the text across
// it; then the range is shaped again on its own. For a run 0 to 20 cut to 5 to 12, a flagged glyph
// at cluster 5 or 12 causes this, one at cluster 8 does not.
std::vector<ShapedGlyph> run_glyphs_in_range(const ShapedParagraph& sp, const ShapedRun& run,
                                             std::uint64_t lo, std::uint64_t hi) {
    const bool cuts = lo > run.start || hi < run.end;
    if (cuts && run.font) {
        bool unsafe = false;
        for (const ShapedGlyph& g : run.glyphs)
            if (g.unsafe_to_break &&
                ((g.cluster == lo && lo > run.start) || (hi < run.end && g.cluster == hi)))
                unsafe = true;
        // An empty range is not shaped; the filter below then returns no glyphs for it.
        if (unsafe && lo < hi)
            return shape_text(sp.text, lo, hi, *run.font, run.params, run.level, run.size);
    }
    std::vector<ShapedGlyph> out;
    for (const ShapedGlyph& g : run.glyphs)
        if (g.cluster >= lo && g.cluster < hi) out.push_back(g);
    return out;
}

namespace {

// One line from its break to positioned runs, carets and decorations, step by step; the
// steps run in the order `run` calls them, each reading what the ones before it left.
class LineAssembler {
  public:
    // The input is held by reference and `shaped` and `paragraph` are dereferenced here, so both
    // must be set and must outlive the assembler.
    explicit LineAssembler(const AssembleInput& in)
        : in_(in),
          sp_(*in.shaped),
          p_(*in.paragraph),
          text_(sp_.text),
          len_(text_.size()),
          a_(in.brk.start),
          b_(in.brk.end),
          i_(in.line_index) {}

    // Tabs are set after the visual ordering because a stop is chosen by the pen position, which
    // advances from left to right. The finished line is moved out, so one assembler serves one
    // call.
    LayoutLine run() {
        set_geometry();
        choose_alignment();
        cut_pieces();
        scale_word_spaces();
        measure_natural_width();
        order_visually();
        spread_letters();
        set_tabs();
        place_pieces();
        draw_tab_leaders();
        add_empty_line_caret();
        fill_record();
        place_drop_cap();
        return std::move(line_);
    }

  private:
    enum Align { Left, Centre, Right, Justified };
    // A tab gap to fill, measured from the start of the first piece. The alignment offset is not
    // known until all tabs are set, so pen_start_ is added when the leader is drawn.
    struct Leader {
        std::size_t run;
        float start, end;
        char32_t ch;
    };

    // The slot less the indents and, on the drop cap's lines, the drop cap.
    void set_geometry() {
        x0_ = in_.slot.x_start;
        x1_ = in_.slot.x_end;
        const float left_offset =
            (i_ == 0 ? p_.indent_first : 0.0f) + p_.indent_left +
            ((in_.drop_cap.active && i_ < in_.drop_cap.lines) ? in_.drop_cap.width : 0.0f);
        // The floor of 1 keeps the width positive when the indents use up the slot.
        W_ = std::max(x1_ - x0_ - left_offset - p_.indent_right, 1.0f);
        line_left_ = x0_ + left_offset;
    }

    // Alignments 0 to 3 justify every line but the last and forced ones, which take the
    // alignment they name (3 justifies those too); 4 to 6 never justify.
    void choose_alignment() {
        if (p_.align >= 4) {
            align_ = p_.align == 5 ? Centre : p_.align == 6 ? Right : Left;
        } else if (p_.align == 3) {
            justified_ = true;
            align_ = Justified;
        } else {
            const bool last_or_forced = i_ + 1 == in_.line_count || in_.brk.forced;
            if (!last_or_forced) {
                justified_ = true;
                align_ = Justified;
            } else {
                align_ = p_.align == 1 ? Centre : p_.align == 2 ? Right : Left;
                // A last line without a forced break keeps its named alignment but still takes the
                // break ratio and may be letter-spaced. After a forced break the ratio counts as
                // 0, so spaces get the paragraph's plain word spacing.
                justified_ = !in_.brk.forced;
            }
        }
        r_ = justified_ ? in_.brk.ratio : 0.0f;
    }

    // The part of every run that the line covers, with the hyphen at a hyphenated end.
    void cut_pieces() {
        const std::uint64_t a = a_, b = b_;
        for (std::size_t ri = 0; ri < sp_.runs.size(); ++ri) {
            const ShapedRun& run = sp_.runs[ri];
            // The ranges are half open. For a line from 10 to 25 and runs 0 to 10, 10 to 18 and 18
            // to 40, the first run is skipped, the second is taken whole and the third is cut to
            // 18 to 25.
            if (!(run.start < std::max(a, b) && run.end > a)) continue;
            const std::uint64_t lo = std::max(a, run.start), hi = std::min(b, run.end);
            Piece pc;
            pc.glyphs =
                lo < hi ? run_glyphs_in_range(sp_, run, lo, hi) : std::vector<ShapedGlyph>{};
            // The hyphen belongs to the run holding the last byte before the break, so it gets
            // that run's font and level. In a right-to-left run the line ends at the left, hence
            // the insertion before the other glyphs.
            if (in_.brk.hyphenated && run.start < b && b <= run.end) {
                auto h = hyphen_glyphs(run, b);
                if (run.level & 1)
                    pc.glyphs.insert(pc.glyphs.begin(), h.begin(), h.end());
                else
                    pc.glyphs.insert(pc.glyphs.end(), h.begin(), h.end());
            }
            pc.run = ri;
            pc.start = lo;
            pc.end = std::min(run.end, b);
            pc.level = run.level;
            pieces_.push_back(std::move(pc));
        }
    }

    // Word spaces take the spacing that the break ratio asks for, between the paragraph's
    // minimum and maximum.
    void scale_word_spaces() {
        // The lower bound keeps word spaces from vanishing or turning negative when the spacing is
        // set to zero or less.
        const float d = std::max(p_.word_spacing, 0.01f);
        const float r = r_;
        // With a spacing of 1, a minimum of 0.8 and a maximum of 1.5, ratio 0.5 gives a factor of
        // 1.25 and ratio -1 gives 0.8.
        const float k = r >= 0 ? d + r * std::max(p_.word_spacing_max - d, 0.0f)
                               : d + r * std::max(d - p_.word_spacing_min, 0.0f);
        // Hyphen glyphs carry the cluster b_, so the first test leaves them alone even where the
        // text at the break is a space.
        for (Piece& pc : pieces_)
            for (ShapedGlyph& g : pc.glyphs)
                if (g.cluster < b_ && g.cluster < len_ && word_space(decode_utf8(text_, g.cluster)))
                    g.x_advance *= k;
    }

    // Runs after the word spaces are scaled, since spread_letters needs the shortage that remains.
    // Tabs still count here with the advance that shaping gave them.
    void measure_natural_width() {
        N_ = 0;
        for (const Piece& pc : pieces_)
            for (const ShapedGlyph& g : pc.glyphs) N_ += g.x_advance;
    }

    // Reverses runs of pieces from the highest level down to the lowest odd one (rule L2).
    void order_visually() {
        if (pieces_.empty()) return;
        std::uint8_t hi_level = 0, lo_odd = 255;
        for (const Piece& pc : pieces_) {
            hi_level = std::max(hi_level, pc.level);
            if (pc.level & 1) lo_odd = std::min(lo_odd, pc.level);
        }
        // Without an odd level the line has no right-to-left text, and the logical order is
        // already the visual one.
        if (lo_odd == 255) return;
        // Pieces A B C D E at levels 0 1 2 1 0: level 2 turns C alone, level 1 turns B C D, and
        // the result is A D C B E. Whole pieces move; the glyph order within a piece stays as
        // shaping left it.
        for (int lv = hi_level; lv >= lo_odd; --lv)
            for (std::size_t s = 0; s < pieces_.size();) {
                if (pieces_[s].level < lv) {
                    ++s;
                    continue;
                }
                std::size_t e = s;
                while (e < pieces_.size() && pieces_[e].level >= lv) ++e;
                std::reverse(pieces_.begin() + std::ptrdiff_t(s),
                             pieces_.begin() + std::ptrdiff_t(e));
                s = e;
            }
    }

    // A justified line still short of its width spreads the rest between clusters, at most the
    // paragraph's letter spacing maximum times the largest size.
    void spread_letters() {
        const float W = W_, N = N_;
        if (!(justified_ && p_.letter_spacing_max > 0 && N < W - 0.01f)) return;
        // Counts clusters, not glyphs, so that a letter and a mark sharing its cluster are not
        // pulled apart.
        std::size_t G = 0;
        for (const Piece& pc : pieces_)
            for (std::size_t g = 0; g < pc.glyphs.size(); ++g)
                if (g == 0 || pc.glyphs[g].cluster != pc.glyphs[g - 1].cluster) ++G;
        // A single cluster has no gap to widen, and the division by G - 1 below needs at least
        // two.
        if (G < 2) return;
        float M = 0;
        // The largest size is taken over the whole paragraph, which gives its lines the same
        // limit.
        for (const StyleSpan& s : sp_.spans) M = std::max(M, s.style.size);
        // A width of 400, a natural width of 390 and 6 clusters ask for 2 per gap. With a largest
        // size of 12 and a maximum of 0.1 the limit is 1.2, so the line stays 4 short.
        const float first = (W - N) / float(G - 1);
        const float cap = M * p_.letter_spacing_max;
        const float extra = std::isnan(cap) ? first : std::min(first, cap);
        Piece* last_piece = nullptr;
        // The extra goes on the last glyph of each cluster, so glyphs within a cluster keep their
        // distances.
        for (Piece& pc : pieces_) {
            for (std::size_t g = 0; g < pc.glyphs.size(); ++g)
                if (g + 1 == pc.glyphs.size() || pc.glyphs[g + 1].cluster != pc.glyphs[g].cluster)
                    pc.glyphs[g].x_advance += extra;
            if (!pc.glyphs.empty()) last_piece = &pc;
        }
        // The loop also widened the cluster at the line's end, which has no gap after it; taking
        // that share back leaves G - 1 gaps and a flush right edge.
        if (last_piece) last_piece->glyphs.back().x_advance -= extra;
    }

    // The next stop after `pen`, or the default stop past the last set one.
    const TabStop* next_stop(float pen, TabStop& def) const {
        const std::vector<TabStop> empty_stops;
        // The stops must be in ascending order: the first one past the pen is taken, and the last
        // element is treated as the furthest.
        const std::vector<TabStop>& stops = in_.sorted_stops ? *in_.sorted_stops : empty_stops;
        for (const TabStop& s : stops)
            if (s.position > pen + 0.01f) return &s;
        // Default stops are multiples of the tab width. With a width of 36, a pen at 50 and a last
        // set stop at 40, the next one is at 72. It is written to the caller's `def`, so the
        // returned pointer stays valid after the call.
        const float T = std::max(p_.default_tab_width, 1.0f);
        const float last = stops.empty() ? 0.0f : stops.back().position;
        def.position = T * (std::floor(std::max(pen, last) / T) + 1);
        return &def;
    }

    // Width of what a tab aligns: the glyphs after glyph `g` of piece `pi` up to the next tab
    // or, for a character stop, up to that character.
    float aligned_width(std::size_t pi, std::size_t g, const TabStop& stop) const {
        float w = 0;
        // The scan begins just after the tab and goes on into the following pieces from their
        // first glyph. For "12.50" at a stop aligned on the point it returns the width of "12".
        for (std::size_t qi = pi, qg = g + 1; qi < pieces_.size(); ++qi, qg = 0) {
            for (; qg < pieces_[qi].glyphs.size(); ++qg) {
                const ShapedGlyph& q = pieces_[qi].glyphs[qg];
                const char32_t qc = q.cluster < len_ ? decode_utf8(text_, q.cluster) : 0;
                if (qc == U'\t') return w;
                if (stop.alignment.kind == TabAlignment::Char && qc == stop.alignment.ch) return w;
                w += q.x_advance;
            }
        }
        return w;
    }

    // Every tab advances to its stop, less the aligned width for centre, right and character
    // stops; a stop with a leader remembers the gap for the leader dots.
    void set_tabs() {
        // The pen starts at 0, the left edge of the text, because tab positions are measured from
        // there and not from the page.
        float pen = 0;
        for (std::size_t pi = 0; pi < pieces_.size(); ++pi) {
            for (std::size_t g = 0; g < pieces_[pi].glyphs.size(); ++g) {
                ShapedGlyph& gl = pieces_[pi].glyphs[g];
                if (gl.cluster < len_ && text_[gl.cluster] == '\t') {
                    TabStop def;
                    const TabStop* stop = next_stop(pen, def);
                    const float w = aligned_width(pi, g, *stop);
                    float pos = stop->position;
                    switch (stop->alignment.kind) {
                        case TabAlignment::Left:
                            break;
                        case TabAlignment::Centre:
                            pos -= w / 2;
                            break;
                        case TabAlignment::Right:
                        case TabAlignment::Char:
                            pos -= w;
                            break;
                    }
                    // With the pen at 50, a right stop at 200 and 60 of text after the tab, the
                    // text should begin at 140, so the tab advances by 90. Text 180 wide would
                    // have to begin at 20, behind the pen; the tab then advances by 0.
                    gl.x_advance = std::max(pos - pen, 0.0f);
                    if (stop->leader)
                        leaders_.push_back(
                            {pieces_[pi].run, pen, pen + gl.x_advance, *stop->leader});
                }
                pen += gl.x_advance;
            }
        }
        const float S = pen;
        // The leftover width is known only now that the tabs have their advances. Left and
        // justified lines keep offset 0. An overwide right-aligned line gets a negative offset, so
        // it keeps its right edge and extends to the left.
        float offset = 0;
        if (align_ == Centre)
            offset = (W_ - S) / 2;
        else if (align_ == Right)
            offset = W_ - S;
        pen_start_ = line_left_ + offset;
    }

    // Copies what the placed run takes from its shaped run, with colour 0 if the span index is out
    // of range. Glyphs and direction are left to the callers; leader runs keep the left-to-right
    // default.
    GlyphRun glyph_run_of(const ShapedRun& run) const {
        GlyphRun gr;
        gr.font = run.font;
        gr.span = run.span;
        gr.size = run.size;
        gr.horizontal_scale = run.horizontal_scale;
        gr.colour = run.span < sp_.spans.size() ? sp_.spans[run.span].style.colour : 0;
        return gr;
    }

    // Caret boxes of the placed run: one per grapheme of each cluster, the cluster's width shared
    // between them, in visual order for right-to-left runs.
    void add_caret_boxes(const GlyphRun& gr, const Piece& pc, const ShapedRun& run, float x) {
        const std::uint64_t b = b_;
        for (std::size_t g = 0; g < gr.glyphs.size();) {
            std::size_t e = g;
            float lo = INFINITY, hi = -INFINITY;
            while (e < gr.glyphs.size() && gr.glyphs[e].cluster == gr.glyphs[g].cluster) {
                lo = std::min(lo, gr.glyphs[e].x);
                hi = std::max(hi, gr.glyphs[e].x + gr.glyphs[e].advance);
                ++e;
            }
            const std::uint64_t cs = gr.glyphs[g].cluster;
            // A hyphen's cluster is the line's end and covers none of its text, so after other
            // glyphs it gets no caret box.
            if (cs >= b && g != 0) {
                g = e;
                continue;
            }
            // A cluster ends where the next higher cluster of the run begins. All glyphs are
            // searched because in right-to-left runs the following text stands to the left: with
            // clusters 8, 5, 2 the one at 5 ends at 8. The highest cluster ends with the piece.
            std::uint64_t ce = pc.end;
            bool any = false;
            for (const PositionedGlyph& q : gr.glyphs)
                if (q.cluster > cs && (!any || q.cluster < ce)) {
                    ce = q.cluster;
                    any = true;
                }
            if (!any) ce = std::max(pc.end, cs);
            ce = std::min<std::uint64_t>(std::max(ce, cs), len_);
            std::vector<std::uint64_t> gb =
                grapheme_boundaries(std::string_view(text_).substr(cs, ce - cs));
            // The boundaries include both ends, so their number less one is the number of
            // graphemes.
            const std::size_t parts = std::max<std::size_t>(gb.size() > 1 ? gb.size() - 1 : 1, 1);
            if (gb.size() < 2) gb = {0, ce - cs};
            // NaN positions leave lo and hi at their infinite starting values, and a negative
            // advance can invert them; in both cases the box shrinks to the pen position after the
            // piece.
            if (!(hi >= lo)) lo = hi = x;
            // A ligature of three letters from x 10 to 25 gives three boxes, each 5 wide, so the
            // caret can stand inside it.
            const float part = (hi - lo) / float(parts);
            std::vector<CaretBox> boxes;
            for (std::size_t q = 0; q < parts; ++q) {
                CaretBox cb;
                cb.start = cs + gb[q];
                cb.end = cs + gb[std::min(q + 1, gb.size() - 1)];
                // In a right-to-left run the first grapheme takes the rightmost share; the boxes
                // are turned round afterwards so that they are stored from left to right.
                if (run.level & 1) {
                    cb.x_end = hi - part * float(q);
                    cb.x_start = hi - part * float(q + 1);
                } else {
                    cb.x_start = lo + part * float(q);
                    cb.x_end = lo + part * float(q + 1);
                }
                cb.right_to_left = run.level & 1;
                boxes.push_back(cb);
            }
            if (run.level & 1) std::reverse(boxes.begin(), boxes.end());
            line_.carets.insert(line_.carets.end(), boxes.begin(), boxes.end());
            g = e;
        }
    }

    void add_decorations(const ShapedRun& run, float piece_start, float x) {
        if (!(run.span < sp_.spans.size() && run.font)) return;
        const TextStyle& st = sp_.spans[run.span].style;
        // Font measures are in font units with y upwards, while the line's y grows downwards, so
        // the position is subtracted. At size 10 with 1000 units per em, position -100 and
        // thickness 50 give a thickness of 0.5 and a y of 1.25 below the baseline.
        const float s = run.size / run.font->units_per_em;
        if (st.underline) {
            const float t = s * run.font->underline_thickness;
            line_.decorations.push_back(
                {piece_start, x, t / 2 - s * run.font->underline_position + run.baseline_offset, t,
                 st.colour, 0});
        }
        if (st.strikethrough) {
            const float t = s * run.font->strikeout_thickness;
            line_.decorations.push_back(
                {piece_start, x, t / 2 - s * run.font->strikeout_position + run.baseline_offset, t,
                 st.colour, 1});
        }
    }

    // The pieces left to right from the aligned start, each with its carets and decorations.
    void place_pieces() {
        float x = pen_start_;
        for (const Piece& pc : pieces_) {
            const ShapedRun& run = sp_.runs[pc.run];
            GlyphRun gr = glyph_run_of(run);
            gr.right_to_left = run.level & 1;
            const float piece_start = x;
            for (const ShapedGlyph& g : pc.glyphs) {
                // Shaping offsets shift the drawn glyph alone; the pen moves by the advance.
                gr.glyphs.push_back({g.cluster, g.glyph_id, x + g.x_offset,
                                     g.y_offset + run.baseline_offset, g.x_advance});
                x += g.x_advance;
            }
            // The caret boxes are computed from the placed glyphs, so `gr` may be moved into the
            // line only after this call.
            add_caret_boxes(gr, pc, run, x);
            add_decorations(run, piece_start, x);
            line_.runs.push_back(std::move(gr));
        }
    }

    // Leader glyphs fill each remembered tab gap, half a glyph in from both ends.
    void draw_tab_leaders() {
        for (const Leader& l : leaders_) {
            const ShapedRun& run = sp_.runs[l.run];
            if (!run.font || !font_has_char(*run.font, l.ch)) continue;
            const std::uint32_t gid = font_glyph(*run.font, l.ch);
            const float A = glyph_advance_units(*run.font, gid) * run.size /
                            run.font->units_per_em * run.horizontal_scale;
            // Very narrow glyphs would need a huge number of copies, and a zero advance would
            // never move the loop on. The negated test also skips NaN.
            if (!(A >= 0.05f * run.size)) continue;
            GlyphRun gr = glyph_run_of(run);
            // A gap from 0 to 50 with a glyph 4 wide takes copies at 2, 6 and so on up to 42,
            // which makes 11. They get no caret boxes, and their cluster is just the start of the
            // run.
            for (float lx = pen_start_ + l.start + A / 2;
                 lx + A <= pen_start_ + l.end - A / 2 && gr.glyphs.size() < 4096; lx += A)
                gr.glyphs.push_back({run.start, gid, lx, run.baseline_offset, A});
            line_.runs.push_back(std::move(gr));
        }
    }

    // A line without pieces would leave the cursor no place, so it gets one box of zero width.
    // With a right-to-left base direction the box stands at the right edge unless the line is
    // centred.
    void add_empty_line_caret() {
        if (!pieces_.empty()) return;
        float cx = line_left_;
        if (align_ == Centre)
            cx += W_ / 2;
        else if (align_ == Right || (sp_.base_level & 1))
            cx += W_;
        line_.carets.push_back({a_, a_, cx, cx, std::uint8_t(sp_.base_level & 1)});
    }

    // The line's own fields, and everything moved down to the slot's baseline.
    void fill_record() {
        line_.paragraph = in_.paragraph_index;
        line_.start = a_;
        line_.end = b_;
        line_.next_start = in_.brk.next_start;
        if (in_.regions && in_.slot.region < in_.regions->size()) {
            line_.frame_index = (*in_.regions)[in_.slot.region].frame_index;
            line_.column_index = (*in_.regions)[in_.slot.region].column_index;
        }
        // These describe the slot before indents and drop cap, not the extent of the text.
        line_.x = x0_;
        line_.width = x1_ - x0_;
        line_.baseline = in_.slot.baseline;
        line_.ascent = in_.metrics.ascent;
        line_.descent = in_.metrics.descent;
        line_.ratio = justified_ ? in_.brk.ratio : 0.0f;
        line_.hyphenated = in_.brk.hyphenated ? 1 : 0;
        line_.right_to_left = sp_.base_level & 1;
        // This turns heights relative to the baseline into final ones, so it must run once, after
        // all text and leader runs are in the line.
        for (GlyphRun& gr : line_.runs)
            for (PositionedGlyph& g : gr.glyphs) g.y += in_.slot.baseline;
        for (Decoration& dd : line_.decorations) dd.y += in_.slot.baseline;
    }

    // The first line carries the drop cap: its glyphs on the baseline of its last line, at the
    // paragraph's left indent, with one caret box per run.
    void place_drop_cap() {
        if (!(i_ == 0 && in_.drop_cap.active)) return;
        // An estimate from the default line height: a baseline at 100, three lines and a height of
        // 14 give 128. The real baseline of that line replaces it if its slot lies in the same
        // region; one from another column would tear the drop cap from its text.
        float drop_baseline =
            in_.slot.baseline + float(in_.drop_cap.lines - 1) * in_.default_line_height;
        if (in_.drop_slot && in_.drop_slot->found && in_.drop_slot->region == in_.slot.region)
            drop_baseline = in_.drop_slot->baseline;
        float dx = x0_ + p_.indent_left;
        for (const ShapedRun& run : sp_.runs) {
            if (run.start >= in_.drop_cap.end) continue;
            const auto glyphs = run_glyphs_in_range(sp_, run, 0, in_.drop_cap.end);
            GlyphRun gr = glyph_run_of(run);
            gr.right_to_left = run.level & 1;
            const float run_x = dx;
            for (const ShapedGlyph& g : glyphs) {
                gr.glyphs.push_back({g.cluster, g.glyph_id, dx + g.x_offset,
                                     drop_baseline + g.y_offset + run.baseline_offset,
                                     g.x_advance});
                dx += g.x_advance;
            }
            line_.runs.insert(line_.runs.begin(), std::move(gr));
            line_.carets.insert(line_.carets.begin(),
                                CaretBox{run.start, std::min(run.end, in_.drop_cap.end), run_x, dx,
                                         std::uint8_t(run.level & 1)});
        }
        // The break begins after the drop cap's text; starting the line at 0 makes its range cover
        // that text too.
        line_.start = 0;
    }

    const AssembleInput& in_;
    const ShapedParagraph& sp_;
    const Paragraph& p_;
    const std::string& text_;
    const std::uint64_t len_;
    const std::uint64_t a_, b_;  // the line's text
    const std::uint64_t i_;      // its index in the paragraph
    float x0_ = 0, x1_ = 0;      // the slot
    float W_ = 0;                // the width the text is set in
    float line_left_ = 0;        // where that width begins
    Align align_ = Left;
    bool justified_ = false;
    float r_ = 0;  // the break ratio when justified
    std::vector<Piece> pieces_;
    float N_ = 0;  // natural width after word spacing
    std::vector<Leader> leaders_;
    float pen_start_ = 0;  // x of the first piece
    LayoutLine line_;
};

}  // namespace

LayoutLine assemble_line(const AssembleInput& in) {
    return LineAssembler(in).run();
}

}  // namespace text_engine
