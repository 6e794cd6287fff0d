/*
 * Turns view, histogram and curve data into QPainter calls, with coordinates in the painter's
 * logical units. Ruler bands and ticks go through fill_quad, which rounds them to device pixels,
 * while grid lines, curves and overlays are stroked with outline_pen. The curve editor takes its
 * line and its handles from the same normalized points, so the two agree. Painters that change the
 * pen, clip or render hints save the painter first and restore it last, so a caller gets its own
 * settings back.
 */
#include "canvas/qt/paint.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "canvas/view/rulers.h"
#include "raster/adjust.h"

namespace canvas::qt {

QColor qcolor_of(const ui::Hsla& c, float alpha_scale) {
    const ui::Rgba8 r = ui::rgba8_from_hsla(c);
    QColor q(r.r, r.g, r.b);
    // The alpha comes from the colour itself, not from the 8-bit conversion, and is clamped after
    // scaling: 0.8 scaled by 1.5 gives 1, not 1.2.
    q.setAlphaF(std::clamp(c.a * alpha_scale, 0.0f, 1.0f));
    return q;
}

QRectF snap_to_device(const QRectF& r, double dpr) {
    // The negated test also catches NaN. A ratio of zero must not get through, since the result is
    // divided by it.
    if (!(dpr > 0) || !std::isfinite(dpr)) dpr = 1;
    // Each edge is rounded by itself, not the size, so rectangles that share an edge still meet
    // without a gap. At a ratio of 1.25, a tick from 10 to 11 covers 12.5 to 13.75 and becomes
    // device pixels 13 to 14.
    double x0 = std::round(r.left() * dpr), x1 = std::round(r.right() * dpr);
    double y0 = std::round(r.top() * dpr), y1 = std::round(r.bottom() * dpr);
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    return QRectF(x0 / dpr, y0 / dpr, (x1 - x0) / dpr, (y1 - y0) / dpr);
}

// The snapping sees the rectangle before the painter's transform, so it holds only while that
// transform adds no fraction of a device pixel.
void fill_quad(QPainter& p, const QRectF& r, const QColor& colour) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(snap_to_device(r, dpr), colour);
    p.restore();
}

QPen outline_pen(const QColor& colour, double width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(4);  // Qt's own default is 2
    return pen;
}

void paint_overlay_polyline(QPainter& p, QPointF origin, const std::vector<view::Point>& points,
                            bool closed, double width, const QColor& colour) {
    if (points.empty()) return;
    QPainterPath path;
    path.moveTo(origin + QPointF(float(points[0].x), float(points[0].y)));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(origin + QPointF(float(points[i].x), float(points[i].y)));
    // Closing the subpath gives the first corner a miter join; a plain line back to the start
    // would leave two flat ends there.
    if (closed) path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(outline_pen(colour, width));
    p.drawPath(path);
    p.restore();
}

void paint_rulers(QPainter& p, const view::TileCanvas& canvas, double width, double height,
                  const RulerColours& colours) {
    fill_quad(p, QRectF(0, 0, width, ruler_band), colours.background);
    fill_quad(p, QRectF(0, 0, ruler_band, height), colours.background);
    const view::Point origin = canvas.view_to_picture_point(0, 0);
    // Picture units per view pixel: 0.5 at zoom 2. The floor keeps a zoom of zero from dividing by
    // zero.
    const double step = 1 / std::max(canvas.view.transform.zoom, 1e-6);
    p.save();
    QFont font = p.font();
    font.setPixelSize(ruler_label_px);
    p.setFont(font);
    p.setPen(colours.ticks);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF metrics(font);
    // Each major tick's number sits just past the tick, in the outer part of the band where the
    // minor ticks (6 px from the inner edge) never reach; the corner square stays empty.
    p.setClipRect(QRectF(ruler_band, 0, width - ruler_band, ruler_band));
    for (const view::RulerTick& t : view::compute_ruler_ticks(origin.x, step, width)) {
        const double len = t.major ? 12 : 6;
        // Ticks stand on the band's inner edge: with a band of 20, a major one spans 8 to 20 and a
        // minor one 14 to 20.
        fill_quad(p, QRectF(t.position, ruler_band - len, 1, len), colours.ticks);
        if (t.label)
            p.drawText(QPointF(t.position + ruler_label_gap, 1 + metrics.ascent()),
                       QString::fromStdString(*t.label));
    }
    // The left ruler's numbers read upwards, from just below their tick.
    p.setClipRect(QRectF(0, ruler_band, ruler_band, height - ruler_band));
    // The clip just set replaces the top ruler's instead of intersecting it, so no restore is
    // needed between the two.
    for (const view::RulerTick& t : view::compute_ruler_ticks(origin.y, step, height)) {
        const double len = t.major ? 12 : 6;
        fill_quad(p, QRectF(ruler_band - len, t.position, len, 1), colours.ticks);
        if (!t.label) continue;
        const QString text = QString::fromStdString(*t.label);
        // Saved for each label, or the moves and turns would add up from one label to the next.
        p.save();
        // After the quarter turn the text runs upwards, so it starts its own width further down:
        // for a tick at 100 and a text 15 wide it runs from 118 up to 103.
        p.translate(1 + metrics.ascent(),
                    t.position + ruler_label_gap + metrics.horizontalAdvance(text));
        p.rotate(-90);
        p.drawText(QPointF(0, 0), text);
        p.restore();
    }
    p.restore();
}

void paint_histogram(QPainter& p, const QRectF& b,
                     const std::vector<std::array<std::uint64_t, 256>>& channels,
                     const std::vector<QColor>& colours) {
    const std::size_t n = std::min({channels.size(), colours.size(), std::size_t(3)});
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (std::size_t c = 0; c < n; ++c) {
        std::uint64_t m = *std::max_element(channels[c].begin(), channels[c].end());
        // An empty channel would divide by zero; with 1 it lies flat on the bottom edge. Each
        // channel is scaled by its own largest bin, so heights don't compare between channels.
        if (m == 0) m = 1;
        QPainterPath path;
        path.moveTo(b.left(), b.bottom());
        for (int i = 0; i < 256; ++i) {
            // The root lifts small bins: a count of 25 against a largest of 100 reaches half the
            // height, not a quarter.
            const double v = std::sqrt(double(channels[c][std::size_t(i)]) / double(m));
            // Dividing by 255 puts bin 0 on the left edge and bin 255 on the right.
            path.lineTo(b.left() + i * b.width() / 255, b.bottom() - b.height() * v);
        }
        path.lineTo(b.right(), b.bottom());
        path.closeSubpath();
        p.fillPath(path, colours[c]);
    }
    p.restore();
}

std::vector<records::CurvePoint> normalize_curve_points(std::vector<records::CurvePoint> pts) {
    if (pts.size() < 2) return {{0, 0}, {1, 1}};
    // The stable sort keeps points with equal input in their given order; none are merged.
    std::stable_sort(
        pts.begin(), pts.end(),
        [](const records::CurvePoint& a, const records::CurvePoint& b) { return a.x < b.x; });
    return pts;
}

std::array<double, 65> curve_samples(const std::vector<records::CurvePoint>& points) {
    // The adjustment's own spline and table, so the curve drawn is the curve applied.
    const raster::Lut lut =
        raster::sample_curve_lut(raster::build_curve_spline(normalize_curve_points(points)));
    std::array<double, 65> out{};
    // 64 equal steps need 65 samples to include both ends; k = 16 reads the input 0.25.
    for (int k = 0; k <= 64; ++k) out[std::size_t(k)] = lut.lookup(float(k) / 64);
    return out;
}

void paint_curve_editor(QPainter& p, const QRectF& b,
                        const std::vector<records::CurvePoint>& points, const QColor& grid,
                        const QColor& curve, const QColor& point) {
    // Output grows upwards while y grows downwards: in a 200 by 100 box at the origin, input 0.25
    // and output 0.75 land at (50, 25).
    auto place = [&](double in, double out) {
        return QPointF(b.left() + b.width() * in, b.top() + b.height() * (1 - out));
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(outline_pen(grid, 1));
    for (int k = 1; k <= 3; ++k) {
        QPainterPath g;
        g.moveTo(b.left() + b.width() * k / 4, b.top());
        g.lineTo(b.left() + b.width() * k / 4, b.bottom());
        g.moveTo(b.left(), b.top() + b.height() * k / 4);
        g.lineTo(b.right(), b.top() + b.height() * k / 4);
        p.drawPath(g);
    }
    const std::array<double, 65> ys = curve_samples(points);
    QPainterPath c;
    c.moveTo(place(0, ys[0]));
    for (int k = 1; k <= 64; ++k) c.lineTo(place(k / 64.0, ys[std::size_t(k)]));
    p.setPen(outline_pen(curve, 2));
    p.drawPath(c);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Handles come last to lie over the curve, and from the normalized list, so an empty curve
    // still shows its two end points.
    for (const records::CurvePoint& pt : normalize_curve_points(points)) {
        const QPointF at = place(pt.x, pt.y);
        p.fillRect(QRectF(at.x() - 4, at.y() - 4, 8, 8), point);
    }
    p.restore();
}

}  // namespace canvas::qt
