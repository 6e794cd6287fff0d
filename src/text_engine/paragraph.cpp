/*
 * Lays out a single paragraph: shapes it, turns the text between break opportunities into boxes,
 * glue and penalties, breaks these into lines against the free slots of the columns, and assembles
 * the lines. The slot finder is the shared state: the breaker, the fitting pass and the final
 * cursor all work from its metrics, slots and cursors, so its cached slots must be cleared
 * whenever the metrics change. The keep rules are checked before any line is appended, which lets
 * a retry leave the cursor and the layout untouched. Offsets are byte offsets into the paragraph's
 * text throughout.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/utf8.h"
#include "text_engine/hyphenation.h"
#include "text_engine/layout.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

// Ascent, descent and line height of the text [lo, hi) (runs and spans overlapping it).
LineMetrics measure(const ShapedParagraph& sp, const Paragraph& p, std::uint64_t lo,
                    std::uint64_t hi) {
    float asc = 0, desc = 0;
    for (const ShapedRun& r : sp.runs) {
        // Ranges are half-open, so a run that ends exactly at lo or starts at hi does not count.
        // Runs without a font add nothing.
        if (!(r.start < hi && r.end > lo) || !r.font) continue;
        const auto& box =
            r.span < sp.spans.size() ? sp.spans[r.span].style.inline_box : std::nullopt;
        if (box) {
            float h = std::isfinite(box->height) ? std::clamp(box->height, 0.0f, 100000.0f) : 0.0f;
            // An inline box stands on the baseline: its height counts as ascent and it adds no
            // descent.
            const float a = h - r.baseline_offset;
            if (!std::isnan(a)) asc = std::max(asc, a);
            continue;
        }
        // Example: size 20, 1000 units per em, ascender 800, descender 200 and a baseline offset
        // of -5 give an ascent of 16 + 5 = 21. The descent of 4 - 5 = -1 leaves desc at 0. The
        // descender is added, so it is expected as a positive number.
        const float s = r.size / r.font->units_per_em;
        const float a = s * r.font->ascender - r.baseline_offset;
        const float d = r.baseline_offset + s * r.font->descender;
        if (!std::isnan(a)) asc = std::max(asc, a);
        if (!std::isnan(d)) desc = std::max(desc, d);
    }
    // When nothing in the range could be measured, as on an empty line at the end, the first run's
    // font supplies the metrics.
    if (asc == 0 && desc == 0 && !sp.runs.empty() && sp.runs[0].font) {
        const ShapedRun& r = sp.runs[0];
        const float s = r.size / r.font->units_per_em;
        asc = s * r.font->ascender;
        desc = s * r.font->descender;
    }
    // A span stores only its end, its start being the end of the span before it, so prev must
    // advance even past spans that do not match.
    float S = 0;
    std::uint64_t prev = 0;
    for (const StyleSpan& s : sp.spans) {
        if (prev < hi && s.end > lo) S = std::max(S, s.style.size);
        prev = s.end;
    }
    // Reached when no span overlaps the range; written as a negated comparison so that a NaN size
    // would land here too.
    if (!(S > 0)) S = sp.spans.empty() ? 12.0f : sp.spans.back().style.size;
    S = std::max(S, 1.0f);
    // The line height comes from the largest font size, not from ascent and descent: size 20 with
    // factor 1.2 gives 24, and a factor of 0.3 is raised to 0.5 and gives 10.
    float lh;
    if (p.line_height.kind == 1)
        lh = std::isnan(p.line_height.value) ? 0.1f : std::max(p.line_height.value, 0.1f);
    else
        lh = S *
             std::clamp(std::isnan(p.line_height.value) ? 1.2f : p.line_height.value, 0.5f, 10.0f);
    // Fonts without usable vertical metrics get a split of 80 to 20 of the font size, so that a
    // line always has some height.
    if (asc + desc <= 0) {
        asc = 0.8f * S;
        desc = 0.2f * S;
    }
    return LineMetrics{asc, desc, lh};
}

// Looks at the character before the offset, because a break opportunity lies after the separator
// that causes it.
bool mandatory_before(std::string_view t, std::uint64_t o) {
    if (o == 0) return false;
    const char32_t c = decode_utf8(t, prev_char_start(t, o));
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// White space that may become glue at a break. Tabs stay in the word because add_word gives them
// boxes of their own; the no-break spaces U+00A0 and U+202F stay because they must not turn into a
// place to break.
bool trimmable(char32_t c) {
    if (c == 0x20 || (c >= 0x0A && c <= 0x0D)) return true;
    if (c == 0x09 || c == 0xA0 || c == 0x202F) return false;
    return is_white_space(c);
}

float hyphen_width(const ShapedParagraph& sp, std::uint64_t p) {
    if (sp.runs.empty()) return 0;
    // The last run stands in when p lies in no run, for example at the end of the text.
    const ShapedRun* run = &sp.runs.back();
    for (const ShapedRun& r : sp.runs)
        if (r.start <= p && p < r.end) {
            run = &r;
            break;
        }
    if (!run->font) return 0;
    std::string h;
    // Prefers the real hyphen U+2010 and falls back to the ASCII one. It is shaped with the
    // settings of the run at p, so its width fits the surrounding text.
    common::append_utf8(h, font_has_char(*run->font, 0x2010) ? 0x2010 : U'-');
    float w = 0;
    for (const ShapedGlyph& g :
         shape_text(h, 0, h.size(), *run->font, run->params, run->level, run->size))
        w += g.x_advance;
    return w;
}

// Gives the style of the character at `after`, or the last span's style when the offset is past
// the end. The reference may point into the paragraph, which must outlive it.
const TextStyle& style_covering(const Paragraph& p, std::uint64_t after) {
    if (p.spans.empty()) return default_text_style();
    for (const StyleSpan& s : p.spans)
        if (s.end > after) return s.style;
    return p.spans.back().style;
}

// The paragraph shaped for layout, with the drop cap's enlarged first characters when it has one.
struct ShapedForLayout {
    ShapedParagraph sp;
    LineMetrics defaults;
    DropCapInfo drop_cap;
    std::uint64_t start_offset = 0;  // where the text of the ordinary lines begins
};

// Empty spans at the start are skipped, so this is the style of the first character.
const TextStyle& first_span_style(const Paragraph& para) {
    for (const StyleSpan& s : para.spans)
        if (s.end != 0) return s.style;
    return para.spans.empty() ? default_text_style() : para.spans.back().style;
}

// The drop cap takes the first characters out of the lines and sets them at a size whose cap
// height spans `lines` lines; nothing changes when the paragraph does not ask for one or its
// font has no cap height.
void set_up_drop_cap(const Paragraph& para, FontContext& ctx, ShapedForLayout& shaped) {
    if (!(para.drop_cap.on == 1 && para.drop_cap.lines >= 2 && para.drop_cap.characters >= 1 &&
          !para.text.empty()))
        return;
    // Counts grapheme clusters, not bytes or code points, so a letter keeps its combining marks in
    // the drop cap. Some text must remain after it, otherwise the paragraph is set without one.
    const auto gb = grapheme_boundaries(para.text);
    const std::size_t c = para.drop_cap.characters;
    if (!(gb.size() > c && gb[c] < para.text.size())) return;
    const std::uint64_t dc_end = gb[c];
    const TextStyle* first = &first_span_style(para);
    FontRef f =
        resolve_font(ctx, FontKey{first->family, first->weight, first->stretch, first->style});
    const float cap = f ? f->cap_height / f->units_per_em * first->size : 0.0f;
    if (!(f && cap > 0)) return;
    // The cap height has to reach from the first line's cap height to the last spanned baseline.
    // With size 12, cap height 8, line height 14 and three lines, the target is 8 + 28 = 36 and
    // the new size 12 * 36 / 8 = 54.
    const float target = cap + shaped.defaults.line_height * float(para.drop_cap.lines - 1);
    TextStyle big = clone_text_style(*first);
    big.size = std::clamp(first->size * target / cap, 0.1f, 10000.0f);
    // The paragraph is rebuilt with the same text in the same order and only the styles differ, so
    // dc_end and the other byte offsets hold for both versions.
    Paragraph np = para;
    np.text.clear();
    np.spans.clear();
    push_styled_text(np, para.text.substr(0, dc_end), big);
    std::uint64_t prev = 0;
    for (const StyleSpan& s : split_style_spans(para)) {
        // Cuts the span that the drop cap ends in and skips those wholly inside it: with dc_end 1
        // and spans ending at 5 and 9, the pieces are 1 to 5 and 5 to 9.
        const std::uint64_t from = std::max(prev, dc_end);
        if (s.end > from) push_styled_text(np, para.text.substr(from, s.end - from), s.style);
        prev = s.end;
    }
    shaped.sp = shape_with_fallback(np, ctx);
    DropCapInfo& dc = shaped.drop_cap;
    dc.active = true;
    dc.lines = para.drop_cap.lines;
    dc.end = dc_end;
    // The advance of the enlarged characters plus a gap of 0.15 times the size of the text that
    // follows.
    dc.width = shaped.sp.caret_advances[dc_end] - shaped.sp.caret_advances[0] +
               0.15f * style_covering(para, dc_end).size;
    shaped.start_offset = dc_end;
}

ShapedForLayout shape_for_layout(const Paragraph& para, FontContext& ctx) {
    ShapedForLayout shaped;
    shaped.sp = shape_with_fallback(para, ctx);
    // Measured before the drop cap replaces the shaping: set_up_drop_cap needs this line height,
    // and the enlarged letters must not raise the defaults of ordinary lines.
    shaped.defaults =
        measure(shaped.sp, para, 0, std::max<std::uint64_t>(shaped.sp.text.size(), 1));
    set_up_drop_cap(para, ctx, shaped);
    return shaped;
}

struct Opportunity {
    std::uint64_t at;
    bool mandatory;
};

// The line break opportunities from `start_offset` on, ending with the text's end; optional
// breaks inside a no-break span are dropped.
std::vector<Opportunity> break_opportunities(const ShapedParagraph& sp,
                                             std::uint64_t start_offset) {
    const std::string& text = sp.text;
    const std::uint64_t len = text.size();
    std::vector<Opportunity> opps;
    // The offsets returned are relative to start_offset and are made absolute here.
    for (std::uint64_t o : line_break_offsets(text, start_offset)) {
        const std::uint64_t abs = o + start_offset;
        opps.push_back({abs, mandatory_before(text, abs)});
    }
    // The end of the text must be the last entry, since build() places the closing forced break
    // there. Empty text also gets its single entry this way.
    if (opps.empty() || opps.back().at != len) opps.push_back({len, false});
    std::vector<Opportunity> kept;
    for (const Opportunity& o : opps) {
        bool inside = false;
        // Only breaks strictly inside a no-break span go: for a span from 4 to 10, a break at 7 is
        // dropped while 4 and 10 stay. Mandatory breaks and the end of the text are kept.
        if (!o.mandatory && o.at > 0 && o.at < len) {
            std::uint64_t prev = 0;
            for (const StyleSpan& s : sp.spans) {
                if (s.style.no_break && prev < o.at && o.at < s.end) inside = true;
                prev = s.end;
            }
        }
        if (!inside) kept.push_back(o);
    }
    return kept;
}

// Turns the text between break opportunities into the line breaker's boxes, glue and penalties.
class ItemBuilder {
  public:
    // Keeps references to its arguments, which must outlive it, and build() moves the items out,
    // so a builder serves for one paragraph only.
    ItemBuilder(const ShapedParagraph& sp, const Paragraph& para, const HyphenationSettings& hyph)
        : sp_(sp),
          para_(para),
          hyph_(hyph),
          text_(sp.text),
          caret_(sp.caret_advances),
          d_(std::max(para.word_spacing, 0.01f)) {}

    // For "ab cd" + line feed + "ef" with breaks at 3, 6 and 8, this gives box 0 to 2, glue 2 to
    // 3, box 3 to 5, fill glue and a forced break for the separator, box 6 to 8 and the closing
    // items.
    std::vector<BreakItem> build(const std::vector<Opportunity>& opps, std::uint64_t start_offset) {
        const std::uint64_t len = text_.size();
        std::uint64_t s = start_offset;
        for (const Opportunity& op : opps) {
            const std::uint64_t o = op.at;
            // An opportunity at or before the current position has no text of its own. This also
            // covers empty text, which then gets its items from add_empty_paragraph.
            if (o <= s) continue;
            // [s, c) is the word, [c, e) the white space after it, [e, o) a mandatory separator.
            std::uint64_t e = o;
            if (op.mandatory) e = prev_char_start(text_, o);
            std::uint64_t c = e;
            while (c > s) {
                const std::uint64_t pc = prev_char_start(text_, c);
                if (!trimmable(decode_utf8(text_, pc))) break;
                c = pc;
            }
            if (c > s) add_word(s, c);
            const bool glue = c < e;
            if (glue) add_space(c, e);
            // After white space the glue is the place to break, so a penalty is needed only where
            // two words meet directly.
            if (!op.mandatory && o < len) {
                if (!glue) add_break_without_space(c);
            } else {
                add_forced_break(op, e, o);
            }
            s = o;
        }
        if (items_.empty()) add_empty_paragraph(start_offset);
        return std::move(items_);
    }

  private:
    void add_box(std::uint64_t from, std::uint64_t to) {
        BreakItem box;
        box.start = from;
        box.end = to;
        // The caret table has one entry more than the text has bytes, so `to` may be the end of
        // the text.
        box.width = caret_[to] - caret_[from];
        box.kind = (to - from == 1 && text_[from] == '\t') ? BreakItem::TabBox : BreakItem::Box;
        items_.push_back(box);
    }

    // A word as boxes, cut at tabs (each tab a box of its own) and at hyphenation points, each
    // of which is a flagged penalty as wide as the hyphen.
    void add_word(std::uint64_t s, std::uint64_t c) {
        struct Split {
            std::uint64_t at;
            bool hyphen;
        };
        std::vector<Split> splits;
        for (std::uint64_t q = s; q < c; ++q)
            if (text_[q] == '\t') {
                // A tab is cut on both sides: "ab", a tab and "cd" split at 2 and 3 and give the
                // boxes 0 to 2, 2 to 3 and 3 to 5.
                splits.push_back({q, false});
                splits.push_back({q + 1, false});
            }
        for (std::uint64_t h :
             hyphenation_points(text_, s, c, sp_.spans, para_, hyph_.default_language))
            splits.push_back({h, true});
        // Tab cuts were added first and the sort is stable, so where a tab cut and a hyphenation
        // point share an offset, the tab cut survives the removal of duplicates and no hyphen is
        // offered there.
        std::stable_sort(splits.begin(), splits.end(),
                         [](const Split& x, const Split& y) { return x.at < y.at; });
        std::vector<Split> uniq;
        for (const Split& x : splits)
            if (uniq.empty() || uniq.back().at != x.at) uniq.push_back(x);
        std::uint64_t r = s;
        for (const Split& x : uniq) {
            // A cut at the current position would make an empty box. One at the very end of the
            // word is allowed and simply leaves no rest to add below.
            if (x.at <= r || x.at > c) continue;
            add_box(r, x.at);
            r = x.at;
            if (x.hyphen && x.at < c) {
                BreakItem pen;
                pen.start = pen.end = x.at;
                pen.kind = BreakItem::Penalty;
                pen.flagged = 1;
                pen.width = hyphen_width(sp_, x.at);
                pen.value = para_.hyphen_penalty;
                items_.push_back(pen);
            }
        }
        if (r < c) add_box(r, c);
    }

    // Word space that stretches to the paragraph's maximum and shrinks to its minimum spacing.
    void add_space(std::uint64_t c, std::uint64_t e) {
        BreakItem g;
        g.start = c;
        g.end = e;
        g.kind = BreakItem::Glue;
        // In glue, value holds the stretch. A space 5 wide with spacing 1.0, minimum 0.8 and
        // maximum 1.33 stretches by 1.65 and shrinks by 1, so it ranges from 4 to 6.65. Limits on
        // the wrong side of the normal spacing count as 0.
        const float w0 = caret_[e] - caret_[c];
        g.width = w0 * d_;
        g.value = g.width * std::max(para_.word_spacing_max / d_ - 1.0f, 0.0f);
        g.shrink = g.width * std::max(1.0f - para_.word_spacing_min / d_, 0.0f);
        items_.push_back(g);
    }

    // A break between two characters without space, flagged after a hyphen or dash.
    void add_break_without_space(std::uint64_t c) {
        BreakItem pen;
        pen.start = pen.end = c;
        pen.kind = BreakItem::Penalty;
        if (c > 0) {
            // The hyphen or dash is already in the box before the break, so the penalty takes its
            // cost and flag from hyphenation but adds no width.
            const char32_t before = decode_utf8(text_, prev_char_start(text_, c));
            if (before == 0x2D || before == 0x2010 || before == 0x2013) {
                pen.flagged = 1;
                pen.value = para_.hyphen_penalty;
            }
        }
        items_.push_back(pen);
    }

    // The end of the text or a mandatory break: fill glue (none at the end of a justified last
    // line) and a forced break.
    void add_forced_break(const Opportunity& op, std::uint64_t e, std::uint64_t o) {
        const std::uint64_t len = text_.size();
        // At a mandatory break both items start where the separator starts, so the line
        // that ends there does not contain it.
        const std::uint64_t at = op.mandatory ? e : o;
        // Fill glue lets a short line end without stretching its word spaces. It is left out only
        // where the text itself ends under alignment 3; a mandatory break always gets it.
        if (!(o == len && para_.align == 3 && !op.mandatory) || (op.mandatory && o < len)) {
            BreakItem fill;
            fill.start = at;
            fill.end = o;
            fill.kind = BreakItem::Glue;
            fill.value = 1000000;
            items_.push_back(fill);
        }
        BreakItem forced;
        forced.start = at;
        forced.end = o;
        forced.kind = BreakItem::Penalty;
        forced.value = -10000;
        items_.push_back(forced);
    }

    // Gives an empty paragraph the same closing pair as any other text, so the line breaker has
    // something to make a line from.
    void add_empty_paragraph(std::uint64_t start_offset) {
        BreakItem fill;
        fill.start = fill.end = start_offset;
        fill.kind = BreakItem::Glue;
        fill.value = 1000000;
        items_.push_back(fill);
        BreakItem forced = fill;
        forced.kind = BreakItem::Penalty;
        forced.value = -10000;
        items_.push_back(forced);
    }

    const ShapedParagraph& sp_;
    const Paragraph& para_;
    const HyphenationSettings& hyph_;
    const std::string& text_;
    const std::vector<float>& caret_;
    // Normal word spacing, at least 0.01 because add_space divides by it.
    const float d_;
    std::vector<BreakItem> items_;
};

LineSlotFinder make_finder(const ParagraphInput& in, const ShapedForLayout& shaped,
                           const FlowCursor& cursor) {
    const Paragraph& para = *in.paragraph;
    LineSlotFinder finder;
    finder.region_break = in.hint;
    finder.default_metrics = shaped.defaults;
    finder.start = cursor;
    finder.regions = in.regions;
    finder.region_count = in.region_count;
    // Space above applies only after text already placed; an unstarted cursor gets none. The two
    // spaces add up: 6 before and 10 pending give 16.
    finder.space_before =
        cursor.started ? std::max(para.space_before, 0.0f) + in.previous_space_after : 0.0f;
    float max_size = 0;
    for (const StyleSpan& st : shaped.sp.spans) max_size = std::max(max_size, st.style.size);
    finder.min_width = std::max(max_size + para.indent_left + para.indent_right, 1.0f);
    finder.snap_to_grid = para.baseline_grid;
    return finder;
}

// Breaks against the slots of the default metrics, measures the lines, and breaks once more
// when the measured lines no longer land in the slots they were broken for.
std::vector<LineBreak> break_and_fit(const BreakRequest& req, LineSlotFinder& finder,
                                     const ShapedParagraph& sp, const Paragraph& para) {
    // The first break runs on default metrics, as the real height of a line is known only once its
    // text is. At most one more break follows; after it the lines are measured again but not
    // compared, so the loop cannot swing between two results.
    std::vector<LineBreak> lines = break_lines(req, finder);
    for (int pass = 0; !lines.empty(); ++pass) {
        std::vector<LineSlot> A;
        for (std::size_t i = 0; i < lines.size(); ++i) A.push_back(line_slot(finder, i));
        std::vector<LineMetrics> measured;
        for (const LineBreak& lb : lines)
            measured.push_back(measure(sp, para, lb.start, std::max(lb.start + 1, lb.end)));
        finder.line_metrics = std::move(measured);
        // Slots and cursors were worked out from the old metrics and must go together with them.
        // The finder leaves here with new metrics and empty caches, which the caller fills again.
        finder.slots.clear();
        finder.cursors.clear();
        if (pass == 1) break;
        bool same = true;
        // Only the region and the horizontal extent matter, since they set the width a line was
        // broken for. A line that merely moves down keeps its break.
        for (std::size_t i = 0; i < lines.size() && same; ++i) {
            const LineSlot B = line_slot(finder, i);
            if (A[i].found != B.found)
                same = false;
            else if (A[i].found && (A[i].region != B.region || A[i].x_start != B.x_start ||
                                    A[i].x_end != B.x_end))
                same = false;
        }
        if (same) break;
        lines = break_lines(req, finder);
    }
    return lines;
}

// Keep-together, orphan and widow rules at the first region break inside the paragraph: a
// retry outcome when one of them moves lines on, nothing when the lines stand.
std::optional<ParagraphOutcome> keep_rules(const Paragraph& para, const FlowCursor& cursor,
                                           const std::vector<LineBreak>& lines,
                                           const std::vector<LineSlot>& slots) {
    if (lines.size() < 2) return std::nullopt;
    std::optional<std::size_t> first_new;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!slots[i].found) continue;
        if (!slots[0].found || slots[i].region != slots[0].region) {
            first_new = i;
            break;
        }
    }
    if (!first_new) return std::nullopt;
    // retry_line stays 0 for the next two rules, which move the whole paragraph. Both need a
    // started cursor, because a paragraph at an unstarted one would gain nothing by moving.
    ParagraphOutcome retry;
    retry.kind = 2;
    const std::size_t i = *first_new;
    if (para.keep_together && cursor.started) return retry;
    if (!para.keep_together && cursor.started && i < std::max<std::size_t>(para.orphan_lines, 1))
        return retry;
    // k counts the lines in the second region. The widow rule applies only if the paragraph ends
    // there.
    std::size_t k = 0;
    while (i + k < lines.size() && slots[i + k].found && slots[i + k].region == slots[i].region)
        ++k;
    const std::size_t w = std::max<std::size_t>(para.widow_lines, 1);
    if (k < w && i + k == lines.size() && lines.size() > w &&
        lines.size() - w >= std::max<std::size_t>(para.orphan_lines, 1)) {
        retry.retry_line = lines.size() - w;
        return retry;
    }
    return std::nullopt;
}

// Tab stops by position, in the total order of the floats' bit patterns (so NaNs sort too).
std::vector<TabStop> sorted_tab_stops(const Paragraph& para) {
    std::vector<TabStop> stops = para.tab_stops;
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& x, const TabStop& y) {
        // Negative floats grow in their bits as they fall in value, so those bits are flipped: -2
        // then sorts before -1, and -0 just before +0. Comparing the floats directly would give
        // std::stable_sort an inconsistent order with NaN.
        auto key = [](float v) {
            std::int32_t b;
            std::memcpy(&b, &v, 4);
            return b < 0 ? b ^ 0x7FFFFFFF : b;
        };
        return key(x.position) < key(y.position);
    });
    return stops;
}

// Assembles the lines into the layout up to the first that found no slot, which ends the
// paragraph in overflow.
ParagraphOutcome emit_lines(const ParagraphInput& in, const ShapedForLayout& shaped,
                            const LineSlotFinder& finder, const std::vector<LineBreak>& lines,
                            const std::vector<LineSlot>& slots, FlowCursor& cursor,
                            TextLayout& layout) {
    const std::vector<TabStop> stops = sorted_tab_stops(*in.paragraph);
    const DropCapInfo& dc = shaped.drop_cap;
    ParagraphOutcome outcome;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!slots[i].found) {
            outcome.kind = 1;
            outcome.paragraph = in.paragraph_index;
            // If not even the first line fits, the overflow starts at 0 and not at the line's own
            // start, which lies behind the drop cap; the drop cap would be lost otherwise.
            outcome.offset = i == 0 ? 0 : lines[i].start;
            // Moves the cursor past the last region and marks it as not started. Lines already
            // appended stay in the layout.
            cursor = FlowCursor{0, cursor.last_baseline, in.region_count};
            return outcome;
        }
        AssembleInput a;
        a.line_index = i;
        a.line_count = lines.size();
        a.brk = lines[i];
        a.slot = slots[i];
        // The slot of the last line the drop cap spans, for example slots[2] for three lines. It
        // is set only when the paragraph has that many lines.
        if (dc.active && dc.lines >= 1 && dc.lines - 1 < slots.size())
            a.drop_slot = slots[dc.lines - 1];
        a.metrics = i < finder.line_metrics.size() ? finder.line_metrics[i] : shaped.defaults;
        a.shaped = &shaped.sp;
        a.paragraph = in.paragraph;
        a.sorted_stops = &stops;
        a.drop_cap = dc;
        a.default_line_height = shaped.defaults.line_height;
        a.paragraph_index = in.paragraph_index;
        a.regions = in.regions;
        layout.lines.push_back(assemble_line(a));
    }
    // Takes over the position after the last line. The subtraction needs at least one line, which
    // layout_paragraph has checked.
    if (lines.size() - 1 < finder.cursors.size()) cursor = finder.cursors[lines.size() - 1];
    return outcome;
}

}  // namespace

ParagraphOutcome layout_paragraph(const ParagraphInput& in, FlowCursor& cursor, FontContext& ctx,
                                  TextLayout& layout) {
    const Paragraph& para = *in.paragraph;
    const ShapedForLayout shaped = shape_for_layout(para, ctx);
    const ShapedParagraph& sp = shaped.sp;
    static const HyphenationSettings default_hyphenation;
    const std::vector<BreakItem> items =
        ItemBuilder(sp, para, in.hyphenation ? *in.hyphenation : default_hyphenation)
            .build(break_opportunities(sp, shaped.start_offset), shaped.start_offset);
    // Tabs are set first-fit; so is a paragraph that asks for it.
    const bool tab_flag =
        para.greedy_breaking || sp.text.find('\t', shaped.start_offset) != std::string::npos;
    const DropCapInfo& dc = shaped.drop_cap;
    LineSlotFinder finder = make_finder(in, shaped, cursor);
    // The request holds pointers to these locals, which have to stay alive through both breaking
    // passes.
    const BreakRequest req{
        &items, &para, tab_flag, dc.active ? dc.lines : 0, dc.active ? dc.width : 0.0f, &sp};
    const std::vector<LineBreak> lines = break_and_fit(req, finder, sp, para);
    // Counts as laid out, with the cursor unmoved and nothing appended.
    if (lines.empty()) return {};
    std::vector<LineSlot> slots;
    // Looks the slots up again under the final metrics. This also refills the finder's cursors,
    // from which emit_lines takes the end position, so the loop must run before it.
    for (std::size_t i = 0; i < lines.size(); ++i) slots.push_back(line_slot(finder, i));
    // Switched off for a paragraph that already has a hint, so the lines of a retry stand even if
    // they break a keep rule.
    if (in.paragraph_controls)
        if (auto retry = keep_rules(para, cursor, lines, slots)) return *retry;
    return emit_lines(in, shaped, finder, lines, slots, cursor, layout);
}

}  // namespace text_engine
