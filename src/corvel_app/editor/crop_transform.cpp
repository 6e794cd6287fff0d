// The crop frame and the free transform: their handles, their drags, the transform's preview
// and the commits "Transform" and "Crop".
#include <cmath>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/transform_preview.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/edit_texts.h"
#include "raster/svg_path.h"
#include "raster/transform.h"
#include "records/doc_extra.h"
#include "records/layer_extra.h"

namespace corvel_app::editor {

namespace {

// Finds which handle of the transform frame or crop box lies under a point, works out the frame
// after a drag, and turns the finished frame into a history step. Both frames sit in `held_` until
// their commit takes them out and changes a clone of the tab's document, so a refusal commits
// nothing. Coordinates are picture pixels. Corners run top left, top right, bottom right, bottom
// left, and edge i joins corner i to the next; the hit tests, the drags and the index arithmetic
// all depend on that order.
double hit_reach(double zoom) {
    // The reach is 8 pixels on screen, expressed in picture pixels: 4 at zoom 2, 16 at zoom 0.5.
    // The floor keeps a zoom of zero from dividing by zero.
    return 8 / std::max(zoom, 1e-6);
}

double dist(PicturePoint a, PicturePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Zero counts as positive, so a factor built from this sign does not vanish when the pointer is
// level with the anchor.
double sign1(double v) {
    return v < 0 ? -1 : 1;
}

}  // namespace

// Tests run from the smallest target to the largest: corners, edge midpoints, the inside, then the
// rotation zone. On a tiny frame, where the reaches overlap, a corner therefore wins over an edge,
// and the lower index wins among equals.
std::optional<Handle> CanvasTools::hit_transform_handle(PicturePoint p) const {
    if (!held_.transform) return std::nullopt;
    const auto& q = held_.transform->quad;
    const double r = hit_reach(zoom());
    for (std::uint8_t i = 0; i < 4; ++i)
        if (dist(p, q[i]) <= r) return Handle{Handle::corner, i};
    for (std::uint8_t i = 0; i < 4; ++i) {
        const PicturePoint& a = q[i];
        const PicturePoint& b = q[(i + 1) % 4];
        if (dist(p, {(a.x + b.x) / 2, (a.y + b.y) / 2}) <= r) return Handle{Handle::edge, i};
    }
    // A point is inside when it lies on the same side of all four edges. The first clear sign sets
    // the side, so a frame mirrored by a drag, whose corners run the other way round, is tested
    // just as well.
    int sign = 0;
    bool inside = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const PicturePoint& a = q[i];
        const PicturePoint& b = q[(i + 1) % 4];
        const double cross = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
        // A point on an edge's line has no side there; the other edges decide.
        if (std::abs(cross) < 1e-9) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            inside = false;
    }
    if (inside) return Handle{Handle::inside, 0};
    // Reached only from outside the frame: rotation starts within four reaches of a corner, which
    // is 32 picture pixels at zoom 1.
    for (const PicturePoint& c : q)
        if (dist(p, c) <= 4 * r) return Handle{Handle::rotate, 0};
    return std::nullopt;
}

// Builds the new quad from `q` and the whole way from `press` to `current`, not from the held
// quad. Calls during one drag thus do not add up, provided `q` and `press` stay those of its
// start.
void CanvasTools::drag_transform_handle(Handle h, const std::array<PicturePoint, 4>& q,
                                        PicturePoint press, PicturePoint current, bool corner_key,
                                        bool shift) {
    if (!held_.transform) return;
    const double dx = current.x - press.x, dy = current.y - press.y;
    std::array<PicturePoint, 4> out = q;
    const std::size_t i = h.index % 4;
    switch (h.kind) {
        case Handle::corner:
            if (corner_key || held_.transform->perspective) {
                out[i] = {q[i].x + dx, q[i].y + dy};
                if (held_.transform->perspective) {
                    // Flipping the lowest bit pairs 0 with 1 and 2 with 3. A pair at equal height
                    // is mirrored in x: with corners at (0,0) and (100,0), dragging the first by
                    // (10,0) gives (10,0) and (90,0). Any other pair is mirrored in y.
                    const std::size_t p = i ^ 1;
                    if (std::abs(q[i].y - q[p].y) < 1e-6)
                        out[p] = {q[p].x - dx, q[p].y + dy};
                    else
                        out[p] = {q[p].x + dx, q[p].y - dy};
                }
            } else {
                // Flipping the second bit gives the diagonally opposite corner (0 and 2, 1 and 3),
                // which stays fixed while the frame scales around it.
                const PicturePoint R = q[i ^ 2], U = q[i];
                PicturePoint n{U.x + dx, U.y + dy};
                if (shift) {
                    // With shift the width leads and the height follows: a 200 by 100 frame has a
                    // ratio of 2, so pulling the corner out to a width of 300 makes the height
                    // 150, whatever the pointer's y, which only chooses the side.
                    const double a = std::abs(U.x - R.x) / std::max(std::abs(U.y - R.y), 1e-6);
                    n.y = R.y + sign1(n.y - R.y) * std::abs(n.x - R.x) / std::max(a, 1e-12);
                }
                // New distance from the anchor over the old one: with the anchor at x 100 and the
                // corner moved from 0 to 50, the factor is -1 * -50 / 100 = 0.5. Past the anchor
                // it turns negative and mirrors the frame.
                const double sx =
                    sign1(U.x - R.x) * (n.x - R.x) / std::max(std::abs(U.x - R.x), 1e-6);
                const double sy =
                    sign1(U.y - R.y) * (n.y - R.y) / std::max(std::abs(U.y - R.y), 1e-6);
                for (std::size_t k = 0; k < 4; ++k)
                    out[k] = {R.x + (q[k].x - R.x) * sx, R.y + (q[k].y - R.y) * sy};
            }
            break;
        case Handle::edge: {
            const std::size_t j = (i + 1) % 4;
            // Even edges (top, bottom) move in y only and odd ones in x only; with the corner key
            // both ends follow the pointer freely, which slants the frame.
            const double ex = corner_key ? dx : (i % 2 ? dx : 0);
            const double ey = corner_key ? dy : (i % 2 ? 0 : dy);
            out[i] = {q[i].x + ex, q[i].y + ey};
            out[j] = {q[j].x + ex, q[j].y + ey};
            break;
        }
        case Handle::inside:
            for (std::size_t k = 0; k < 4; ++k) out[k] = {q[k].x + dx, q[k].y + dy};
            break;
        case Handle::rotate: {
            PicturePoint c{0, 0};
            for (const PicturePoint& p : q) c.x += p.x / 4, c.y += p.y / 4;
            // The difference of two angles can jump by a full turn where `atan2` wraps, which
            // changes neither the sine and cosine nor the snapping below, as a full turn is 24
            // whole steps.
            double a = std::atan2(current.y - c.y, current.x - c.x) -
                       std::atan2(press.y - c.y, press.x - c.x);
            // Steps of 15 degrees: a turn of 20 degrees is 1.33 steps, rounds to 1 and becomes 15.
            if (shift) a = std::round(a / (M_PI / 12)) * (M_PI / 12);
            const double co = std::cos(a), si = std::sin(a);
            for (std::size_t k = 0; k < 4; ++k) {
                const double px = q[k].x - c.x, py = q[k].y - c.y;
                out[k] = {c.x + co * px - si * py, c.y + si * px + co * py};
            }
            break;
        }
    }
    held_.transform->quad = out;
    // The transform frame and the options bar's fields.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
    // The look at the shown level follows the drag; the full warp waits for the release.
    request_transform_preview(false);
}

// Returns false and leaves any held transform as it was unless the active layer has pixels with
// non-empty bounds. The frame starts exactly on those bounds, which are also kept as the source
// rectangle that the apply compares with.
bool CanvasTools::begin_free_transform() {
    DocumentTab* tab = s_.editing.current_tab();
    // A layer whose Apply still waits for its warp has no bounds to start from yet.
    if (!tab || !tab->active_layer || transform_apply_pending()) return false;
    const raster::Layer* l = raster::find_layer_by_id(tab->document(), *tab->active_layer);
    if (!l || !l->content_image()) return false;
    const IntRect b = l->content_image()->content_bounds();
    if (b.empty()) return false;
    TransformState t;
    t.source_min = {double(b.x0), double(b.y0)};
    t.source_max = {double(b.x1), double(b.y1)};
    t.quad = {{{t.source_min.x, t.source_min.y},
               {t.source_max.x, t.source_min.y},
               {t.source_max.x, t.source_max.y},
               {t.source_min.x, t.source_max.y}}};
    // The apply uses this id, so the transform stays with its layer even if another becomes active
    // meanwhile.
    t.layer_id = *tab->active_layer;
    held_.transform = t;
    prepare_transform_preview();
    // The transform frame and the options bar's fields.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
    return true;
}

void CanvasTools::preview_transform() {
    request_transform_preview(true);
}

void CanvasTools::set_transform_quad(const std::array<PicturePoint, 4>& quad, bool perspective) {
    if (!held_.transform) return;
    // Stored before the comparison, so switching the perspective mode takes effect even when the
    // quad is unchanged and no new warp is asked for.
    held_.transform->perspective = perspective;
    if (held_.transform->quad == quad) return;
    held_.transform->quad = quad;
    preview_transform();
}

void CanvasTools::apply_transform() {
    // The full warp of this very quad made while the user looked at it, when there is one.
    std::optional<raster::Document> made = take_full_transform();
    std::optional<TransformState> t = std::move(held_.transform);
    // Moving from an optional leaves it engaged, so without this reset the frame would still count
    // as held.
    held_.transform.reset();
    if (!t) {
        s_.editing.drop_preview();
        return;
    }
    const std::optional<raster::Matrix3> m = transform_matrix(*t);
    const std::array<PicturePoint, 4> src{{{t->source_min.x, t->source_min.y},
                                           {t->source_max.x, t->source_min.y},
                                           {t->source_max.x, t->source_max.y},
                                           {t->source_min.x, t->source_max.y}}};
    bool moved = false;
    // A quad whose corners all lie within 0.01 pixel of their source counts as unmoved and makes
    // no step.
    for (std::size_t i = 0; i < 4; ++i) moved = moved || dist(t->quad[i], src[i]) >= 0.01;
    DocumentTab* tab = s_.editing.current_tab();
    if (!m || !moved || !tab) {
        s_.editing.drop_preview();
        s_.editing.refresh_canvas(std::nullopt);
        return;
    }
    // The warp still to come is committed when it arrives; the window goes on meanwhile.
    if (!made && apply_transform_when_warped(*t, *m)) return;
    s_.editing.drop_preview();
    // A finished warp already is the whole new document; otherwise the layer is warped here, on a
    // clone, and a refusal simply discards that clone.
    raster::Document doc = made ? std::move(*made) : tab->document().shallow_clone();
    if (!made) {
        if (auto r = ops::transform_layer(doc, t->layer_id, *m); !r) {
            refuse_tool(s_.editing, ops::edit_refusal_text(r.error()));
            s_.editing.refresh_canvas(std::nullopt);
            return;
        }
    }
    s_.editing.commit_document(std::string(l10n::canvas_tools().step_transform), std::move(doc),
                               {tab->active_layer, tab->selection}, std::nullopt);
}

// Same order of tests as for the transform frame, but with no rotation zone: a point beyond the
// box and its handles hits nothing.
std::optional<Handle> CanvasTools::hit_crop_handle(PicturePoint p) const {
    if (!held_.crop_box) return std::nullopt;
    const CropBox& b = *held_.crop_box;
    const double r = hit_reach(zoom());
    const PicturePoint corners[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (std::uint8_t i = 0; i < 4; ++i)
        if (dist(p, corners[i]) <= r) return Handle{Handle::corner, i};
    const double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
    const PicturePoint mids[4] = {{mx, b.top}, {b.right, my}, {mx, b.bottom}, {b.left, my}};
    for (std::uint8_t i = 0; i < 4; ++i)
        if (dist(p, mids[i]) <= r) return Handle{Handle::edge, i};
    if (p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom)
        return Handle{Handle::inside, 0};
    return std::nullopt;
}

// Returns the new box without storing it. Like the transform drag it starts from the box at the
// press, `b`. The ratio, fixed or from shift, is applied to corner drags only.
CropBox CanvasTools::box_after_drag(Handle h, const CropBox& b, PicturePoint press,
                                    PicturePoint current, bool shift) const {
    const double dx = current.x - press.x, dy = current.y - press.y;
    CropBox o = b;
    if (h.kind == Handle::inside) {
        o.left += dx, o.right += dx, o.top += dy, o.bottom += dy;
        return o;
    }
    if (h.kind == Handle::edge) {
        switch (h.index % 4) {
            case 0:
                o.top += dy;
                break;
            case 1:
                o.right += dx;
                break;
            case 2:
                o.bottom += dy;
                break;
            default:
                o.left += dx;
                break;
        }
    } else {
        const std::size_t i = h.index % 4;
        // References into `o`: whatever is written to `cx` and `cy` below moves the two sides that
        // meet at the dragged corner.
        double& cx = (i == 0 || i == 3) ? o.left : o.right;
        double& cy = (i == 0 || i == 1) ? o.top : o.bottom;
        cx += dx, cy += dy;
        std::optional<double> k;
        // A fixed ratio from the tool's settings comes before shift, which keeps the ratio the box
        // had at the press.
        if (tool_settings_.crop_ratio_fixed && tool_settings_.crop_ratio_width > 0 &&
            tool_settings_.crop_ratio_height > 0)
            k = tool_settings_.crop_ratio_width / tool_settings_.crop_ratio_height;
        else if (shift)
            k = (b.right - b.left) / std::max(b.bottom - b.top, 1.0);
        if (k && *k > 0 && std::isfinite(*k)) {
            const double ax = (i == 0 || i == 3) ? b.right : b.left;
            const double ay = (i == 0 || i == 1) ? b.bottom : b.top;
            const double ex = cx - ax, ey = cy - ay;
            // The larger demand wins, so the box always reaches the pointer: with ratio 2 and
            // offsets of 100 and 80, the width is max(100, 160) = 160 and the height 80.
            const double w = std::max(std::abs(ex), std::abs(ey) * *k), hh = w / *k;
            cx = ax + sign1(ex) * w;
            cy = ay + sign1(ey) * hh;
        }
    }
    // A side dragged past its opposite is swapped with it, so left stays at or before right and
    // top at or above bottom.
    return {std::min(o.left, o.right), std::min(o.top, o.bottom), std::max(o.left, o.right),
            std::max(o.top, o.bottom), b.angle};
}

void CanvasTools::crop_box_to_picture_size() {
    const DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    held_.crop_box =
        CropBox{0, 0, double(tab->document().width), double(tab->document().height), 0};
}

namespace {

std::int32_t side_to_i32(double v) {
    if (std::isnan(v)) return 0;
    // Converting a double beyond the 64-bit range is undefined, hence the clamp before the cast;
    // the result then saturates to 32 bits.
    return raster::sat_i32(std::int64_t(std::clamp(std::round(v), -9e18, 9e18)));
}

// The largest picture the program opens: 300,000 pixels a side, 2,000,000,000 in all.
bool beyond_open_limits(double w, double h) {
    // Computed in doubles, so the product cannot overflow an integer. Limits are inclusive: 50,000
    // by 40,000 is exactly 2,000,000,000 and passes.
    return w > 300'000 || h > 300'000 || w * h > 2'000'000'000.0;
}

void drop_descriptions(raster::LayerList& layers) {
    for (raster::Layer& l : layers) {
        records::write_layer_extra(l, std::nullopt);
        if (auto* c = l.children()) drop_descriptions(*c);
    }
}

// Stops at the first warp that fails, with earlier layers already changed, so the caller must
// throw the document away on false, as `commit_crop` does with its clone.
bool warp_layers(raster::LayerList& layers, const raster::Matrix3& m) {
    for (raster::Layer& l : layers) {
        if (raster::TiledImage* img = l.content_image()) {
            auto w = raster::warp_image(*img, m, raster::ResampleFilter::bicubic);
            if (!w) return false;
            *img = std::move(*w);
        }
        if (l.mask) {
            auto w = raster::warp_image(l.mask->image, m, raster::ResampleFilter::bilinear);
            if (!w) return false;
            l.mask->image = std::move(*w);
        }
        if (l.vector_mask) ops::transform_vector_mask(*l.vector_mask, m);
        if (auto* c = l.children())
            if (!warp_layers(*c, m)) return false;
    }
    return true;
}

raster::PointF map_point(const raster::Matrix3& m, raster::PointF p) {
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    // Divides by the homogeneous coordinate, or leaves the point undivided when that is nearly
    // zero. Both matrices the crop passes end in 0, 0, 1, so for them it is 1.
    const double k = std::abs(w) > 1e-12 ? 1 / w : 1;
    return {(m[0] * p.x + m[1] * p.y + m[2]) * k, (m[3] * p.x + m[4] * p.y + m[5]) * k};
}

std::string map_svg(const std::string& svg, const raster::Matrix3& m) {
    // A path that does not parse is returned unchanged.
    std::optional<std::vector<raster::PathElement>> path = raster::parse_svg_path(svg);
    if (!path) return svg;
    for (raster::PathElement& el : *path)
        for (raster::PointF& p : el.pts) p = map_point(m, p);
    return raster::path_to_svg(*path);
}

// Moves what the document's guide record holds after a crop: `offset` for the guides (the
// shift of the canvas, or of the frame's centre for a turned crop) and the matrix for the
// saved and work paths. A record this program cannot read is kept byte for byte.
void carry_doc_extra(raster::Document& doc, double ox, double oy, const raster::Matrix3& m) {
    const raster::ImageResource* found = nullptr;
    for (const raster::ImageResource& r : doc.kept_resources)
        if (r.id == records::kDocExtraResource) {
            found = &r;
            break;
        }
    if (!found) {
        ops::transform_vector_layers(doc, ox, oy, 1, 1);
        return;
    }
    // Copied before the call below gets the whole document: `found` points into its resource list
    // and would dangle if that list changed.
    const raster::ImageResource kept = *found;
    const bool readable = kept.bytes && records::parse_doc_extra(*kept.bytes);
    ops::transform_vector_layers(doc, ox, oy, 1, 1);
    if (!readable) {
        // Whatever stands under this id after the call is removed first, so the kept record goes
        // back as the only one.
        std::erase_if(doc.kept_resources, [](const raster::ImageResource& r) {
            return r.id == records::kDocExtraResource;
        });
        doc.kept_resources.push_back(kept);
        return;
    }
    // Read only now, after the layers and guides were moved, so that storing it again does not
    // undo that change.
    records::DocExtra extra = records::doc_extra(doc);
    for (records::SavedPath& p : extra.paths) p.svg = map_svg(p.svg, m);
    if (extra.work_path) *extra.work_path = map_svg(*extra.work_path, m);
    records::store_doc_extra(doc, extra);
}

}  // namespace

void CanvasTools::commit_crop() {
    if (!held_.crop_box) return;
    CropBox b = *held_.crop_box;
    // Taken down before any check: the frame is gone even if the crop is refused, and a second
    // call does nothing.
    held_.crop_box.reset();
    // A side that is not a number takes its partner's value: left NaN and right 50 give 50 and 50,
    // a width of 0, which the size check turns away.
    auto lo = [](double a, double c) {
        return std::isnan(a) ? c : std::isnan(c) ? a : std::min(a, c);
    };
    auto hi = [](double a, double c) {
        return std::isnan(a) ? c : std::isnan(c) ? a : std::max(a, c);
    };
    const double left = lo(b.left, b.right), right = hi(b.left, b.right);
    const double top = lo(b.top, b.bottom), bottom = hi(b.top, b.bottom);
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (!(right - left >= 1) || !(bottom - top >= 1)) return;
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) {
        s_.host->fit_on_screen();
        return;
    }
    const auto& edit = l10n::edit();
    raster::Document doc = tab->document().shallow_clone();
    if (std::abs(b.angle) > 0.01) {
        const double cx = (left + right) / 2, cy = (top + bottom) / 2;
        const double W = std::max(1.0, std::round(right - left)),
                     H = std::max(1.0, std::round(bottom - top));
        // Must come before the warp and the casts to unsigned below; an infinite size is caught
        // here too.
        if (beyond_open_limits(W, H)) {
            refuse_tool(s_.editing, edit.too_large);
            s_.host->fit_on_screen();
            return;
        }
        const double a = -b.angle * 0.017453292519943295, c = std::cos(a), s = std::sin(a);
        // Turns by minus the frame's angle about its centre and puts that centre in the middle of
        // the new canvas. For a 200 by 100 frame centred on (300,200) at 90 degrees, c is 0 and s
        // is -1, the offsets are -100 and 350, and the centre lands on (200 - 100, -300 + 350) =
        // (100,50).
        const raster::Matrix3 m{c, -s, W / 2 - c * cx + s * cy, s, c, H / 2 - s * cx - c * cy, 0,
                                0, 1};
        if (!warp_layers(doc.layers, m)) {
            refuse_tool(s_.editing, edit.too_large);
            s_.host->fit_on_screen();
            return;
        }
        doc.width = std::uint32_t(W);
        doc.height = std::uint32_t(H);
        drop_descriptions(doc.layers);
        // Guides move with the frame's centre; paths follow the turn.
        carry_doc_extra(doc, W / 2 - cx, H / 2 - cy, m);
    } else {
        // Each side is rounded by itself, not the size: 10.4 to 20.6 becomes 10 to 21, 11 pixels
        // wide.
        IntRect r{side_to_i32(left), side_to_i32(top), side_to_i32(right), side_to_i32(bottom)};
        const std::int64_t w = doc.width, h = doc.height;
        // The frame may reach up to 1,048,576 pixels beyond the picture on each side. For a
        // picture without area the limit is empty as well, so the crop ends in the refusal below.
        const std::int64_t grow = (w > 0 && h > 0) ? 1'048'576 : 0;
        const IntRect limit{raster::sat_i32(-grow), raster::sat_i32(-grow),
                            raster::sat_i32(w + grow), raster::sat_i32(h + grow)};
        r = r.intersect(limit);
        if (r.empty()) {
            refuse_tool(s_.editing, edit.nothing_to_change);
            s_.host->fit_on_screen();
            return;
        }
        if (beyond_open_limits(r.width(), r.height())) {
            refuse_tool(s_.editing, edit.too_large);
            s_.host->fit_on_screen();
            return;
        }
        raster::crop_canvas(doc, r, tool_settings_.crop_delete_outside);
        // The frame's top left becomes the origin: with `r.x0` at 30, a path point at x 100 moves
        // to 70; with -20 it moves to 120.
        carry_doc_extra(doc, -double(r.x0), -double(r.y0),
                        {1, 0, -double(r.x0), 0, 1, -double(r.y0), 0, 0, 1});
    }
    // The active layer is kept, but the selection is dropped, as it was made in the coordinates of
    // the old canvas.
    s_.editing.commit_document(std::string(l10n::canvas_tools().step_crop), std::move(doc),
                               {tab->active_layer, std::nullopt}, std::nullopt);
    s_.host->fit_on_screen();
}

}  // namespace corvel_app::editor
