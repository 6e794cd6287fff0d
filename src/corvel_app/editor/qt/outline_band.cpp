// The widget pixels a selection outline covers: what one step of the marching ants repaints.
#include <QRectF>
#include <algorithm>
#include <cstdint>

#include "corvel_app/editor/qt/canvas_area.h"

namespace corvel_app::editor::qt {

namespace cv = canvas::view;

// Returns the region in widget pixels, by one of three routes: the four sides of the bounds for an
// outline marked too complex, one box for more than 256 runs, and otherwise a thin rectangle per
// run. An outline without runs gives an empty region.
QRegion selection_outline_band(const SelectionOutline& o, const cv::TileCanvas& c, QRect widget) {
    // Widens a run on every side. A run mapped to y 10, x 5 to 20 covers x 3 to 22 and y 8 to 12;
    // without the margin its rectangle would have no height and be dropped as empty.
    constexpr double grow = 2;
    constexpr std::size_t listed_runs = 256;
    QRegion band;
    auto add = [&](double ax, double ay, double bx, double by) {
        const cv::Point a = c.picture_to_view_point(ax, ay), b = c.picture_to_view_point(bx, by);
        const QRectF r(QPointF(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow),
                       QPointF(std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow));
        const QRectF in = r & QRectF(widget);
        // Clipping comes before rounding, so far-off coordinates at high zoom never reach the
        // integer conversion. toAlignedRect rounds outwards: 3.4 to 7.2 becomes 3 to 8.
        if (!in.isEmpty()) band += in.toAlignedRect();
    };
    auto sides = [&](const IntRect& b) {
        add(b.x0, b.y0, b.x1, b.y0);
        add(b.x1, b.y0, b.x1, b.y1);
        add(b.x0, b.y1, b.x1, b.y1);
        add(b.x0, b.y0, b.x0, b.y1);
    };
    if (o.too_complex) {
        sides(o.bounds);
        return band;
    }
    if (o.horizontal_runs.size() + o.vertical_runs.size() > listed_runs) {
        // Many short runs: their box, whole (a region of thousands of rectangles costs more to
        // build than the pixels it would spare).
        std::int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        // More than 256 runs means at least one, and either loop updates all four limits, so the
        // extreme starting values never reach the mapping.
        for (const auto& r : o.horizontal_runs) {
            x0 = std::min<std::int64_t>(x0, r.x0), x1 = std::max<std::int64_t>(x1, r.x1);
            y0 = std::min<std::int64_t>(y0, r.y), y1 = std::max<std::int64_t>(y1, r.y);
        }
        for (const auto& r : o.vertical_runs) {
            x0 = std::min<std::int64_t>(x0, r.x), x1 = std::max<std::int64_t>(x1, r.x);
            y0 = std::min<std::int64_t>(y0, r.y0), y1 = std::max<std::int64_t>(y1, r.y1);
        }
        // All four corners are mapped, since two opposite ones would not bound the box if the view
        // is turned.
        const cv::Point corners[] = {c.picture_to_view_point(double(x0), double(y0)),
                                     c.picture_to_view_point(double(x1), double(y0)),
                                     c.picture_to_view_point(double(x0), double(y1)),
                                     c.picture_to_view_point(double(x1), double(y1))};
        double l = corners[0].x, t = corners[0].y, r = l, b = t;
        for (const cv::Point& p : corners)
            l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
        const QRectF box =
            QRectF(QPointF(l - grow, t - grow), QPointF(r + grow, b + grow)) & QRectF(widget);
        if (!box.isEmpty()) band += box.toAlignedRect();
        return band;
    }
    for (const auto& r : o.horizontal_runs) add(r.x0, r.y, r.x1, r.y);
    for (const auto& r : o.vertical_runs) add(r.x, r.y0, r.x, r.y1);
    return band;
}

}  // namespace corvel_app::editor::qt
