/*
 * Turns zoom, turn and fit gestures into view transforms and converts points and tile footprints
 * between view and picture space. A step or fit works out a target transform and passes it to
 * change_view, the one place here that writes the view's transform or its animation; the zoom and
 * rotate "about point" queries only return a transform. Steps build on the target of a running
 * animation, so quick repeats add up, but the picture point they hold in place is read from the
 * current transform.
 */
#include "canvas/view/tile_canvas.h"

#include <algorithm>
#include <cmath>

namespace canvas::view {

namespace {

bool finite(const ViewTransform& t) {
    return std::isfinite(t.pan_x) && std::isfinite(t.pan_y) && std::isfinite(t.zoom) &&
           std::isfinite(t.rotation);
}

// The transform at (zoom, rotation) that shows the picture point now under (x, y) at (x, y).
ViewTransform about_point(const TileCanvas& canvas, double zoom, double rotation, double x,
                          double y) {
    // Read through the current transform even while an animation runs, so the point held is the
    // one under (x, y) at the call.
    const Point p = canvas.view_to_picture_point(x, y);
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    // A picture point p lands at pan + zoom * R(rotation) * p, solved here for the pan. With x =
    // 100, zoom 2, no rotation and p.x = 30 the pan is 40, and 40 + 2 * 30 is 100 again.
    return {x - zoom * (p.x * cs - p.y * sn), y - zoom * (p.x * sn + p.y * cs), zoom, rotation};
}

// The points may come in any order, so turned or mirrored corners still give left <= right and top
// <= bottom.
Box box_around(const Point (&pts)[4]) {
    Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const Point& p : pts) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

}  // namespace

Affine tile_matrix(const TileKey& key, std::uint32_t tile_side) {
    // Each level doubles the scale: at level -1 and no rotation k is 0.5, so column 2 of 256-pixel
    // tiles begins at picture x = 1024, where 0.5 * 1024 - 256 * 2 = 0.
    const double k = std::ldexp(1.0, key.level);
    const double cs = k * std::cos(key.rotation), sn = k * std::sin(key.rotation);
    const double n = tile_side;
    return {cs, sn, -sn, cs, -n * key.col, -n * key.row};
}

Point TileCanvas::view_to_picture_point(double x, double y) const {
    return view_matrix(view.transform).inverse().apply({x, y});
}

Point TileCanvas::picture_to_view_point(double x, double y) const {
    return view_matrix(view.transform).apply({x, y});
}

Box TileCanvas::visible_picture_rect() const {
    const double w = view.view_width, h = view.view_height;
    // Ordered ends keep a negative extent usable. With 0.0 as the first argument, a NaN extent
    // fails both comparisons and counts as 0.
    const double x0 = std::min(0.0, w), x1 = std::max(0.0, w);
    const double y0 = std::min(0.0, h), y1 = std::max(0.0, h);
    const Affine inv = view_matrix(view.transform).inverse();
    const Point corners[4] = {inv.apply({x0, y0}), inv.apply({x1, y0}), inv.apply({x0, y1}),
                              inv.apply({x1, y1})};
    return box_around(corners);
}

ViewTransform TileCanvas::zoom_about_point(double zoom, double x, double y) const {
    const ViewTransform& now = view.transform;
    if (!std::isfinite(x) || !std::isfinite(y)) return now;
    // Clamping a NaN would hand it on into the pan as well, hence the check before it. The clamp
    // needs min_zoom <= max_zoom.
    const double z =
        std::isfinite(zoom) ? std::clamp(zoom, view.min_zoom, view.max_zoom) : now.zoom;
    return about_point(*this, z, now.rotation, x, y);
}

ViewTransform TileCanvas::rotate_about_point(double rotation, double x, double y) const {
    const ViewTransform& now = view.transform;
    if (!std::isfinite(x) || !std::isfinite(y)) return now;
    const double r = std::isfinite(rotation) ? normalize_rotation(rotation) : now.rotation;
    return about_point(*this, now.zoom, r, x, y);
}

void TileCanvas::change_view(const ViewTransform& to, std::optional<MonoTime> start,
                             std::optional<Point> anchor) {
    // A transform with an infinity or a NaN would leave nothing on screen to recover from.
    if (!finite(to)) return;
    ViewAnimation& anim = view.animation;
    // This path also ends a running animation, which would otherwise go on moving the view away
    // from the transform set here.
    if (!start || to == view.transform) {
        view.transform = to;
        anim.kind = ViewAnimationKind::idle;
        return;
    }
    anim.kind = anchor ? ViewAnimationKind::about_anchor : ViewAnimationKind::about_middle;
    anim.anchor = anchor.value_or(Point{});
    anim.start = *start;
    anim.easing = view_easing;
    anim.duration = view_duration;
    // Starting from the current transform lets a new target take over in mid-animation without a
    // jump; view.transform itself is not touched here.
    anim.from = view.transform;
    anim.to = to;
}

void TileCanvas::zoom_step(int direction, double x, double y, std::optional<MonoTime> start) {
    // Steps during an animation advance from where it is going, not from where it is.
    const double base = view.animation.kind == ViewAnimationKind::idle ? view.transform.zoom
                                                                       : view.animation.to.zoom;
    // A zoom within 0.1 % below a preset counts as that preset.
    std::optional<double> next;
    if (direction > 0) {
        // Zooming in from 0.9995 gives t = 1.0005, so a preset of 1.0 is passed over instead of
        // being a step too small to see. Taking the first match relies on the presets ascending.
        const double t = base * 1.001;
        for (double p : zoom_presets)
            if (p > t) {
                next = p;
                break;
            }
    } else {
        // The mirror case: from 1.0005 the limit is 0.9995, so a preset of 1.0 is skipped on the
        // way out too.
        const double t = base / 1.001;
        for (auto it = zoom_presets.rbegin(); it != zoom_presets.rend(); ++it)
            if (*it < t) {
                next = *it;
                break;
            }
    }
    if (!next) return;
    change_view(zoom_about_point(*next, x, y), start, Point{x, y});
}

void TileCanvas::turn_step(int direction, double x, double y, std::optional<MonoTime> start) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A turn during a zoom animation takes that animation's target zoom along, so the zoom still
    // arrives where it was heading.
    const ViewTransform& base =
        view.animation.kind == ViewAnimationKind::idle ? view.transform : view.animation.to;
    double turned =
        normalize_rotation(base.rotation + (direction > 0 ? turn_step_angle : -turn_step_angle));
    // Land exactly on the step grid, so that sixteen turns come back to 0 and eight reach pi
    // instead of collecting rounding on every turn.
    const double steps = std::round(turned / turn_step_angle);
    // A view off the grid keeps its offset: 0.1 turned once is about 0.4927, nearest to step 1 but
    // 0.1 away from it. Step -8 becomes pi because rotations lie in (-pi, pi], where -pi is the
    // same angle.
    if (std::abs(turned - steps * turn_step_angle) < 1e-9)
        turned = steps <= -8 ? pi : steps * turn_step_angle;
    const double zoom = std::isfinite(base.zoom)
                            ? std::clamp(base.zoom, view.min_zoom, view.max_zoom)
                            : view.transform.zoom;
    change_view(about_point(*this, zoom, turned, x, y), start, Point{x, y});
}

void TileCanvas::fit_to_view(const Box& rect, double margin, std::optional<MonoTime> start) {
    if (!std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom) || !std::isfinite(margin))
        return;
    const ViewTransform& now = view.transform;
    const double cs = std::cos(now.rotation), sn = std::sin(now.rotation);
    auto turned = [&](double x, double y) { return Point{x * cs - y * sn, x * sn + y * cs}; };
    // The box is measured after turning, at zoom 1, since a turned rectangle needs more room than
    // its own width and height.
    const Point corners[4] = {turned(rect.left, rect.top), turned(rect.right, rect.top),
                              turned(rect.left, rect.bottom), turned(rect.right, rect.bottom)};
    const Box b = box_around(corners);
    const double bw = b.right - b.left, bh = b.bottom - b.top;
    // Margins wider than the view leave one pixel, not a negative size: a view 100 wide with
    // margin 60 would give -20.
    const double rw = std::max(view.view_width - 2 * margin, 1.0);
    const double rh = std::max(view.view_height - 2 * margin, 1.0);
    // The floor on the box size avoids dividing by zero; an empty rectangle gives a huge quotient,
    // which the clamp below brings down to max_zoom.
    const double qx = rw / std::max(bw, 1e-9), qy = rh / std::max(bh, 1e-9);
    // The smaller quotient lets both sides fit: 700 x 500 free pixels for a 1400 x 500 box give
    // 0.5 and 1, so 0.5. NaN is sorted out first because std::min would return it or not depending
    // on the argument order.
    double z = std::isnan(qx) ? qy : std::isnan(qy) ? qx : std::min(qx, qy);
    z = std::isfinite(z) ? std::clamp(z, view.min_zoom, view.max_zoom) : now.zoom;
    // Turning keeps midpoints, so the turned centre of the rectangle is also the centre of its
    // turned box, and the pan puts it in the middle of the view.
    const Point m = turned((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const ViewTransform to{view.view_width / 2 - z * m.x, view.view_height / 2 - z * m.y, z,
                           now.rotation};
    change_view(to, start, std::nullopt);
}

bool TileCanvas::tile_misses_rect(const TileKey& key, std::uint32_t tile_side, const Box& rect) {
    const Affine inv = tile_matrix(key, tile_side).inverse();
    const double n = tile_side;
    const Point corners[4] = {inv.apply({0, 0}), inv.apply({n, 0}), inv.apply({n, n}),
                              inv.apply({0, n})};
    // For a turned tile this box is larger than the tile, so a rectangle near a corner may count
    // as overlapping though the tile itself does not reach it.
    const Box f = box_around(corners);
    // Strict comparisons make shared edges a miss: an unturned level 0 tile over 0 ... 256 misses
    // a rectangle starting at 256. The rectangle's sides must be in order, left before right and
    // top before bottom.
    const bool overlaps =
        f.left < rect.right && f.right > rect.left && f.top < rect.bottom && f.bottom > rect.top;
    return !overlaps;
}

}  // namespace canvas::view
