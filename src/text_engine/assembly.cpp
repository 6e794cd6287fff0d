#include "text_engine/assembly.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

bool word_space(char32_t c) {
    if (c == 0x20) return true;
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2007 || c == 0x2028 || c == 0x2029 ||
        c == 0x202F)
        return false;
    return is_white_space(c);
}

struct Piece {
    std::vector<ShapedGlyph> glyphs;
    std::size_t run = 0;
    std::uint64_t start = 0, end = 0;
    std::uint8_t level = 0;
};

std::vector<ShapedGlyph> hyphen_glyphs(const ShapedRun& run, std::uint64_t cluster) {
    std::string h;
    common::append_utf8(h, run.font && font_has_char(*run.font, 0x2010) ? 0x2010 : U'-');
    std::vector<ShapedGlyph> g;
    if (run.font) g = shape_text(h, 0, h.size(), *run.font, run.params, run.level, run.size);
    for (ShapedGlyph& x : g) x.cluster = cluster;
    return g;
}

}  // namespace

std::vector<ShapedGlyph> run_glyphs_in_range(const ShapedParagraph& sp, const ShapedRun& run,
                                             std::uint64_t lo, std::uint64_t hi) {
    const bool cuts = lo > run.start || hi < run.end;
    if (cuts && run.font) {
        bool unsafe = false;
        for (const ShapedGlyph& g : run.glyphs)
            if (g.unsafe_to_break &&
                ((g.cluster == lo && lo > run.start) || (hi < run.end && g.cluster == hi)))
                unsafe = true;
        if (unsafe && lo < hi)
            return shape_text(sp.text, lo, hi, *run.font, run.params, run.level, run.size);
    }
    std::vector<ShapedGlyph> out;
    for (const ShapedGlyph& g : run.glyphs)
        if (g.cluster >= lo && g.cluster < hi) out.push_back(g);
    return out;
}

LayoutLine assemble_line(const AssembleInput& in) {
    const ShapedParagraph& sp = *in.shaped;
    const Paragraph& p = *in.paragraph;
    const std::string& text = sp.text;
    const std::uint64_t len = text.size();
    const std::uint64_t a = in.brk.start, b = in.brk.end;
    const std::uint64_t i = in.line_index;

    // 1. geometry
    const float x0 = in.slot.x_start, x1 = in.slot.x_end;
    const float left_offset =
        (i == 0 ? p.indent_first : 0.0f) + p.indent_left +
        ((in.drop_cap.active && i < in.drop_cap.lines) ? in.drop_cap.width : 0.0f);
    const float W = std::max(x1 - x0 - left_offset - p.indent_right, 1.0f);
    const float line_left = x0 + left_offset;

    // 2. justification and alignment
    enum Align { Left, Centre, Right, Justified } align = Left;
    bool justified = false;
    if (p.align >= 4) {
        align = p.align == 5 ? Centre : p.align == 6 ? Right : Left;
    } else if (p.align == 3) {
        justified = true;
        align = Justified;
    } else {
        const bool last_or_forced = i + 1 == in.line_count || in.brk.forced;
        if (!last_or_forced) {
            justified = true;
            align = Justified;
        } else {
            align = p.align == 1 ? Centre : p.align == 2 ? Right : Left;
            justified = !in.brk.forced;
        }
    }
    const float r = justified ? in.brk.ratio : 0.0f;

    // 3. pieces
    std::vector<Piece> pieces;
    for (std::size_t ri = 0; ri < sp.runs.size(); ++ri) {
        const ShapedRun& run = sp.runs[ri];
        if (!(run.start < std::max(a, b) && run.end > a)) continue;
        const std::uint64_t lo = std::max(a, run.start), hi = std::min(b, run.end);
        Piece pc;
        pc.glyphs = lo < hi ? run_glyphs_in_range(sp, run, lo, hi) : std::vector<ShapedGlyph>{};
        if (in.brk.hyphenated && run.start < b && b <= run.end) {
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
        pieces.push_back(std::move(pc));
    }

    // 4. word spacing
    const float d = std::max(p.word_spacing, 0.01f);
    const float k = r >= 0 ? d + r * std::max(p.word_spacing_max - d, 0.0f)
                           : d + r * std::max(d - p.word_spacing_min, 0.0f);
    for (Piece& pc : pieces)
        for (ShapedGlyph& g : pc.glyphs)
            if (g.cluster < b && g.cluster < len && word_space(decode_utf8(text, g.cluster)))
                g.x_advance *= k;

    // 5. natural width
    float N = 0;
    for (const Piece& pc : pieces)
        for (const ShapedGlyph& g : pc.glyphs) N += g.x_advance;

    // 6. visual order
    if (!pieces.empty()) {
        std::uint8_t hi_level = 0, lo_odd = 255;
        for (const Piece& pc : pieces) {
            hi_level = std::max(hi_level, pc.level);
            if (pc.level & 1) lo_odd = std::min(lo_odd, pc.level);
        }
        if (lo_odd != 255)
            for (int lv = hi_level; lv >= lo_odd; --lv)
                for (std::size_t s = 0; s < pieces.size();) {
                    if (pieces[s].level < lv) {
                        ++s;
                        continue;
                    }
                    std::size_t e = s;
                    while (e < pieces.size() && pieces[e].level >= lv) ++e;
                    std::reverse(pieces.begin() + std::ptrdiff_t(s),
                                 pieces.begin() + std::ptrdiff_t(e));
                    s = e;
                }
    }

    // 7. letter spacing
    if (justified && p.letter_spacing_max > 0 && N < W - 0.01f) {
        std::size_t G = 0;
        for (const Piece& pc : pieces)
            for (std::size_t g = 0; g < pc.glyphs.size(); ++g)
                if (g == 0 || pc.glyphs[g].cluster != pc.glyphs[g - 1].cluster) ++G;
        if (G >= 2) {
            float M = 0;
            for (const StyleSpan& s : sp.spans) M = std::max(M, s.style.size);
            const float first = (W - N) / float(G - 1);
            const float cap = M * p.letter_spacing_max;
            const float extra = std::isnan(cap) ? first : std::min(first, cap);
            Piece* last_piece = nullptr;
            for (Piece& pc : pieces) {
                for (std::size_t g = 0; g < pc.glyphs.size(); ++g)
                    if (g + 1 == pc.glyphs.size() ||
                        pc.glyphs[g + 1].cluster != pc.glyphs[g].cluster)
                        pc.glyphs[g].x_advance += extra;
                if (!pc.glyphs.empty()) last_piece = &pc;
            }
            if (last_piece) last_piece->glyphs.back().x_advance -= extra;
        }
    }

    // 8. tabs
    struct Leader {
        std::size_t run;
        float start, end;
        char32_t ch;
    };
    std::vector<Leader> leaders;
    const std::vector<TabStop> empty_stops;
    const std::vector<TabStop>& stops = in.sorted_stops ? *in.sorted_stops : empty_stops;
    const float T = std::max(p.default_tab_width, 1.0f);
    float pen = 0;
    for (std::size_t pi = 0; pi < pieces.size(); ++pi) {
        for (std::size_t g = 0; g < pieces[pi].glyphs.size(); ++g) {
            ShapedGlyph& gl = pieces[pi].glyphs[g];
            if (gl.cluster < len && text[gl.cluster] == '\t') {
                const TabStop* stop = nullptr;
                for (const TabStop& s : stops)
                    if (s.position > pen + 0.01f) {
                        stop = &s;
                        break;
                    }
                TabStop def;
                if (!stop) {
                    const float last = stops.empty() ? 0.0f : stops.back().position;
                    def.position = T * (std::floor(std::max(pen, last) / T) + 1);
                    stop = &def;
                }
                float w = 0;
                bool found = false;
                for (std::size_t qi = pi, qg = g + 1; qi < pieces.size(); ++qi, qg = 0) {
                    bool stop_walk = false;
                    for (; qg < pieces[qi].glyphs.size(); ++qg) {
                        const ShapedGlyph& q = pieces[qi].glyphs[qg];
                        const char32_t qc = q.cluster < len ? decode_utf8(text, q.cluster) : 0;
                        if (qc == U'\t') {
                            stop_walk = true;
                            break;
                        }
                        if (stop->alignment.kind == TabAlignment::Char &&
                            qc == stop->alignment.ch) {
                            found = true;
                            stop_walk = true;
                            break;
                        }
                        w += q.x_advance;
                    }
                    if (stop_walk) break;
                }
                float pos = stop->position;
                switch (stop->alignment.kind) {
                    case TabAlignment::Left:
                        break;
                    case TabAlignment::Centre:
                        pos -= w / 2;
                        break;
                    case TabAlignment::Right:
                        pos -= w;
                        break;
                    case TabAlignment::Char:
                        pos -= w;
                        (void)found;
                        break;
                }
                gl.x_advance = std::max(pos - pen, 0.0f);
                if (stop->leader)
                    leaders.push_back({pieces[pi].run, pen, pen + gl.x_advance, *stop->leader});
            }
            pen += gl.x_advance;
        }
    }
    const float S = pen;

    // 9. alignment offset
    float offset = 0;
    if (align == Centre)
        offset = (W - S) / 2;
    else if (align == Right)
        offset = W - S;
    const float pen_start = line_left + offset;

    LayoutLine line;
    // 10. placement
    float x = pen_start;
    for (const Piece& pc : pieces) {
        const ShapedRun& run = sp.runs[pc.run];
        const bool span_ok = run.span < sp.spans.size();
        GlyphRun gr;
        gr.font = run.font;
        gr.span = run.span;
        gr.size = run.size;
        gr.horizontal_scale = run.horizontal_scale;
        gr.colour = span_ok ? sp.spans[run.span].style.colour : 0;
        gr.right_to_left = run.level & 1;
        const float piece_start = x;
        for (const ShapedGlyph& g : pc.glyphs) {
            gr.glyphs.push_back({g.cluster, g.glyph_id, x + g.x_offset,
                                 g.y_offset + run.baseline_offset, g.x_advance});
            x += g.x_advance;
        }
        // caret boxes
        for (std::size_t g = 0; g < gr.glyphs.size();) {
            std::size_t e = g;
            float lo = INFINITY, hi = -INFINITY;
            while (e < gr.glyphs.size() && gr.glyphs[e].cluster == gr.glyphs[g].cluster) {
                lo = std::min(lo, gr.glyphs[e].x);
                hi = std::max(hi, gr.glyphs[e].x + gr.glyphs[e].advance);
                ++e;
            }
            const std::uint64_t cs = gr.glyphs[g].cluster;
            if (cs >= b && g != 0) {
                g = e;
                continue;
            }
            std::uint64_t ce = pc.end;
            bool any = false;
            for (const PositionedGlyph& q : gr.glyphs)
                if (q.cluster > cs && (!any || q.cluster < ce)) {
                    ce = q.cluster;
                    any = true;
                }
            if (!any) ce = std::max(pc.end, cs);
            ce = std::min<std::uint64_t>(std::max(ce, cs), len);
            std::vector<std::uint64_t> gb =
                grapheme_boundaries(std::string_view(text).substr(cs, ce - cs));
            const std::size_t parts = std::max<std::size_t>(gb.size() > 1 ? gb.size() - 1 : 1, 1);
            if (gb.size() < 2) gb = {0, ce - cs};
            if (!(hi >= lo)) lo = hi = x;
            const float part = (hi - lo) / float(parts);
            std::vector<CaretBox> boxes;
            for (std::size_t q = 0; q < parts; ++q) {
                CaretBox cb;
                cb.start = cs + gb[q];
                cb.end = cs + gb[std::min(q + 1, gb.size() - 1)];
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
            line.carets.insert(line.carets.end(), boxes.begin(), boxes.end());
            g = e;
        }
        if (span_ok && run.font) {
            const TextStyle& st = sp.spans[run.span].style;
            const float s = run.size / run.font->units_per_em;
            if (st.underline) {
                const float t = s * run.font->underline_thickness;
                line.decorations.push_back(
                    {piece_start, x, t / 2 - s * run.font->underline_position + run.baseline_offset,
                     t, st.colour, 0});
            }
            if (st.strikethrough) {
                const float t = s * run.font->strikeout_thickness;
                line.decorations.push_back(
                    {piece_start, x, t / 2 - s * run.font->strikeout_position + run.baseline_offset,
                     t, st.colour, 1});
            }
        }
        line.runs.push_back(std::move(gr));
    }

    // 11. tab leaders
    for (const Leader& l : leaders) {
        const ShapedRun& run = sp.runs[l.run];
        if (!run.font || !font_has_char(*run.font, l.ch)) continue;
        const std::uint32_t gid = font_glyph(*run.font, l.ch);
        const float A = glyph_advance_units(*run.font, gid) * run.size / run.font->units_per_em *
                        run.horizontal_scale;
        if (!(A >= 0.05f * run.size)) continue;
        GlyphRun gr;
        gr.font = run.font;
        gr.span = run.span;
        gr.size = run.size;
        gr.horizontal_scale = run.horizontal_scale;
        gr.colour = run.span < sp.spans.size() ? sp.spans[run.span].style.colour : 0;
        for (float lx = pen_start + l.start + A / 2;
             lx + A <= pen_start + l.end - A / 2 && gr.glyphs.size() < 4096; lx += A)
            gr.glyphs.push_back({run.start, gid, lx, run.baseline_offset, A});
        line.runs.push_back(std::move(gr));
    }

    // 12. empty line caret
    if (pieces.empty()) {
        float cx = line_left;
        if (align == Centre)
            cx += W / 2;
        else if (align == Right || (sp.base_level & 1))
            cx += W;
        line.carets.push_back({a, a, cx, cx, std::uint8_t(sp.base_level & 1)});
    }

    // 13. record
    line.paragraph = in.paragraph_index;
    line.start = a;
    line.end = b;
    line.next_start = in.brk.next_start;
    if (in.regions && in.slot.region < in.regions->size()) {
        line.frame_index = (*in.regions)[in.slot.region].frame_index;
        line.column_index = (*in.regions)[in.slot.region].column_index;
    }
    line.x = x0;
    line.width = x1 - x0;
    line.baseline = in.slot.baseline;
    line.ascent = in.metrics.ascent;
    line.descent = in.metrics.descent;
    line.ratio = justified ? in.brk.ratio : 0.0f;
    line.hyphenated = in.brk.hyphenated ? 1 : 0;
    line.right_to_left = sp.base_level & 1;
    for (GlyphRun& gr : line.runs)
        for (PositionedGlyph& g : gr.glyphs) g.y += in.slot.baseline;
    for (Decoration& dd : line.decorations) dd.y += in.slot.baseline;

    // 14. drop cap
    if (i == 0 && in.drop_cap.active) {
        float drop_baseline =
            in.slot.baseline + float(in.drop_cap.lines - 1) * in.default_line_height;
        if (in.drop_slot && in.drop_slot->found && in.drop_slot->region == in.slot.region)
            drop_baseline = in.drop_slot->baseline;
        float dx = x0 + p.indent_left;
        for (const ShapedRun& run : sp.runs) {
            if (run.start >= in.drop_cap.end) continue;
            const auto glyphs = run_glyphs_in_range(sp, run, 0, in.drop_cap.end);
            GlyphRun gr;
            gr.font = run.font;
            gr.span = run.span;
            gr.size = run.size;
            gr.horizontal_scale = run.horizontal_scale;
            gr.colour = run.span < sp.spans.size() ? sp.spans[run.span].style.colour : 0;
            gr.right_to_left = run.level & 1;
            const float run_x = dx;
            for (const ShapedGlyph& g : glyphs) {
                gr.glyphs.push_back({g.cluster, g.glyph_id, dx + g.x_offset,
                                     drop_baseline + g.y_offset + run.baseline_offset,
                                     g.x_advance});
                dx += g.x_advance;
            }
            line.runs.insert(line.runs.begin(), std::move(gr));
            line.carets.insert(line.carets.begin(),
                               CaretBox{run.start, std::min(run.end, in.drop_cap.end), run_x, dx,
                                        std::uint8_t(run.level & 1)});
        }
        line.start = 0;
    }
    return line;
}

}  // namespace text_engine
