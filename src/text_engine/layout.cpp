/*
 * Takes paragraphs through one frame, column by column, and can go back when a later paragraph
 * shows that an earlier one was placed badly. Numeric values are brought into range first, since
 * the later arithmetic relies on finite sizes and positions. The frame then becomes a list of
 * column regions, and a flow cursor plus the pending paragraph space carry the position from one
 * paragraph to the next. A checkpoint taken before each paragraph holds that state and the line
 * count, so a retry restores them together. Vertical alignment moves the finished lines, so the
 * frame extent is measured after it.
 */
#include "text_engine/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

// A value that is not finite becomes the default, not the nearest limit: with default 12 and range
// 0.1 to 10000, infinity gives 12 but 20000 gives 10000. The result is true only when v was
// rewritten, which decides whether layout_text keeps its corrected copy.
bool fix(float& v, float def, float lo, float hi) {
    float n = std::isfinite(v) ? std::clamp(v, lo, hi) : def;
    if (n == v || (std::isnan(n) && std::isnan(v))) return false;
    v = n;
    return true;
}

struct Bounds {
    double x0, y0, x1, y1;
};

// Control points count as well as end points, so the box encloses each curve but may be larger
// than it. A path without any point gives no box.
std::optional<Bounds> path_bounds(const Path& path) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool any = false;
    bool finite = true;
    auto take = [&](double x, double y) {
        // Recorded separately because std::min and std::max, called in this argument order, would
        // drop a NaN coordinate and leave a box that looks valid.
        finite = finite && std::isfinite(x) && std::isfinite(y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        any = true;
    };
    for (const PathElement& e : path) {
        if (e.kind == PathElement::Close) continue;
        take(e.x, e.y);
        if (e.kind == PathElement::Quad || e.kind == PathElement::Cubic) take(e.c1x, e.c1y);
        if (e.kind == PathElement::Cubic) take(e.c2x, e.c2y);
    }
    if (!any) return std::nullopt;
    // A point that is not finite makes the whole box unusable.
    if (!finite) return Bounds{NAN, NAN, NAN, NAN};
    return Bounds{x0, y0, x1, y1};
}

// The limit of 1e8 also turns away boxes that are finite but huge; column_regions applies the same
// limit to the frame's edges after the inset.
bool usable(const Bounds& b) {
    for (double v : {b.x0, b.y0, b.x1, b.y1})
        if (!std::isfinite(v) || std::fabs(v) > 1e8) return false;
    return true;
}

// NaN loses to the other value.
double nmin(double a, double b) {
    return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b);
}
double nmax(double a, double b) {
    return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
}

}  // namespace

bool enforce_ranges(Paragraph& p) {
    bool changed = false;
    if (!common::is_valid_utf8(p.text)) {
        p.text = common::utf8_lossy(p.text);
        changed = true;
    }
    for (TabStop& t : p.tab_stops) changed |= fix(t.position, 0, -100000, 100000);
    // Kind 1 is an absolute line height, any other kind a factor of the font size, hence the
    // different defaults and limits. measure() narrows both further when it uses them.
    if (p.line_height.kind == 1)
        changed |= fix(p.line_height.value, 12, 0, 100000);
    else
        changed |= fix(p.line_height.value, 1.2f, 0, 100);
    changed |= fix(p.hyphen_penalty, 50, -10000, 10000);
    for (float* v :
         {&p.indent_left, &p.indent_right, &p.indent_first, &p.space_before, &p.space_after})
        changed |= fix(*v, 0, -100000, 100000);
    changed |= fix(p.default_tab_width, 36, 1, 100000);
    changed |= fix(p.word_spacing_min, 0.8f, 0, 100);
    changed |= fix(p.word_spacing, 1.0f, 0, 100);
    changed |= fix(p.word_spacing_max, 1.33f, 0, 100);
    changed |= fix(p.letter_spacing_min, 0, -10, 10);
    changed |= fix(p.letter_spacing_max, 0, -10, 10);
    for (StyleSpan& s : p.spans) {
        TextStyle& st = s.style;
        const std::size_t before = st.variations.size();
        // An axis setting that is not finite is removed instead of replaced, so the change shows
        // up only in the number of settings.
        st.variations.erase(
            std::remove_if(st.variations.begin(), st.variations.end(),
                           [](const AxisSetting& a) { return !std::isfinite(a.value); }),
            st.variations.end());
        changed |= st.variations.size() != before;
        changed |= fix(st.size, 12, 0.1f, 10000);
        changed |= fix(st.tracking, 0, -10000, 10000);
        changed |= fix(st.baseline_shift, 0, -100000, 100000);
        changed |= fix(st.horizontal_scale, 1, 0.01f, 100);
    }
    return changed;
}

// Cuts the frame into equal columns that share one set of exclusions and, for a path, one outline
// polygon. An unusable frame gives an empty list, not an error.
std::vector<ColumnRegion> column_regions(const LayoutFrame& frame) {
    std::vector<ColumnRegion> regions;
    double bx0, by0, bx1, by1;
    std::shared_ptr<const Polygon> frame_poly;
    bool is_rect = std::holds_alternative<RectShape>(frame.shape);
    bool have_bounds = true;
    if (is_rect) {
        const RectShape& r = std::get<RectShape>(frame.shape);
        bx0 = r.x0, by0 = r.y0, bx1 = r.x1, by1 = r.y1;
    } else {
        const Path& path = std::get<Path>(frame.shape);
        auto b = path_bounds(path);
        have_bounds = b.has_value();
        if (b) {
            bx0 = b->x0, by0 = b->y0, bx1 = b->x1, by1 = b->y1;
            if (usable(*b))
                frame_poly = std::make_shared<const Polygon>(flatten_to_edges(path));
            else
                have_bounds = false;
        }
    }
    if (have_bounds) {
        const double inset =
            std::isfinite(frame.inset) ? std::clamp(double(frame.inset), 0.0, 1e8) : 0.0;
        // Taking the smaller and larger corner lets a rectangle be given with its corners swapped.
        // The inset then moves all four sides inwards.
        const double left = nmin(bx0, bx1) + inset, right = nmax(bx0, bx1) - inset;
        const double top = nmin(by0, by1) + inset, bottom = nmax(by0, by1) - inset;
        // Only a rectangle can be open at the bottom. Its given bottom must still pass the range
        // test below, so an infinite y1 yields no columns even here.
        const bool unbounded = is_rect && frame.unbounded;
        bool ok = true;
        for (double v : {left, right, top, bottom})
            if (!std::isfinite(v) || std::fabs(v) > 1e8) ok = false;
        if (ok && right - left > 0 && (bottom > top || frame.unbounded)) {
            auto exclusions = std::make_shared<std::vector<Polygon>>();
            for (const Path& ex : frame.exclusions) {
                // An exclusion without points or with an unusable box is left out; the frame
                // itself stays valid.
                auto b = path_bounds(ex);
                if (b && usable(*b)) exclusions->push_back(flatten_to_edges(ex));
            }
            const std::uint64_t n = frame.columns == 0 ? 1 : frame.columns;
            const double gap = std::isfinite(frame.column_gap)
                                   ? std::clamp(double(frame.column_gap), 0.0, 1e8)
                                   : 0.0;
            // Example: left 0, right 300, three columns and a gap of 15 give (300 - 30) / 3 = 90,
            // so the columns are 0 to 90, 105 to 195 and 210 to 300. A column count of 0 is taken
            // as 1, and the width never falls below 1 however wide the gaps are.
            const double cw = std::max(1.0, (right - left - double(n - 1) * gap) / double(n));
            for (std::uint64_t i = 0; i < n; ++i) {
                const double cx0 = left + double(i) * (cw + gap), cx1 = cx0 + cw;
                if (!std::isfinite(cx1)) break;
                ColumnRegion r;
                r.exclusions = exclusions;
                r.frame_polygon = frame_poly;
                r.frame_index = 0;
                r.column_index = i;
                r.baseline_grid = frame.baseline_grid;
                r.x0 = float(cx0);
                r.x1 = float(cx1);
                r.top = float(top);
                r.bottom = unbounded ? std::numeric_limits<float>::infinity() : float(bottom);
                regions.push_back(std::move(r));
            }
        }
    }
    return regions;
}

namespace {

// Moves the first frame's lines of each bounded column down into its slack: 1 centres them, 2
// sets them at the bottom, 3 spreads them from the top to the bottom.
void align_columns_vertically(std::vector<LayoutLine>& lines,
                              const std::vector<ColumnRegion>& regions, int align) {
    for (const ColumnRegion& r : regions) {
        // An unbounded column has no bottom to measure slack against, so its lines stay where they
        // are.
        if (std::isinf(r.bottom)) continue;
        std::vector<LayoutLine*> ls;
        for (LayoutLine& l : lines)
            if (l.frame_index == 0 && l.column_index == r.column_index) ls.push_back(&l);
        if (ls.empty()) continue;
        // Slack counts from the descent of the column's last line. Clamping it at 0 means lines
        // that already reach below the bottom are not pulled up.
        const float slack = std::max(0.0f, r.bottom - (ls.back()->baseline + ls.back()->descent));
        for (std::size_t i = 0; i < ls.size(); ++i) {
            // With a slack of 30 and four lines, mode 3 shifts them by 0, 10, 20 and 30. A single
            // line has no gaps to spread and stays at the top.
            float s = 0;
            if (align == 1)
                s = slack / 2;
            else if (align == 2)
                s = slack;
            else if (align == 3)
                s = ls.size() > 1 ? float(i) * slack / float(ls.size() - 1) : 0.0f;
            if (s == 0) continue;
            LayoutLine& l = *ls[i];
            // The line, its glyphs and its decorations each hold their own y, so they must all
            // move by the same amount or they drift apart.
            l.baseline += s;
            for (GlyphRun& gr : l.runs)
                for (PositionedGlyph& g : gr.glyphs) g.y += s;
            for (Decoration& d : l.decorations) d.y += s;
        }
    }
}

// The lines the first frame holds and how far down they reach.
FrameExtent first_frame_extent(const std::vector<LayoutLine>& lines) {
    // end_line is one past the last line found. Without lines the extent stays at 0 to 0, and the
    // bottom starts at 0, so lines lying wholly above 0 do not lower it.
    FrameExtent fe;
    bool any = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].frame_index != 0) continue;
        if (!any) fe.first_line = i;
        any = true;
        fe.end_line = i + 1;
        const float b = lines[i].baseline + lines[i].descent;
        if (b > fe.bottom) fe.bottom = b;
    }
    return fe;
}

}  // namespace

TextLayout layout_text(const std::vector<Paragraph>& input, const LayoutFrame& frame,
                       FontContext& ctx, const HyphenationSettings& hyph,
                       const LayoutStart& start) {
    TextLayout out;
    // 1. range enforcement, copying only paragraphs that need it
    std::vector<Paragraph> corrected(input.size());
    // These point into either input or corrected. That vector has its full size from the start,
    // because growing it later would invalidate the pointers.
    std::vector<const Paragraph*> paras(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // enforce_ranges edits in place, so it works on a scratch copy that is kept only when
        // something changed.
        Paragraph copy = input[i];
        if (enforce_ranges(copy)) {
            corrected[i] = std::move(copy);
            paras[i] = &corrected[i];
        } else {
            paras[i] = &input[i];
        }
    }

    // 2. column regions
    const std::vector<ColumnRegion> regions = column_regions(frame);
    const std::uint64_t region_count = regions.size();

    // 3. start state
    FlowCursor cursor = start.cursor;
    // A started cursor is believed only with a finite last baseline. The region may equal
    // region_count, which means that no region is left.
    cursor.started = (cursor.started == 1 && std::isfinite(cursor.last_baseline)) ? 1 : 0;
    cursor.region = std::min(cursor.region, region_count);
    float pending = (std::isfinite(start.pending_space) && start.pending_space > 0)
                        ? start.pending_space
                        : 0.0f;
    // A set hint names the line that a retry moves on, and marks its paragraph as already retried.
    // That switches off the paragraph's own controls and stops the next paragraph from moving it
    // again.
    std::vector<RegionBreakHint> hints(paras.size());
    struct Checkpoint {
        FlowCursor cursor;
        float pending;
        std::size_t lines;
    };
    std::vector<Checkpoint> checkpoints;
    std::uint64_t retries = 0;
    // An upper limit on retries, 14 for three paragraphs. Once it is spent, the keep rules no
    // longer apply and the loop can only go forward.
    const std::uint64_t budget = 2 * paras.size() + 8;

    // 4. paragraphs
    for (std::size_t m = 0; m < paras.size();) {
        // After a step back, this drops the checkpoints of later paragraphs, so that entry m again
        // belongs to paragraph m.
        checkpoints.resize(m);
        checkpoints.push_back({cursor, pending, out.lines.size()});
        ParagraphInput in;
        in.paragraph_index = m;
        in.paragraph = paras[m];
        in.regions = &regions;
        in.region_count = region_count;
        in.previous_space_after = pending;
        in.hint = hints[m];
        in.paragraph_controls = retries < budget && !hints[m].has_value();
        in.hyphenation = &hyph;
        const ParagraphOutcome oc = layout_paragraph(in, cursor, ctx, out);
        if (oc.kind == 2) {
            // Same paragraph again, from the same position, but now with a hint. The hint turns
            // the controls off, so a second retry cannot come from here.
            hints[m] = oc.retry_line;
            cursor = checkpoints[m].cursor;
            pending = checkpoints[m].pending;
            out.lines.resize(checkpoints[m].lines);
            ++retries;
            continue;
        }
        bool rolled = false;
        if (retries < budget && m > 0 && paras[m - 1]->keep_with_next > 0 &&
            !hints[m - 1].has_value()) {
            const std::size_t k = paras[m - 1]->keep_with_next;
            // Lines a to d belong to the previous paragraph and d to n to this one, the ends
            // excluded.
            const std::size_t a = checkpoints[m - 1].lines, d = checkpoints[m].lines,
                              n = out.lines.size();
            bool roll = false;
            if (a == d) {
                roll = d < n && checkpoints[m - 1].cursor.started;
            } else if (d < n) {
                const LayoutLine& last = out.lines[d - 1];
                bool apart = false;
                for (std::size_t j = d; j < std::min(n, d + k); ++j)
                    if (out.lines[j].frame_index != last.frame_index ||
                        out.lines[j].column_index != last.column_index)
                        apart = true;
                const LayoutLine& first = out.lines[a];
                const bool one_region = first.frame_index == last.frame_index &&
                                        first.column_index == last.column_index;
                roll = apart && checkpoints[m - 1].cursor.started && one_region;
            }
            if (roll) {
                // Hint 0 moves the previous paragraph on from its first line. Stepping m back lays
                // it out again, and then this paragraph after it.
                hints[m - 1] = 0;
                cursor = checkpoints[m - 1].cursor;
                pending = checkpoints[m - 1].pending;
                out.lines.resize(a);
                ++retries;
                --m;
                rolled = true;
            }
        }
        if (rolled) continue;
        // Tested after the keep rule, so a paragraph that overflows part way can still pull its
        // predecessor along. Later paragraphs are not laid out and get no entry in
        // paragraph_starts.
        if (oc.kind == 1) {
            out.overflow = std::make_pair(oc.paragraph, oc.offset);
            break;
        }
        // A negative space counts as 0, and the value replaces the earlier pending space instead
        // of adding to it.
        pending = std::max(paras[m]->space_after, 0.0f);
        ++m;
    }

    // 5. paragraph starts
    for (const Checkpoint& c : checkpoints) out.paragraph_starts.push_back({c.cursor, c.pending});

    // 6. vertical alignment
    if (frame.vertical_align != 0 && !(out.overflow && frame.vertical_align == 3))
        align_columns_vertically(out.lines, regions, frame.vertical_align);

    // 7. frame extent
    out.frames.push_back(first_frame_extent(out.lines));

    // 8. end state
    out.end_cursor = cursor;
    // An overflow leaves the cursor beyond the last region, so there is no preceding line for the
    // space to follow.
    out.pending_space = out.overflow ? 0.0f : pending;
    return out;
}

}  // namespace text_engine
