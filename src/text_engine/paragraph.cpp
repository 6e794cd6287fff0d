#include <algorithm>
#include <cmath>
#include <cstring>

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
        if (!(r.start < hi && r.end > lo) || !r.font) continue;
        const auto& box =
            r.span < sp.spans.size() ? sp.spans[r.span].style.inline_box : std::nullopt;
        if (box) {
            float h = std::isfinite(box->height) ? std::clamp(box->height, 0.0f, 100000.0f) : 0.0f;
            const float a = h - r.baseline_offset;
            if (!std::isnan(a)) asc = std::max(asc, a);
            continue;
        }
        const float s = r.size / r.font->units_per_em;
        const float a = s * r.font->ascender - r.baseline_offset;
        const float d = r.baseline_offset + s * r.font->descender;
        if (!std::isnan(a)) asc = std::max(asc, a);
        if (!std::isnan(d)) desc = std::max(desc, d);
    }
    if (asc == 0 && desc == 0 && !sp.runs.empty() && sp.runs[0].font) {
        const ShapedRun& r = sp.runs[0];
        const float s = r.size / r.font->units_per_em;
        asc = s * r.font->ascender;
        desc = s * r.font->descender;
    }
    float S = 0;
    std::uint64_t prev = 0;
    for (const StyleSpan& s : sp.spans) {
        if (prev < hi && s.end > lo) S = std::max(S, s.style.size);
        prev = s.end;
    }
    if (!(S > 0)) S = sp.spans.empty() ? 12.0f : sp.spans.back().style.size;
    S = std::max(S, 1.0f);
    float lh;
    if (p.line_height.kind == 1)
        lh = std::isnan(p.line_height.value) ? 0.1f : std::max(p.line_height.value, 0.1f);
    else
        lh = S *
             std::clamp(std::isnan(p.line_height.value) ? 1.2f : p.line_height.value, 0.5f, 10.0f);
    if (asc + desc <= 0) {
        asc = 0.8f * S;
        desc = 0.2f * S;
    }
    return LineMetrics{asc, desc, lh};
}

bool mandatory_before(std::string_view t, std::uint64_t o) {
    if (o == 0) return false;
    const char32_t c = decode_utf8(t, prev_char_start(t, o));
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool trimmable(char32_t c) {
    if (c == 0x20 || (c >= 0x0A && c <= 0x0D)) return true;
    if (c == 0x09 || c == 0xA0 || c == 0x202F) return false;
    return is_white_space(c);
}

float hyphen_width(const ShapedParagraph& sp, std::uint64_t p) {
    if (sp.runs.empty()) return 0;
    const ShapedRun* run = &sp.runs.back();
    for (const ShapedRun& r : sp.runs)
        if (r.start <= p && p < r.end) {
            run = &r;
            break;
        }
    if (!run->font) return 0;
    std::string h;
    common::append_utf8(h, font_has_char(*run->font, 0x2010) ? 0x2010 : U'-');
    float w = 0;
    for (const ShapedGlyph& g :
         shape_text(h, 0, h.size(), *run->font, run->params, run->level, run->size))
        w += g.x_advance;
    return w;
}

const TextStyle& style_covering(const Paragraph& p, std::uint64_t after) {
    if (p.spans.empty()) return default_text_style();
    for (const StyleSpan& s : p.spans)
        if (s.end > after) return s.style;
    return p.spans.back().style;
}

}  // namespace

void layout_paragraph(ParagraphOutcome& outcome, std::uint64_t pi, const Paragraph& para,
                      const std::vector<ColumnRegion>& regions, std::uint64_t region_count,
                      FlowCursor& cursor, float previous_space_after, RegionBreakHint hint,
                      bool controls, FontContext& ctx, const HyphenationSettings& hyph,
                      TextLayout& layout) {
    outcome = ParagraphOutcome{};
    // 1, 2
    ShapedParagraph sp = shape_with_fallback(para, ctx);
    const std::uint64_t len0 = sp.text.size();
    const LineMetrics defaults = measure(sp, para, 0, std::max<std::uint64_t>(len0, 1));
    // 3
    const float space_before =
        cursor.started ? std::max(para.space_before, 0.0f) + previous_space_after : 0.0f;
    // 4 drop cap
    DropCapInfo dc;
    std::uint64_t start_offset = 0;
    if (para.drop_cap.on == 1 && para.drop_cap.lines >= 2 && para.drop_cap.characters >= 1 &&
        !para.text.empty()) {
        const auto gb = grapheme_boundaries(para.text);
        const std::size_t c = para.drop_cap.characters;
        if (gb.size() > c && gb[c] < para.text.size()) {
            const std::uint64_t dc_end = gb[c];
            const TextStyle* first = nullptr;
            for (const StyleSpan& s : para.spans)
                if (s.end != 0) {
                    first = &s.style;
                    break;
                }
            if (!first)
                first = para.spans.empty() ? &default_text_style() : &para.spans.back().style;
            FontRef f = resolve_font(
                ctx, FontKey{first->family, first->weight, first->stretch, first->style});
            const float cap = f ? f->cap_height / f->units_per_em * first->size : 0.0f;
            if (f && cap > 0) {
                const float target = cap + defaults.line_height * float(para.drop_cap.lines - 1);
                TextStyle big = clone_text_style(*first);
                big.size = std::clamp(first->size * target / cap, 0.1f, 10000.0f);
                Paragraph np = para;
                np.text.clear();
                np.spans.clear();
                push_styled_text(np, para.text.substr(0, dc_end), big);
                std::uint64_t prev = 0;
                for (const StyleSpan& s : split_style_spans(para)) {
                    const std::uint64_t from = std::max(prev, dc_end);
                    if (s.end > from)
                        push_styled_text(np, para.text.substr(from, s.end - from), s.style);
                    prev = s.end;
                }
                sp = shape_with_fallback(np, ctx);
                dc.active = true;
                dc.lines = para.drop_cap.lines;
                dc.end = dc_end;
                dc.width = sp.caret_advances[dc_end] - sp.caret_advances[0] +
                           0.15f * style_covering(para, dc_end).size;
                start_offset = dc_end;
            }
        }
    }
    const std::string& text = sp.text;
    const std::uint64_t len = text.size();

    // 5 break opportunities
    struct Opp {
        std::uint64_t at;
        bool mandatory;
    };
    std::vector<Opp> opps;
    for (std::uint64_t o : line_break_offsets(text, start_offset)) {
        const std::uint64_t abs = o + start_offset;
        opps.push_back({abs, mandatory_before(text, abs)});
    }
    if (opps.empty() || opps.back().at != len) opps.push_back({len, false});
    {
        std::vector<Opp> kept;
        for (const Opp& o : opps) {
            bool inside = false;
            if (!o.mandatory && o.at > 0 && o.at < len) {
                std::uint64_t prev = 0;
                for (const StyleSpan& s : sp.spans) {
                    if (s.style.no_break && prev < o.at && o.at < s.end) inside = true;
                    prev = s.end;
                }
            }
            if (!inside) kept.push_back(o);
        }
        opps = std::move(kept);
    }

    // 6 items
    std::vector<BreakItem> items;
    const auto& caret = sp.caret_advances;
    const float d = std::max(para.word_spacing, 0.01f);
    std::uint64_t s = start_offset;
    for (const Opp& op : opps) {
        const std::uint64_t o = op.at;
        if (o <= s) continue;
        std::uint64_t e = o;
        if (op.mandatory) e = prev_char_start(text, o);
        std::uint64_t c = e;
        while (c > s) {
            const std::uint64_t pc = prev_char_start(text, c);
            if (!trimmable(decode_utf8(text, pc))) break;
            c = pc;
        }
        if (c > s) {
            struct Split {
                std::uint64_t at;
                bool hyphen;
            };
            std::vector<Split> splits;
            for (std::uint64_t q = s; q < c; ++q)
                if (text[q] == '\t') {
                    splits.push_back({q, false});
                    splits.push_back({q + 1, false});
                }
            for (std::uint64_t h :
                 hyphenation_points(text, s, c, sp.spans, para, hyph.default_language))
                splits.push_back({h, true});
            std::stable_sort(splits.begin(), splits.end(),
                             [](const Split& x, const Split& y) { return x.at < y.at; });
            std::vector<Split> uniq;
            for (const Split& x : splits)
                if (uniq.empty() || uniq.back().at != x.at) uniq.push_back(x);
            std::uint64_t r = s;
            for (const Split& x : uniq) {
                if (x.at <= r || x.at > c) continue;
                BreakItem box;
                box.start = r;
                box.end = x.at;
                box.width = caret[x.at] - caret[r];
                box.kind = (x.at - r == 1 && text[r] == '\t') ? BreakItem::TabBox : BreakItem::Box;
                items.push_back(box);
                r = x.at;
                if (x.hyphen && x.at < c) {
                    BreakItem pen;
                    pen.start = pen.end = x.at;
                    pen.kind = BreakItem::Penalty;
                    pen.flagged = 1;
                    pen.width = hyphen_width(sp, x.at);
                    pen.value = para.hyphen_penalty;
                    items.push_back(pen);
                }
            }
            if (r < c) {
                BreakItem box;
                box.start = r;
                box.end = c;
                box.width = caret[c] - caret[r];
                box.kind = (c - r == 1 && text[r] == '\t') ? BreakItem::TabBox : BreakItem::Box;
                items.push_back(box);
            }
        }
        const bool glue = c < e;
        if (glue) {
            BreakItem g;
            g.start = c;
            g.end = e;
            g.kind = BreakItem::Glue;
            const float w0 = caret[e] - caret[c];
            g.width = w0 * d;
            g.value = g.width * std::max(para.word_spacing_max / d - 1.0f, 0.0f);
            g.shrink = g.width * std::max(1.0f - para.word_spacing_min / d, 0.0f);
            items.push_back(g);
        }
        if (!op.mandatory && o < len) {
            if (!glue) {
                BreakItem pen;
                pen.start = pen.end = c;
                pen.kind = BreakItem::Penalty;
                if (c > 0) {
                    const char32_t before = decode_utf8(text, prev_char_start(text, c));
                    if (before == 0x2D || before == 0x2010 || before == 0x2013) {
                        pen.flagged = 1;
                        pen.value = para.hyphen_penalty;
                    }
                }
                items.push_back(pen);
            }
        } else {
            // At a mandatory break both items start where the separator starts, so the line
            // that ends there does not contain it.
            const std::uint64_t at = op.mandatory ? e : o;
            if (!(o == len && para.align == 3 && !op.mandatory) || (op.mandatory && o < len)) {
                BreakItem fill;
                fill.start = at;
                fill.end = o;
                fill.kind = BreakItem::Glue;
                fill.value = 1000000;
                items.push_back(fill);
            }
            BreakItem forced;
            forced.start = at;
            forced.end = o;
            forced.kind = BreakItem::Penalty;
            forced.value = -10000;
            items.push_back(forced);
        }
        s = o;
    }
    if (items.empty()) {
        BreakItem fill;
        fill.start = fill.end = start_offset;
        fill.kind = BreakItem::Glue;
        fill.value = 1000000;
        items.push_back(fill);
        BreakItem forced = fill;
        forced.kind = BreakItem::Penalty;
        forced.value = -10000;
        items.push_back(forced);
    }

    // 7 tab flag
    const bool tab_flag =
        para.greedy_breaking || text.find('\t', start_offset) != std::string::npos;

    // 8 breaking and fitting
    LineSlotFinder finder;
    finder.region_break = hint;
    finder.default_metrics = defaults;
    finder.start = cursor;
    finder.regions = &regions;
    finder.region_count = region_count;
    finder.space_before = space_before;
    float max_size = 0;
    for (const StyleSpan& st : sp.spans) max_size = std::max(max_size, st.style.size);
    finder.min_width = std::max(max_size + para.indent_left + para.indent_right, 1.0f);
    finder.snap_to_grid = para.baseline_grid;
    BreakRequest req{&items, &para, tab_flag, dc.active ? dc.lines : 0, dc.active ? dc.width : 0.0f,
                     &sp};
    std::vector<LineBreak> lines = break_lines(req, finder);
    for (int pass = 0; !lines.empty(); ++pass) {
        std::vector<LineSlot> A;
        for (std::size_t i = 0; i < lines.size(); ++i) A.push_back(line_slot(finder, i));
        std::vector<LineMetrics> measured;
        for (const LineBreak& lb : lines)
            measured.push_back(measure(sp, para, lb.start, std::max(lb.start + 1, lb.end)));
        finder.line_metrics = std::move(measured);
        finder.slots.clear();
        finder.cursors.clear();
        if (pass == 1) break;
        bool same = true;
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
    if (lines.empty()) return;
    std::vector<LineSlot> slots;
    for (std::size_t i = 0; i < lines.size(); ++i) slots.push_back(line_slot(finder, i));

    // 10 keep-together, orphans, widows
    if (controls && lines.size() >= 2) {
        std::optional<std::size_t> first_new;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (!slots[i].found) continue;
            if (!slots[0].found || slots[i].region != slots[0].region) {
                first_new = i;
                break;
            }
        }
        if (first_new) {
            const std::size_t i = *first_new;
            if (para.keep_together && cursor.started) {
                outcome.kind = 2;
                outcome.retry_line = 0;
                return;
            }
            if (!para.keep_together && cursor.started &&
                i < std::max<std::size_t>(para.orphan_lines, 1)) {
                outcome.kind = 2;
                outcome.retry_line = 0;
                return;
            }
            std::size_t k = 0;
            while (i + k < lines.size() && slots[i + k].found &&
                   slots[i + k].region == slots[i].region)
                ++k;
            const std::size_t w = std::max<std::size_t>(para.widow_lines, 1);
            if (k < w && i + k == lines.size() && lines.size() > w &&
                lines.size() - w >= std::max<std::size_t>(para.orphan_lines, 1)) {
                outcome.kind = 2;
                outcome.retry_line = lines.size() - w;
                return;
            }
        }
    }

    // 11 emitting
    std::vector<TabStop> stops = para.tab_stops;
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& x, const TabStop& y) {
        auto key = [](float v) {
            std::int32_t b;
            std::memcpy(&b, &v, 4);
            return b < 0 ? b ^ 0x7FFFFFFF : b;
        };
        return key(x.position) < key(y.position);
    });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!slots[i].found) {
            outcome.kind = 1;
            outcome.paragraph = pi;
            outcome.offset = i == 0 ? 0 : lines[i].start;
            cursor = FlowCursor{0, cursor.last_baseline, region_count};
            return;
        }
        AssembleInput in;
        in.line_index = i;
        in.line_count = lines.size();
        in.brk = lines[i];
        in.slot = slots[i];
        if (dc.active && dc.lines >= 1 && dc.lines - 1 < slots.size())
            in.drop_slot = slots[dc.lines - 1];
        in.metrics = i < finder.line_metrics.size() ? finder.line_metrics[i] : defaults;
        in.shaped = &sp;
        in.paragraph = &para;
        in.sorted_stops = &stops;
        in.drop_cap = dc;
        in.default_line_height = defaults.line_height;
        in.paragraph_index = pi;
        in.regions = &regions;
        layout.lines.push_back(assemble_line(in));
    }
    if (lines.size() - 1 < finder.cursors.size()) cursor = finder.cursors[lines.size() - 1];
    outcome.kind = 0;
}

}  // namespace text_engine
