/*
 * Gathers what is drawn over the picture into one CanvasOverlay: grid, guides, selection outline,
 * brush circle and the shapes of the tool in hand. build_canvas_overlay fills in the general
 * parts, then add_tool_overlays adds what the held gestures and the tool's behaviour show. Guides
 * and selection outlines are cached in the OverlayState the caller passes in, so it has to live on
 * between calls for the caches to help. Curved paths are turned into straight pieces on the way.
 */
#include "corvel_app/editor/overlay.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/tool_behaviours/selection_drags.h"

namespace corvel_app::editor {

// Parses the document's guides again only when the resource's bytes are another object than last
// time, judged by address. If several resources match, the last one counts. Bytes that fail to
// parse leave an empty list, which is cached too. The reference returned points into the cache, so
// a later call may change what it shows.
const std::vector<records::Guide>& cached_guides(GuideCache& cache, const raster::Document& doc) {
    const raster::SharedBytes* found = nullptr;
    for (const raster::ImageResource& r : doc.kept_resources)
        if (r.id == records::kDocExtraResource && r.bytes) found = &r.bytes;
    const void* key = found ? found->get() : nullptr;
    if (key == cache.bytes) return cache.guides;
    cache.bytes = key;
    // Holding the bytes keeps their address from being reused by other bytes, which would pass for
    // the cached ones.
    cache.keep = found ? *found : nullptr;
    cache.guides.clear();
    if (found)
        if (auto extra = records::parse_doc_extra(**found)) cache.guides = std::move(extra->guides);
    return cache.guides;
}

// The order decides who wins: a middle-button pan, then the space bar, then the tool's own cursor.
CanvasCursor canvas_cursor(std::optional<Tool> tool, bool middle_pan, bool space_held) {
    if (middle_pan) return CanvasCursor::closed_hand;
    if (space_held) return CanvasCursor::open_hand;
    if (!tool) return CanvasCursor::crosshair;
    return tools::traits(*tool).cursor;
}

namespace {

using canvas::view::Point;

// Enough straight pieces that none strays more than `tolerance` from the curve: a curve's
// deviation from its chord pieces falls with the square of their number, bounded by the
// control polygon's second differences.
std::size_t pieces_for(double second_difference, double tolerance) {
    // With n pieces the deviation is at most second_difference / (8 * n * n), solved here for n. A
    // bound of 32 and a tolerance of 0.25 give the root of 16, so 4 pieces. The floor of 1e-3
    // keeps a zero tolerance from dividing by zero.
    const double n = std::ceil(std::sqrt(second_difference / (8 * std::max(tolerance, 1e-3))));
    // Broken coordinates can make n infinite or NaN, which has no valid cast to an integer; such a
    // curve becomes one piece.
    return std::isfinite(n) ? std::size_t(std::clamp(n, 1.0, 1000.0)) : 1;
}

double norm(double x, double y) {
    return std::hypot(x, y);
}

}  // namespace

// Turns a path into one polyline for each move-to. A close repeats the polyline's first point and
// goes on from there, so an element that follows without a move-to extends the same polyline.
std::vector<std::vector<Point>> flatten_path_polylines(const std::vector<raster::PathElement>& path,
                                                       double tolerance) {
    using Kind = raster::PathElement::Kind;
    std::vector<std::vector<Point>> out;
    Point at{0, 0};
    for (const raster::PathElement& e : path) {
        if (e.kind == Kind::move) {
            at = {e.pts[0].x, e.pts[0].y};
            out.push_back({at});
            continue;
        }
        if (out.empty()) continue;  // nothing before the first move-to
        std::vector<Point>& line = out.back();
        if (e.kind == Kind::close) {
            if (!line.empty()) {
                line.push_back(line.front());
                at = line.front();
            }
        } else if (e.kind == Kind::line) {
            at = {e.pts[0].x, e.pts[0].y};
            line.push_back(at);
        } else if (e.kind == Kind::quad) {
            const Point p0 = at, p1{e.pts[0].x, e.pts[0].y}, p2{e.pts[1].x, e.pts[1].y};
            // Twice this norm is the length of the quadratic's constant second derivative. For
            // (0,0), (8,16), (16,0) the norm is 32 and the bound 64, which at tolerance 0.25 gives
            // the root of 32, rounded up to 6 pieces.
            const std::size_t n =
                pieces_for(2 * norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y), tolerance);
            // Starts at 1 because the curve's first point already ends the line.
            for (std::size_t i = 1; i <= n; ++i) {
                const double t = double(i) / double(n), u = 1 - t;
                line.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
            }
            at = p2;
        } else if (e.kind == Kind::cubic) {
            const Point p0 = at, p1{e.pts[0].x, e.pts[0].y}, p2{e.pts[1].x, e.pts[1].y},
                        p3{e.pts[2].x, e.pts[2].y};
            // A cubic's second derivative runs from one of these differences to the other, six
            // times each, so the larger one bounds it all along the curve.
            const double dd = 6 * std::max(norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                           norm(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
            const std::size_t n = pieces_for(dd, tolerance);
            for (std::size_t i = 1; i <= n; ++i) {
                const double t = double(i) / double(n), u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                line.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                a * p0.y + b * p1.y + c * p2.y + d * p3.y});
            }
            at = p3;
        }
    }
    return out;
}

namespace {

// The shapes of the gesture under way and the frames of the crop and the free transform.
void add_tool_overlays(const OverlaySources& from, CanvasOverlay& o) {
    using tools::Press;
    const tools::ToolTraits& tool = tools::traits(from.tool_state.tool());
    if (tool.press == Press::crop && from.held.crop_box) {
        o.crop = from.held.crop_box;
        const auto corners = turned_crop_corners(*from.held.crop_box);
        for (std::size_t i = 0; i < 4; ++i) o.crop_frame[i] = {corners[i].x, corners[i].y};
        const auto thirds = turned_crop_thirds(*from.held.crop_box);
        for (std::size_t i = 0; i < 4; ++i)
            o.crop_thirds[i] = {
                {{thirds[i][0].x, thirds[i][0].y}, {thirds[i][1].x, thirds[i][1].y}}};
    }
    // Shown whatever the tool is, unlike the crop frame above.
    if (from.held.transform) {
        std::array<canvas::view::Point, 4> q;
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = {from.held.transform->quad[i].x, from.held.transform->quad[i].y};
        o.transform_quad = q;
    }
    if (tool.press == Press::polygon && !from.held.polygon_points.empty()) {
        for (const PicturePoint& p : from.held.polygon_points) o.outline_path.push_back({p.x, p.y});
        // The pointer is added as a last point, so the outline reaches from the last click to
        // where the next one would land.
        if (from.held.pointer_position)
            o.outline_path.push_back(
                {from.held.pointer_position->first, from.held.pointer_position->second});
    }
    if (tool.is(tools::kind::paths)) {
        if (auto curve = from.paths.current_path_outline())
            o.path = flatten_path_polylines(*curve, 0.25);
        if (tool.press == Press::pen && !from.held.pen_points.empty()) {
            // The pen's clicked points are the anchors; the last one shows its handles.
            Subpath pen;
            for (const PenPoint& p : from.held.pen_points) {
                PathAnchor a;
                a.point = p.position;
                if (p.has_handle) {
                    a.out_handle = p.handle;
                    // The incoming handle mirrors the outgoing one through the anchor: an anchor
                    // at x 10 with its handle at 14 gets the other at 6.
                    a.in_handle =
                        PointF{2 * p.position.x - p.handle.x, 2 * p.position.y - p.handle.y};
                }
                pen.anchors.push_back(a);
            }
            // The pen's points form the only subpath, number 0, and the list isn't empty here, so
            // size() - 1 can't wrap.
            o.selected_anchors = {{0, from.held.pen_points.size() - 1}};
            o.path_subpaths = std::vector<Subpath>{std::move(pen)};
        } else if (tool.press != Press::pen) {
            o.path_subpaths = from.paths.current_subpaths();
            o.selected_anchors = from.held.selected_anchors;
        }
    }
    const ToolBehaviour* own = from.held.behaviours.of(tool.press);
    if (own) own->overlay(o);
    // A drag begun with another tool goes on showing until its release.
    if (const ToolBehaviour* d = from.held.behaviours.dragging(); d && d != own) d->overlay(o);
    if (!from.held.gesture) return;
    const PointerGesture& g = *from.held.gesture;
    if (const auto* d = std::get_if<LassoDrag>(&g)) {
        lasso_overlay(*d, o);  // Patch's outline of the area to patch
    } else if (const auto* d = std::get_if<GuideDrag>(&g)) {
        o.dragged_guide = records::Guide{d->vertical, d->position};
    }
}

}  // namespace

// Builds the overlay afresh on each call. Later steps override earlier ones, as liquify does with
// the brush, and the tool's shapes come last. Without a shown document it returns early with only
// the preferences and the ants' phase set.
CanvasOverlay build_canvas_overlay(const OverlaySources& from, OverlayState& state,
                                   const OverlayPreferences& prefs) {
    CanvasOverlay o;
    o.pixel_grid = prefs.pixel_grid;
    o.rulers = prefs.rulers;
    o.ants_phase = from.show.ants_phase;
    const raster::Document* doc = from.shown;
    if (!doc) return o;
    o.has_document = true;
    o.picture = {0, 0, double(doc->width), double(doc->height)};
    o.pointer = state.pointer;
    o.brush_outline =
        prefs.brush_outline && state.tool && tool_is(*state.tool, tools::kind::outline);
    o.brush_size = state.brush_size;
    o.brush_hardness = state.brush_hardness;
    if (from.held.liquify) {
        // Liquify takes the pointer whatever the tool, with its own brush and no soft edge.
        o.brush_outline = prefs.brush_outline;
        o.brush_size = from.held.liquify->brush_size;
        o.brush_hardness = 1;
    }
    // A grid step below 2 pixels is raised to 2, so a size of 0 can't give a grid without spacing.
    if (prefs.grid) o.grid = double(std::max<std::uint32_t>(prefs.grid_size, 2));
    if (prefs.guides) o.guides = cached_guides(state.guides, *doc);
    if (from.tab) {
        const DocumentTab& tab = *from.tab;
        if (from.held.preview_selection) {
            // A sheet's preview selection (refine edge, select by colour) is outlined instead,
            // cached under a tab id no tab has.
            constexpr std::uint32_t preview_id = 0xFFFFFFFF;
            // The outline is computed again only if there is none yet, the cached one belongs to a
            // tab, or the preview selection's serial has moved on.
            if (!state.outline.outline || state.outline.tab_id != preview_id ||
                state.outline.change_count != from.held.preview_selection_serial) {
                state.outline.outline = std::make_shared<const SelectionOutline>(
                    compute_selection_outline(*from.held.preview_selection));
                state.outline.tab_id = preview_id;
                state.outline.change_count = from.held.preview_selection_serial;
            }
            o.selection_outline = state.outline.outline;
        } else if (!from.views.of(tab.id).quick_mask) {
            // With the quick mask on, the tab's selection gets no outline.
            o.selection_outline = cached_selection_outline(state.outline, tab);
        }
    }
    add_tool_overlays(from, o);
    return o;
}

}  // namespace corvel_app::editor
