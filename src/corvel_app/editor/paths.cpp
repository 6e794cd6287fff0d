// The pen, the three point tools and the stored paths of the shown document.
#include "corvel_app/editor/paths.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/curves.h"
#include "l10n/draw_tool_texts.h"
#include "raster/selection_shapes.h"
#include "raster/svg_path.h"

namespace corvel_app::editor {

using canvas::path_fit::add;
using canvas::path_fit::nearest_point_on_path;
using canvas::path_fit::path_elements_to_subpaths;
using canvas::path_fit::scale;
using canvas::path_fit::segment_count;
using canvas::path_fit::sub;
using canvas::path_fit::subpaths_to_bezpath;
using Kind = PathElement::Kind;

namespace {

double length(PointF a) {
    return std::hypot(a.x, a.y);
}
// The point opposite the handle, as far from the position on the other side: position (10, 10)
// with handle (13, 14) gives (7, 6).
PointF mirror(PointF position, PointF handle) {
    return sub(scale(position, 2), handle);
}

// The first resource with the id, or null. The pointer goes into the document's own list, so it
// holds only while that list is left alone.
const raster::ImageResource* extra_resource(const raster::Document& doc) {
    for (const auto& r : doc.kept_resources)
        if (r.id == records::kDocExtraResource) return &r;
    return nullptr;
}

}  // namespace

// A pen point stores just its outgoing handle, and the incoming one is taken as its mirror image.
// No points give an empty path, and a single point gives a lone move.
std::vector<PathElement> path_to_bezpath(std::span<const PenPoint> pts, bool closed) {
    std::vector<PathElement> out;
    if (pts.empty()) return out;
    out.push_back({Kind::move, {pts[0].position, {}, {}}});
    auto segment = [&](const PenPoint& a, const PenPoint& b) {
        const PointF in = b.has_handle ? mirror(b.position, b.handle) : b.position;
        // A cubic is needed as soon as one end has a handle. The end without one uses its own
        // position as control point, and two plain ends give a straight line.
        if (a.has_handle)
            out.push_back({Kind::cubic, {a.handle, in, b.position}});
        else if (b.has_handle)
            out.push_back({Kind::cubic, {a.position, in, b.position}});
        else
            out.push_back({Kind::line, {b.position, {}, {}}});
    };
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1]);
    // Closing takes at least three points. With two, the path stays open even when the caller
    // asked for a closed one.
    if (closed && pts.size() >= 3) {
        segment(pts.back(), pts.front());
        out.push_back({Kind::close, {}});
    }
    return out;
}

// Finds the lowest free number by trying 1, 2, 3 and so on against exact names. With numbers 1 and
// 3 taken, the result ends in 2. The loop ends because the list is finite.
std::string next_path_name(const std::vector<records::SavedPath>& paths) {
    const std::string base(l10n::draw_tools().path_name);
    for (std::uint64_t n = 1;; ++n) {
        std::string name = base + " " + std::to_string(n);
        if (std::none_of(paths.begin(), paths.end(),
                         [&](const records::SavedPath& p) { return p.name == name; }))
            return name;
    }
}

// Without the resource the edit starts from an empty record. A resource that is there but has no
// bytes or doesn't parse is refused instead, since treating it as empty would let the edit go on
// without what it holds.
ops::EditResult<records::DocExtra> editable_doc_extra(const raster::Document& doc) {
    const raster::ImageResource* r = extra_resource(doc);
    if (!r) return records::DocExtra{};
    if (!r->bytes) return common::err(ops::EditRefusal::nothing_to_change);
    auto extra = records::parse_doc_extra(*r->bytes);
    if (!extra) return common::err(ops::EditRefusal::nothing_to_change);
    return std::move(*extra);
}

std::optional<std::vector<PathElement>> document_path_by_index(const raster::Document& doc,
                                                               bool use_index,
                                                               std::uint64_t index) {
    const records::DocExtra extra = records::doc_extra(doc);
    const std::string* svg = nullptr;
    // An index past the saved paths gives no path at all. It doesn't fall back to the work path.
    if (use_index) {
        if (index < extra.paths.size()) svg = &extra.paths[std::size_t(index)].svg;
    } else if (extra.work_path) {
        svg = &*extra.work_path;
    }
    if (!svg) return std::nullopt;
    auto curve = raster::parse_svg_path(*svg);
    if (!curve || curve->empty()) return std::nullopt;
    return curve;
}

// Adds an anchor at parameter t of a segment without changing the curve's shape, and returns the
// new anchor's index. Fewer than two anchors or a segment past the end leaves the subpath as it
// was. NaN counts as 0, and other values are clamped to 0 to 1.
std::optional<std::size_t> split_path_segment(Subpath& s, std::size_t segment, double t) {
    const std::size_t n = s.anchors.size();
    if (n < 2 || segment >= segment_count(s)) return std::nullopt;
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    PathAnchor& a = s.anchors[segment];
    // The modulo leads the closing segment of a closed subpath back to the first anchor.
    PathAnchor& b = s.anchors[(segment + 1) % n];
    PathAnchor fresh;
    // A segment without handles stays straight: the new point lies on the line and gets no handles
    // either.
    if (!a.out_handle && !b.in_handle) {
        fresh.point = add(a.point, scale(sub(b.point, a.point), t));
    } else {
        // These are copies, because the handles of both ends are overwritten below. A missing
        // handle counts as lying on its own anchor.
        const PointF p0 = a.point, p1 = a.out_handle.value_or(a.point);
        const PointF p2 = b.in_handle.value_or(b.point), p3 = b.point;
        const double u = 1 - t;
        const PointF at = add(add(scale(p0, u * u * u), scale(p1, 3 * u * u * t)),
                              add(scale(p2, 3 * u * t * t), scale(p3, t * t * t)));
        // The curve's derivative at t. A third of it, scaled by each part's share of the
        // parameter, gives the new point's handles. In one dimension, controls 0, 0, 8, 8 at t =
        // 0.5 give the point 4 and the derivative 12, so the handles are 2 and 6.
        const PointF d = add(add(scale(sub(p1, p0), 3 * u * u), scale(sub(p2, p1), 6 * u * t)),
                             scale(sub(p3, p2), 3 * t * t));
        // The outer handles shrink to fit their shorter parts. Left at full length, they would
        // make both halves bulge.
        a.out_handle = add(p0, scale(sub(p1, p0), t));
        b.in_handle = add(p2, scale(sub(p3, p2), t));
        fresh.point = at;
        fresh.in_handle = sub(at, scale(d, t / 3));
        fresh.out_handle = add(at, scale(d, (1 - t) / 3));
    }
    const std::size_t at = segment + 1;  // the closing segment's new point goes last
    // The insertion can move the anchors in memory, so a and b must not be used after it.
    s.anchors.insert(s.anchors.begin() + std::ptrdiff_t(at), fresh);
    return at;
}

// A point with at least one handle loses both and becomes a corner. A point without handles gets
// two opposite ones of equal length, parallel to the line between its neighbours.
void toggle_smooth_point(Subpath& s, std::size_t i) {
    const std::size_t n = s.anchors.size();
    if (i >= n) return;
    PathAnchor& p = s.anchors[i];
    if (p.in_handle || p.out_handle) {
        p.in_handle.reset();
        p.out_handle.reset();
        return;
    }
    if (n < 2) return;
    PointF dir;
    double len;
    if (s.closed || (i > 0 && i + 1 < n)) {
        // For neighbours (0, 0) and (12, 0) the length is 12 / 6 = 2, so a point at (6, 5) gets
        // handles (4, 5) and (8, 5). The modulo wraps round the ends of a closed subpath.
        dir = sub(s.anchors[(i + 1) % n].point, s.anchors[(i + n - 1) % n].point);
        len = length(dir) / 6;
    } else if (i == 0) {
        // The end of an open subpath has a single neighbour, so its handles follow that segment at
        // a third of its length.
        dir = sub(s.anchors[1].point, p.point);
        len = length(dir) / 3;
    } else {
        dir = sub(p.point, s.anchors[i - 1].point);
        len = length(dir) / 3;
    }
    const double norm = length(dir);
    const PointF u = scale(dir, 1 / norm);
    // Neighbours on the same spot give no direction, as in a closed subpath of two points, where
    // both neighbours are one anchor. The point then stays a corner.
    if (!std::isfinite(u.x) || !std::isfinite(u.y) || !(len >= 1e-9)) return;
    p.in_handle = sub(p.point, scale(u, len));
    p.out_handle = add(p.point, scale(u, len));
}

namespace {

// Smooth at the press: two handles, neither on the point, pointing opposite ways.
bool is_smooth(const PathAnchor& a) {
    if (!a.in_handle || !a.out_handle) return false;
    const PointF i = sub(*a.in_handle, a.point), o = sub(*a.out_handle, a.point);
    const double li = length(i), lo = length(o);
    // Written as a negated comparison so that a NaN length is turned down too.
    if (!(li > 1e-9) || !(lo > 1e-9)) return false;
    const PointF ui = scale(i, 1 / li), uo = scale(o, 1 / lo);
    // With unit vectors, a cross product below 0.001 means the handles are within about 0.06
    // degrees of one line, and a negative dot product means they point opposite ways.
    return std::fabs(ui.x * uo.y - ui.y * uo.x) < 0.001 && ui.x * uo.x + ui.y * uo.y < 0;
}

// Handles are stored as positions, not as offsets from the point, so they have to move along with
// it to keep the curve's shape.
void move_anchor(PathAnchor& a, PointF d) {
    a.point = add(a.point, d);
    if (a.in_handle) a.in_handle = add(*a.in_handle, d);
    if (a.out_handle) a.out_handle = add(*a.out_handle, d);
}

}  // namespace

// Works out the subpaths for the pointer at `to` from the state at the press and the whole
// distance since then, so repeated moves don't pile up. Indices that don't fit return the pressed
// state unchanged.
std::vector<Subpath> dragged_subpaths(const PathEdit& e, PointF to) {
    std::vector<Subpath> out = e.at_press;
    const PointF d = sub(to, e.press);
    if (e.subpath >= out.size()) return out;
    Subpath& s = out[e.subpath];
    // Grabbing a segment moves the whole subpath it belongs to, not just its two ends.
    if (e.kind == PathEditKind::segment) {
        for (PathAnchor& a : s.anchors) move_anchor(a, d);
        return out;
    }
    if (e.point >= s.anchors.size()) return out;
    PathAnchor& a = s.anchors[e.point];
    if (e.kind == PathEditKind::anchor) {
        move_anchor(a, d);
        return out;
    }
    // Tested before the handle moves, because the pull itself breaks the alignment. Alt skips the
    // test and so lets one handle move alone.
    const bool smooth = !e.alt && is_smooth(a);
    std::optional<PointF>& moved = e.kind == PathEditKind::in_handle ? a.in_handle : a.out_handle;
    std::optional<PointF>& other = e.kind == PathEditKind::in_handle ? a.out_handle : a.in_handle;
    if (!moved) return out;
    moved = add(*moved, d);
    // The other handle turns to stay opposite but keeps its own length. With the point at (0, 0)
    // and the other handle at (-2, 0), a pull to (0, 3) puts the other at (0, -2). A handle pulled
    // onto the point has no direction, so the other one stays put.
    if (smooth) {
        const PointF m = sub(*moved, a.point);
        const double lm = length(m), lo = length(sub(*other, a.point));
        if (lm > 1e-9) other = sub(a.point, scale(m, lo / lm));
    }
    return out;
}

bool subpaths_differ(const std::vector<Subpath>& a, const std::vector<Subpath>& b) {
    return a != b;
}

// ---- the path operations on the shown tab ----

namespace {

// The refusal as a sticky toast.
void refuse(DocumentEditing& documents, ops::EditRefusal refusal) {
    documents.notice({std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
}

}  // namespace

// True for a choice whose index no longer fits the stored paths too; selected_path_index makes
// that check.
bool SelectionPathsPart::path_chosen() const {
    const DocumentTab* tab = shown_tab();
    return tab && choices_.of(tab->id).selected_path.has_value();
}

// The flag says whether the index names a stored path. It is false without a tab, without a choice
// and for an index past the end, and the path operations here then turn to the work path.
std::pair<bool, std::uint64_t> SelectionPathsPart::selected_path_index() const {
    const DocumentTab* tab = shown_tab();
    if (!tab) return {false, 0};
    const std::optional<std::size_t> chosen = choices_.of(tab->id).selected_path;
    if (!chosen) return {false, 0};
    const records::DocExtra extra = records::doc_extra(tab->document());
    return {*chosen < extra.paths.size(), *chosen};
}

// What is being drawn or dragged comes before what is stored: first pen points once there are two,
// then a running edit, then the chosen or work path.
std::optional<std::vector<PathElement>> SelectionPathsPart::current_path_outline() const {
    if (held().pen_points.size() >= 2) return path_to_bezpath(held().pen_points, false);
    if (held().path_edit) return subpaths_to_bezpath(held().path_edit->current);
    const DocumentTab* tab = shown_tab();
    if (!tab) return std::nullopt;
    const auto [valid, index] = selected_path_index();
    return document_path_by_index(tab->document(), valid, index);
}

// Unlike current_path_outline, this leaves out the pen points, so the point tools work on stored
// paths or a running edit.
std::vector<Subpath> SelectionPathsPart::current_subpaths() const {
    if (held().path_edit) return held().path_edit->current;
    const DocumentTab* tab = shown_tab();
    if (!tab) return {};
    const auto [valid, index] = selected_path_index();
    const auto curve = document_path_by_index(tab->document(), valid, index);
    return curve ? path_elements_to_subpaths(*curve) : std::vector<Subpath>{};
}

// Writes the curve to the chosen saved path, or else to the work path, as one history step. The
// change is made on a clone, so a refusal leaves the tab's document as it was, shows the reason
// and returns false.
bool SelectionPathsPart::commit_path_edit(std::string label,
                                          const std::vector<PathElement>& curve) {
    DocumentTab* tab = s_.documents.current_tab();
    if (!tab) return false;
    const auto [valid, index] = selected_path_index();
    raster::Document doc = tab->document().shallow_clone();
    auto extra = editable_doc_extra(doc);
    if (!extra) {
        refuse(s_.documents, extra.error());
        return false;
    }
    if (valid) {
        // An empty curve leaves the saved path in the list with no outline, so the indices of the
        // others hold. An empty work path is removed instead.
        extra->paths[std::size_t(index)].svg = curve.empty() ? "" : raster::path_to_svg(curve);
    } else if (curve.empty()) {
        extra->work_path.reset();
    } else {
        extra->work_path = raster::path_to_svg(curve);
    }
    if (!records::store_doc_extra(doc, *extra)) {
        refuse(s_.documents, ops::EditRefusal::too_large);
        return false;
    }
    s_.documents.commit_document(std::move(label), std::move(doc),
                                 {tab->active_layer, tab->selection}, IntRect{0, 0, 1, 1});
    return true;
}

// Deletes the chosen saved path, or else the work path, and refuses when there is neither.
void SelectionPathsPart::delete_path() {
    DocumentTab* tab = s_.documents.current_tab();
    if (!tab) return;
    const auto [valid, index] = selected_path_index();
    raster::Document doc = tab->document().shallow_clone();
    auto extra = editable_doc_extra(doc);
    if (!extra) return refuse(s_.documents, extra.error());
    if (valid) {
        extra->paths.erase(extra->paths.begin() + std::ptrdiff_t(index));
    } else if (extra->work_path) {
        extra->work_path.reset();
    } else {
        return refuse(s_.documents, ops::EditRefusal::nothing_to_change);
    }
    if (!records::store_doc_extra(doc, *extra))
        return refuse(s_.documents, ops::EditRefusal::too_large);
    s_.documents.commit_document(std::string(l10n::draw_tools().step_delete_path), std::move(doc),
                                 {tab->active_layer, tab->selection}, IntRect{0, 0, 1, 1});
    // The old index would now name the next path in the list, and the chosen anchors belonged to
    // the deleted one. Both are cleared only after the commit, so a refused delete keeps them.
    choices_.of(tab->id).selected_path.reset();
    s_.tools.choose_anchors({});
}

void SelectionPathsPart::pen_tool_click(PointF p, bool double_click, double zoom) {
    const std::size_t n = held().pen_points.size();
    // The distance is multiplied by the zoom to compare it in screen pixels: at zoom 2, a click 4
    // units from the first point (8 pixels) ends the path, and one 6 units away (12 pixels)
    // doesn't. With just two points the result still stays open, as path_to_bezpath closes no
    // fewer than three.
    if (n >= 2 && length(sub(p, held().pen_points.front().position)) * zoom < 10) {
        finish_pen_path(true);
        return;
    }
    if (double_click && n >= 2) {
        finish_pen_path(false);
        return;
    }
    s_.tools.add_pen_point(p);
}

void SelectionPathsPart::drag_pen_handle(PointF p) {
    s_.tools.pull_pen_handle(p);
}

// Takes the pen points out first, so they are gone whatever follows. Fewer than two make no path
// and are dropped without a history step.
void SelectionPathsPart::finish_pen_path(bool closed) {
    const std::vector<PenPoint> pts = s_.tools.take_pen_points();
    if (pts.size() < 2) {
        announce_path_shown();
        return;
    }
    const std::vector<PathElement> fresh = path_to_bezpath(pts, closed);
    std::vector<PathElement> curve;
    if (const DocumentTab* tab = shown_tab()) {
        const auto [valid, index] = selected_path_index();
        if (auto old = document_path_by_index(tab->document(), valid, index)) curve = *old;
    }
    // The new path goes after the old one. It begins with its own move, so it becomes a separate
    // subpath and isn't joined to the last one.
    curve.insert(curve.end(), fresh.begin(), fresh.end());
    commit_path_edit(std::string(l10n::draw_tools().step_draw_path), curve);
}

// Finds what lies under the pointer, then lets the tool's path_points trait decide what happens.
// Handles of chosen anchors come before anchor points, and those before segments, so a handle
// close to its point can still be grabbed.
void SelectionPathsPart::path_tool_press(PointF p, bool shift, bool alt, double zoom) {
    std::vector<Subpath> subs = current_subpaths();
    // A reach of 8 screen pixels in picture units, which is 2 units at zoom 4. The lower bound
    // keeps a zoom of 0 from dividing by zero.
    const double r = 8 / std::max(zoom, 0.000001);
    auto near = [&](PointF q) { return length(sub(q, p)) <= r; };
    std::optional<PathEditKind> hit;
    std::size_t hs = 0, hp = 0;
    for (const PathAnchorRef& ref : held().selected_anchors) {
        // The chosen anchors are kept apart from the path, so a reference may no longer fit it.
        // Such a reference is skipped.
        if (ref.subpath >= subs.size() || ref.anchor >= subs[ref.subpath].anchors.size()) continue;
        const PathAnchor& a = subs[ref.subpath].anchors[ref.anchor];
        if (a.in_handle && near(*a.in_handle))
            hit = PathEditKind::in_handle;
        else if (a.out_handle && near(*a.out_handle))
            hit = PathEditKind::out_handle;
        if (hit) {
            hs = std::size_t(ref.subpath), hp = std::size_t(ref.anchor);
            break;
        }
    }
    // Takes the first anchor in reach, not the nearest. The break leaves just the inner loop, and
    // the test on hit ends the outer one.
    for (std::size_t s = 0; !hit && s < subs.size(); ++s)
        for (std::size_t k = 0; k < subs[s].anchors.size(); ++k)
            if (near(subs[s].anchors[k].point)) {
                hit = PathEditKind::anchor, hs = s, hp = k;
                break;
            }
    const std::vector<PathElement> curve = subpaths_to_bezpath(subs);
    const auto nearest = nearest_point_on_path(curve, p);
    if (!hit && nearest.found && nearest.distance <= r)
        hit = PathEditKind::segment, hs = std::size_t(nearest.subpath);

    using tools::PathPoints;
    const PathPoints does = tools::traits(s_.tool_state.tool()).path_points;
    if (does == PathPoints::add) {
        // Adding goes by the nearest place on the path and ignores hit, so a press close to an
        // existing anchor adds a point as well.
        if (!nearest.found || nearest.distance > r || nearest.subpath >= subs.size()) return;
        Subpath& s = subs[std::size_t(nearest.subpath)];
        const auto at = split_path_segment(s, std::size_t(nearest.segment), nearest.t);
        if (!at) return;
        s_.tools.choose_anchors({{nearest.subpath, *at}});
        commit_path_edit(std::string(l10n::draw_tools().step_add_point), subpaths_to_bezpath(subs));
        return;
    }
    if (does == PathPoints::remove) {
        // A press on a handle, on a segment or beside the path removes nothing.
        if (hit != PathEditKind::anchor) return announce_path_shown();
        // Removing a point shifts the indices after it, so the old choice could name other
        // anchors.
        s_.tools.choose_anchors({});
        const PathAnchorRef one{hs, hp};
        commit_path_edit(std::string(l10n::draw_tools().step_delete_point),
                         canvas::path_fit::delete_path_anchors(curve, std::span(&one, 1)));
        return;
    }
    if (does != PathPoints::edit) return;
    if (!hit) return s_.tools.choose_anchors({});
    // Alt on an anchor switches between corner and smooth at once and starts no drag. Alt on a
    // handle goes on to the drag below, where it frees that handle from the other.
    if (*hit == PathEditKind::anchor && alt) {
        s_.tools.choose_anchors({{hs, hp}});
        toggle_smooth_point(subs[hs], hp);
        commit_path_edit(std::string(l10n::draw_tools().step_smooth_or_sharp),
                         subpaths_to_bezpath(subs));
        return;
    }
    std::vector<PathAnchorRef> anchors = held().selected_anchors;
    if (*hit == PathEditKind::anchor) {
        const PathAnchorRef ref{hs, hp};
        const bool chosen = std::find(anchors.begin(), anchors.end(), ref) != anchors.end();
        // Shift adds the anchor to the choice, and a plain press on an unchosen one makes it the
        // sole choice. Pressing a chosen anchor leaves the choice as it is, but the drag still
        // moves just the pressed anchor.
        if (shift && !chosen) anchors.push_back(ref);
        if (!shift && !chosen) anchors = {ref};
    }
    // The subpaths go in twice, as the state at the press and as the current one. They start
    // equal, so a press without a move commits nothing.
    s_.tools.begin_path_edit(PathEdit{*hit, hs, hp, subs, subs, p, alt}, std::move(anchors));
}

void SelectionPathsPart::move_path_edit(PointF p) {
    if (!held().path_edit) return;
    s_.tools.move_path_edit_to(dragged_subpaths(*held().path_edit, p));
}

void SelectionPathsPart::end_path_edit() {
    // The edit is taken out before the commit, so it has ended even if the commit is refused.
    std::optional<PathEdit> taken = s_.tools.take_path_edit();
    if (!taken) return;
    const PathEdit& e = *taken;
    // A click, or a drag that comes back to its start, adds no history step.
    if (subpaths_differ(e.current, e.at_press))
        commit_path_edit(std::string(l10n::draw_tools().step_move_points),
                         subpaths_to_bezpath(e.current));
    announce_path_shown();
}

// Fills the path's inside, or its outline when `outline` is set, on the active layer with the
// first of the mode's colours. Without a path, a tab or an active layer it does nothing.
void SelectionPathsPart::fill_or_stroke_path(bool outline) {
    const auto path = current_path_outline();
    DocumentTab* tab = s_.documents.current_tab();
    if (!path || !tab || !tab->active_layer) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto colours = s_.mode_colours();
    std::vector<PathElement> shape = *path;
    if (outline) {
        ops::StrokeStyle style;
        style.width = std::max<double>(s_.settings.brush_size, 1);
        shape.clear();
        // The stroke comes back as polygons. Each one that isn't empty becomes a closed subpath,
        // so outline and fill share the mask and fill steps below.
        for (const auto& poly : ops::stroke_outline(*path, style)) {
            if (poly.empty()) continue;
            shape.push_back({Kind::move, {poly.front(), {}, {}}});
            for (std::size_t i = 1; i < poly.size(); ++i)
                shape.push_back({Kind::line, {poly[i], {}, {}}});
            shape.push_back({Kind::close, {}});
        }
    }
    const raster::TiledImage mask = raster::mask_from_path(shape, doc.pool, ops::picture_rect(doc));
    const auto r = ops::fill_layer_area(doc, *tab->active_layer, false, &mask, colours.first, 1.0f);
    if (!r) return refuse(s_.documents, r.error());
    // An empty area means that no pixel was filled, so no history step is made.
    if (r->empty()) return;
    const auto& t = l10n::draw_tools();
    s_.documents.commit_document(std::string(outline ? t.step_outline_path : t.step_fill_path),
                                 std::move(doc), {tab->active_layer, tab->selection}, *r);
}

void SelectionPathsPart::choose_saved_channel(std::optional<std::size_t> index) {
    ChannelsPathsChoice* choice = shown_choice();
    if (!choice) return;
    choice->selected_saved_channel = index;
    // The Channels list's chosen row.
    s_.documents.announce(Change{ChangeKind::layers, std::nullopt});
}

// Clears the choice without an announcement, unlike choose_saved_channel.
void SelectionPathsPart::forget_saved_channel_choice() {
    if (ChannelsPathsChoice* choice = shown_choice()) choice->selected_saved_channel.reset();
}

void SelectionPathsPart::choose_path(std::optional<std::size_t> saved) {
    note_path_choice(saved);
    // Chosen anchors are indices into the path shown before and would point at unrelated anchors
    // of the new one.
    s_.tools.choose_anchors({});
}

// Records just the index. The chosen anchors stay, so a caller that switches paths has to clear
// them, as choose_path does.
void SelectionPathsPart::note_path_choice(std::optional<std::size_t> saved) {
    if (ChannelsPathsChoice* choice = shown_choice()) choice->selected_path = saved;
}

}  // namespace corvel_app::editor
