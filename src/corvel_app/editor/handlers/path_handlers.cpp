/*
 * Handles the path controls and traces a selection's edge into a path. The saved path edits follow
 * one road: clone the shown document, read its extra record, change that record, store it back and
 * commit the clone, so a refusal on the way leaves the tab's document as it was. The trace samples
 * the selection into a grid of cells, lists directed edges between selected and unselected cells,
 * chains them into loops and thins their points. A selection traced this way becomes the work
 * path, while the other controls read the current path or pass the request to the paths part.
 */
#include "corvel_app/editor/handlers/path_handlers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/utf8.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/live_texts.h"
#include "raster/selection_shapes.h"
#include "raster/svg_path.h"

namespace corvel_app::editor::handlers {

using raster::PathElement;
using raster::PointF;
using Kind = PathElement::Kind;

// The text after "p" and one optional plus must be digits only, so "p12" gives 12, while "p+",
// "p++5" and "p12x" give nothing. The number is not compared with the count of saved paths here; a
// caller that indexes the list has to do that.
std::optional<std::uint64_t> saved_path_index_of_row(std::string_view id) {
    if (id.size() < 2 || id[0] != 'p') return std::nullopt;
    id.remove_prefix(1);
    if (id[0] == '+') id.remove_prefix(1);
    if (id.empty() ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
    // Digits too large for 64 bits report an error in `ec`, so such an id is refused instead of
    // wrapping round to some other path.
    if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
    return v;
}

// An id that does not parse passes on an empty choice, which stands for the work path.
void select_path_row(SelectionPathsPart& paths, std::string_view row_id) {
    const auto index = saved_path_index_of_row(row_id);
    paths.choose_path(index ? std::optional<std::size_t>(std::size_t(*index)) : std::nullopt);
}

namespace {

// The refusal as a sticky toast.
void refuse(DocumentEditing& editor, ops::EditRefusal refusal) {
    editor.notice({std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
}

// The record of the current step ready for change, or the refusal shown.
std::optional<records::DocExtra> extra_or_refuse(DocumentEditing& editor,
                                                 const raster::Document& doc) {
    auto extra = editable_doc_extra(doc);
    if (!extra) {
        refuse(editor, extra.error());
        return std::nullopt;
    }
    return std::move(*extra);
}

// Stores the record on the copy and commits it as a path change; false when it was refused.
bool commit_extra(DocumentEditing& editor, raster::Document doc, const records::DocExtra& extra,
                  std::string_view label) {
    // The tab is used without a test, so callers must have found one first.
    DocumentTab* tab = editor.current_tab();
    // The record goes into this function's own copy, so a refusal here drops the copy and no step
    // is made.
    if (!records::store_doc_extra(doc, extra)) {
        refuse(editor, ops::EditRefusal::too_large);
        return false;
    }
    // The active layer and the selection are handed over as they stand, since a path change
    // touches neither.
    editor.commit_document(std::string(label), std::move(doc), {tab->active_layer, tab->selection},
                           IntRect{0, 0, 1, 1});
    return true;
}

// Cuts after `n` UTF-8 characters rather than bytes, reading each character's length from its
// first byte. In "aéb" the é starts with 0xC3, whose top three bits are 6, so it counts as two
// bytes and `n` = 2 returns three bytes. A byte that cannot start a character counts as one by
// itself.
std::string first_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
        // A sequence broken off at the end of the text would step past it, so the position is held
        // at the text's size.
        i = std::min(text.size(), i + len);
        ++count;
    }
    return std::string(text.substr(0, i));
}

}  // namespace

// Only saved paths have names to change: a row that parses to no index, such as the work path's,
// is ignored without a notice. The name is cut to the limit and otherwise stored as given, even
// when empty or the same as before.
void rename_path(DocumentEditing& editor, std::string_view row_id, std::string_view name) {
    const auto index = saved_path_index_of_row(row_id);
    DocumentTab* tab = editor.current_tab();
    if (!index || !tab) return;
    raster::Document doc = tab->document().shallow_clone();
    auto extra = extra_or_refuse(editor, doc);
    if (!extra) return;
    // The comparison is made on the 64-bit index, before the cast to `size_t` below can shorten
    // it.
    if (*index >= extra->paths.size()) return refuse(editor, ops::EditRefusal::nothing_to_change);
    extra->paths[std::size_t(*index)].name = first_chars(name, max_path_name_chars);
    commit_extra(editor, std::move(doc), *extra, l10n::draw_tools().step_rename_path);
}

namespace {

// Adds a saved path made by `make` from the picture's extra data (none: refused as nothing to
// change) as step `label`, and makes it the tab's choice (`choose`) with no anchor selected; at
// most `max_saved_paths` are kept.
template <class Make>
void add_saved_path(DocumentEditing& editor, const std::function<void(std::size_t)>& choose,
                    CanvasTools& tools, l10n::Text label, Make make) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    auto extra = extra_or_refuse(editor, doc);
    if (!extra) return;
    // `make` may take parts out of the record, as saving the work path does. The record is a local
    // copy, so the refusals below lose nothing from the document.
    std::optional<records::SavedPath> made = make(*extra);
    if (!made) return refuse(editor, ops::EditRefusal::nothing_to_change);
    if (extra->paths.size() >= max_saved_paths) return refuse(editor, ops::EditRefusal::too_large);
    // Taken before the push, the old size is the index the new path will have.
    const std::size_t index = extra->paths.size();
    extra->paths.push_back(std::move(*made));
    // The choice is made only after the commit succeeded, so it cannot name a path that the
    // document did not receive.
    if (!commit_extra(editor, std::move(doc), *extra, label)) return;
    choose(index);
    // The outline and the Paths panel show the new choice with no anchor chosen.
    tools.choose_anchors({});
}

}  // namespace

void new_path(DocumentEditing& editor, const std::function<void(std::size_t)>& choose,
              CanvasTools& tools) {
    add_saved_path(editor, choose, tools, l10n::draw_tools().step_new_path,
                   [](records::DocExtra& extra) -> std::optional<records::SavedPath> {
                       // The outline starts as an empty string; the name is worked out from the
                       // paths already in the record.
                       return records::SavedPath{next_path_name(extra.paths), ""};
                   });
}

void save_work_path(DocumentEditing& editor, const std::function<void(std::size_t)>& choose,
                    CanvasTools& tools) {
    add_saved_path(
        editor, choose, tools, l10n::draw_tools().step_save_path,
        [](records::DocExtra& extra) -> std::optional<records::SavedPath> {
            // Without a work path the caller gets nothing and shows the refusal.
            if (!extra.work_path) return std::nullopt;
            records::SavedPath saved{next_path_name(extra.paths), std::move(*extra.work_path)};
            // Moving the text out leaves the optional still engaged, so without this reset the
            // record would keep a work path beside the saved one.
            extra.work_path.reset();
            return saved;
        });
}

void draw_a_path(SelectionPathsPart& paths) {
    // The tool road, so a crop frame or point-selection corners in progress go with their tool.
    paths.command_roads().activate_tool(Tool::pen);
}

// ---- the trace ----

namespace {

// Larger selections are sampled with coarser cells to stay near this count, which bounds the grid
// and the corner arrays.
constexpr std::uint64_t max_grid_cells = 4'000'000;
// A checkerboard is the worst case: half of 4,000,000 cells with four edges each make 8,000,000.
constexpr std::size_t max_edges = 8'000'000;
// The selection is read this many grid rows at a time, so the float buffer never has to hold the
// whole selection's height.
constexpr std::uint32_t band_rows = 64;

// Measures to the segment, not the endless line: for p (5,3), a (0,0) and b (4,0), t comes to
// 20/16, is held at 1, and the distance is taken to b, about 3.16. A segment of no length is
// measured as a point, which also avoids dividing by zero.
double point_segment_distance(PointF p, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker over a closed loop, kept points marked in `keep`.
void simplify_range(const std::vector<PointF>& pts, std::size_t a, std::size_t b, double tol,
                    std::vector<bool>& keep) {
    // An explicit work list takes the place of recursion, whose depth could grow with the number
    // of points in a long loop.
    std::vector<std::pair<std::size_t, std::size_t>> work{{a, b}};
    const std::size_t n = pts.size();
    while (!work.empty()) {
        const auto [lo, hi] = work.back();
        work.pop_back();
        // Neighbouring points have nothing between them to test.
        if (hi <= lo + 1) continue;
        double d = -1;
        std::size_t best = lo + 1;
        for (std::size_t i = lo + 1; i < hi; ++i) {
            // `hi` may equal the point count, meaning the first point again, so the end of the
            // loop wraps round through the remainder.
            const double di = point_segment_distance(pts[i], pts[lo], pts[hi % n]);
            if (di > d) d = di, best = i;
        }
        // The farthest point is kept and splits the range in two; otherwise every point between
        // the ends stays unmarked and is dropped.
        if (d > tol) {
            keep[best] = true;
            work.push_back({lo, best});
            work.push_back({best, hi});
        }
    }
}

// The scratch lists of one trace, reused loop after loop: a checkerboard has millions of loops.
struct LoopScratch {
    std::vector<bool> keep;
    std::vector<PointF> kept;
};

// A closed loop has no ends to simplify between, so the first point and the one farthest from it
// are fixed and the two halves are simplified separately. Loops of three points or fewer stay as
// they are, and a longer loop can shrink to just the two fixed points.
void simplify_loop(std::vector<PointF>& pts, double tol, LoopScratch& scratch) {
    const std::size_t n = pts.size();
    if (n < 4) return;
    std::size_t m = 0;
    double far = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::hypot(pts[i].x - pts[0].x, pts[i].y - pts[0].y);
        if (d >= far) far = d, m = i;
    }
    std::vector<bool>& keep = scratch.keep;
    keep.assign(n, false);
    keep[0] = keep[m] = true;
    simplify_range(pts, 0, m, tol, keep);
    simplify_range(pts, m, n, tol, keep);
    std::size_t w = 0;
    // Kept points move forward within the same list; the write position never passes the read
    // position, so no unread point is overwritten.
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) pts[w++] = pts[i];
    pts.resize(w);
}

// Uses the endless line through a and b, unlike `point_segment_distance`: the cross product
// divided by the length.
double line_distance(PointF p, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l = std::hypot(dx, dy);
    if (l == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l;
}

// Removes, in one pass from the first point, every point that lies within `tol` of the line
// through its neighbours, the following point being tested next against the same previous one,
// until 3 points are left. Done as a walk rather than by erasing, since a loop chained through
// many corner-touching cells can hold millions of points.
void drop_straight_corners(std::vector<PointF>& pts, double tol, LoopScratch& scratch) {
    const std::size_t n = pts.size();
    std::vector<PointF>& kept = scratch.kept;
    kept.clear();
    std::size_t j = 0;  // the current list is kept, then pts[j..n)
    // The sum is the number of points still in the loop, so at least three survive. It also means
    // `kept` holds three or more points when the last one is tested, which makes `kept.front()`
    // valid there.
    while (j < n && kept.size() + (n - j) >= 4) {
        // The loop is closed, so the first point's previous neighbour is the last point of the
        // list.
        const PointF prev = kept.empty() ? pts[n - 1] : kept.back();
        const PointF next = j + 1 < n ? pts[j + 1] : kept.front();
        if (line_distance(pts[j], prev, next) > tol) kept.push_back(pts[j]);
        ++j;
    }
    // When the walk stops early, the untested points are carried over unchanged.
    kept.insert(kept.end(), pts.begin() + std::ptrdiff_t(j), pts.end());
    // The swap leaves the old storage in the scratch list for the next loop to reuse.
    pts.swap(kept);
}

// The smallest whole cell side that brings the area down to the cell limit, and at least 1. A
// 10000 by 10000 selection gives the square root of 25, so cells of 5 pixels and a grid of 2000 by
// 2000.
std::uint32_t trace_scale(const raster::Rect& b) {
    const double q =
        std::ceil(std::sqrt(double(b.width()) * double(b.height()) / double(max_grid_cells)));
    return std::uint32_t(std::clamp(q, 1.0, double(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

// Each cell is judged by its top-left pixel alone, not by an average, so detail smaller than a
// cell can be missed once `s` is above 1. `s` must not be 0.
std::vector<std::uint8_t> selection_grid(const raster::TiledImage& sel, const raster::Rect& b,
                                         std::uint32_t s) {
    // Rounds up so that a partial last cell still counts: a width of 11 with cells of 5 gives 3
    // columns.
    const std::uint64_t cols = (std::uint64_t(b.width()) + s - 1) / s;
    const std::uint64_t rows = (std::uint64_t(b.height()) + s - 1) / s;
    std::vector<std::uint8_t> grid(std::size_t(cols * rows), 0);
    for (std::uint64_t r0 = 0; r0 < rows; r0 += band_rows) {
        const std::uint64_t nr = std::min<std::uint64_t>(band_rows, rows - r0);
        // Worked out in 64 bits and saturated below, since the rounded-up last row can reach past
        // the 32-bit range.
        const std::int64_t top = std::int64_t(b.y0) + std::int64_t(r0 * s);
        const raster::Rect band{b.x0, raster::sat_i32(top), b.x1,
                                raster::sat_i32(top + std::int64_t(nr * s))};
        // The buffer starts out at the selection's default value before the tiles are read over
        // it.
        raster::FloatBuffer buf =
            raster::FloatBuffer::filled(band.width(), band.height(), 1, sel.default_value());
        raster::read_tiles_into_buffer(buf, sel, band);
        for (std::uint64_t r = 0; r < nr; ++r) {
            const std::uint64_t y = r * s;
            // A saturated band can be shorter than its rows ask for; the cells beyond it keep
            // their 0.
            if (y >= buf.height) break;
            for (std::uint64_t c = 0; c < cols; ++c) {
                const std::uint64_t x = c * s;
                if (x >= buf.width) break;
                grid[std::size_t((r0 + r) * cols + c)] =
                    buf.data[std::size_t(y * buf.width + x)] >= 0.5f ? 1 : 0;
            }
        }
    }
    return grid;
}

// Everything is local and deterministic: the same selection gives the same loops in the same
// order. The coordinates returned are picture pixels, whatever the cell size.
common::Result<SelectionTrace, TraceFailure> trace_selection(const raster::TiledImage& sel,
                                                             const raster::Rect& everything) {
    const raster::Rect b = ops::coverage_bounds(sel, everything);
    if (b.empty()) return common::err(TraceFailure::nothing_selected);
    const std::uint32_t s = trace_scale(b);
    const std::int32_t cols = std::int32_t((std::uint64_t(b.width()) + s - 1) / s);
    const std::int32_t rows = std::int32_t((std::uint64_t(b.height()) + s - 1) / s);
    const std::vector<std::uint8_t> grid = selection_grid(sel, b, s);
    // Cells outside the grid read as unselected, so areas touching the border also get edges there
    // and their loops close.
    auto on = [&](std::int32_t c, std::int32_t r) {
        return c >= 0 && r >= 0 && c < cols && r < rows &&
               grid[std::size_t(r) * std::size_t(cols) + std::size_t(c)] != 0;
    };
    // The edges leaving each grid corner (at most two: two selected cells meeting only at the
    // corner), in flat arrays indexed by corner; the corners that start an edge kept in the
    // order they first did, so every run chains the same loops.
    const std::size_t stride = std::size_t(cols) + 1;
    const std::size_t corners = stride * (std::size_t(rows) + 1);
    std::vector<std::array<std::uint32_t, 2>> ends(corners);
    std::vector<std::uint8_t> count_at(corners, 0);
    std::vector<std::uint32_t> starts;
    std::size_t count = 0;
    auto index = [&](std::int32_t c, std::int32_t r) {
        return std::uint32_t(std::size_t(r) * stride + std::size_t(c));
    };
    auto add = [&](std::uint32_t from, std::uint32_t to) {
        std::uint8_t& n = count_at[from];
        if (n == 0) starts.push_back(from);
        // A corner starts at most two edges, which is all `ends` has room for.
        if (n < 2) ends[from][n++] = to;
        ++count;
    };
    // Each edge runs with its selected cell on the right, so a lone cell gives top, right, bottom
    // and left in that order, clockwise on screen. Two selected neighbours get no edge between
    // them. Every corner has as many edges arriving as leaving, which is what lets the walks below
    // return to their start.
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < cols; ++c) {
            if (!on(c, r)) continue;
            if (!on(c, r - 1)) add(index(c, r), index(c + 1, r));
            if (!on(c + 1, r)) add(index(c + 1, r), index(c + 1, r + 1));
            if (!on(c, r + 1)) add(index(c + 1, r + 1), index(c, r + 1));
            if (!on(c - 1, r)) add(index(c, r + 1), index(c, r));
        }
        // Tested once per row, so the count can pass the limit by one row's edges at most.
        if (count > max_edges) return common::err(TraceFailure::too_many_edges);
    }
    if (count == 0) return common::err(TraceFailure::nothing_selected);

    // A corner two selected cells touch only diagonally has two edges leaving it. The walk
    // takes the one turning right (into the selected cell it is going round), so each loop
    // goes round one 4-connected area: loops never chain through such corners, which on a
    // checkerboard would make a single outline of millions of points.
    const std::int64_t right = 1, down = std::int64_t(stride);
    // Directions are differences of corner indices: with a stride of 5, right is +1, down +5, left
    // -1 and up -5. The turn order is right, down, left, up.
    auto right_turn = [&](std::int64_t d) {
        return d == right ? down : d == down ? -right : d == -right ? -down : right;
    };
    auto take = [&](std::uint32_t at, std::int64_t wanted) {
        std::uint8_t& n = count_at[at];
        // The wanted edge is swapped into the last place because the line below takes from the
        // end. With a single edge left there is no choice, and it is taken whatever its direction.
        // The count must be above 0 on entry.
        if (n == 2 && std::int64_t(ends[at][0]) - std::int64_t(at) == wanted)
            std::swap(ends[at][0], ends[at][1]);
        return ends[at][--n];
    };
    // A one-cell stair's corner lies about 0.707 cells from the diagonal, under 0.75, so slanted
    // edges lose their steps. The smaller second tolerance only clears points that are nearly
    // straight.
    const double t1 = 0.75 * s, t2 = 0.375 * s;
    SelectionTrace out;
    out.scale = s;
    std::vector<std::uint32_t> loop;
    std::vector<PointF> pts;
    LoopScratch scratch;
    for (const std::uint32_t v : starts) {
        // A corner with two edges can start two loops, so it is tried until both are used. Edges
        // are consumed as they are walked, so none is traced twice.
        while (count_at[v] > 0) {
            loop.assign(1, v);
            std::uint32_t prev = v, cur = ends[v][--count_at[v]];
            while (cur != v) {
                loop.push_back(cur);
                if (count_at[cur] == 0) break;
                const std::uint32_t next =
                    take(cur, right_turn(std::int64_t(cur) - std::int64_t(prev)));
                prev = cur;
                cur = next;
            }
            pts.clear();
            // Turns a corner index back into pixels: with a stride of 5, corner 7 is column 2, row
            // 1, and cells of 2 put it 4 right of and 2 below the bounds' origin.
            for (const std::uint32_t c : loop)
                pts.push_back(
                    {double(b.x0) + double(c % stride) * s, double(b.y0) + double(c / stride) * s});
            simplify_loop(pts, t1, scratch);
            // Runs second because `simplify_loop` keeps its two fixed points even where they lie
            // on a straight edge; this pass can remove them.
            drop_straight_corners(pts, t2, scratch);
            // A lone cell ends here: both corners beside its diagonal are 0.707 cells away, so
            // only two points remain and it gives no outline.
            if (pts.size() < 3) continue;
            out.path.push_back({Kind::move, {pts[0], {}, {}}});
            for (std::size_t i = 1; i < pts.size(); ++i)
                out.path.push_back({Kind::line, {pts[i], {}, {}}});
            out.path.push_back({Kind::close, {}});
        }
    }
    // Reached when every loop was too small to keep, although cells were selected.
    if (out.path.empty()) return common::err(TraceFailure::nothing_left);
    return out;
}

// The trace's failures all show the same notice and leave the path choice as it was.
void path_from_selection(SelectionPathsPart& paths) {
    DocumentTab* tab = paths.current_tab();
    if (!tab || !tab->selection) return;
    const auto trace = trace_selection(*tab->selection, ops::picture_rect(tab->document()));
    if (!trace) {
        paths.document_editing().notice(
            {std::string(l10n::draw_tools().no_path_from_selection), false, {}, {}});
        return;
    }
    // The empty choice makes the work path current before the commit, since the trace belongs
    // there and not in a saved path.
    paths.note_path_choice(std::nullopt);
    paths.commit_path_edit(std::string(l10n::draw_tools().step_path_from_selection), trace->path);
}

// Does nothing without a current path or a tab.
void selection_from_path(SelectionPathsPart& paths) {
    const auto path = paths.current_path_outline();
    if (!path || !paths.current_tab()) return;
    paths.commit_selection(
        raster::mask_from_path(*path, paths.tile_pool(), paths.shown_picture_rect()),
        paths.tool_settings().selection_mode);
}

void shape_from_path(SelectionPathsPart& paths) {
    if (const auto path = paths.current_path_outline()) paths.make_shape_layer(*path);
}

namespace {

// A new saved path kept as the shown tab's choice; the step that made it says so.
std::function<void(std::size_t)> keep_path_choice(SelectionPathsPart& paths) {
    // Holds `paths` by reference, so the function must not outlive it; here it is used only during
    // the call that receives it.
    return [&paths](std::size_t index) { paths.note_path_choice(index); };
}

}  // namespace

// True means the id was recognised, not that something changed: "path-select" without a path still
// returns true. The flag given to `fill_or_stroke_path` is false for fill and true for stroke.
bool run_path_control(SelectionPathsPart& paths, std::string_view id) {
    if (id == "path-select" || id == "paths-select") {
        selection_from_path(paths);
    } else if (id == "path-fill" || id == "paths-fill") {
        paths.fill_or_stroke_path(false);
    } else if (id == "path-stroke" || id == "paths-stroke") {
        paths.fill_or_stroke_path(true);
    } else if (id == "path-shape") {
        shape_from_path(paths);
    } else if (id == "path-clear" || id == "path-delete") {
        paths.delete_path();
    } else if (id == "path-new") {
        new_path(paths.document_editing(), keep_path_choice(paths), paths.path_tools());
    } else if (id == "path-save") {
        save_work_path(paths.document_editing(), keep_path_choice(paths), paths.path_tools());
    } else if (id == "paths-from-selection") {
        path_from_selection(paths);
    } else {
        return false;
    }
    return true;
}

}  // namespace corvel_app::editor::handlers
