#pragma once
// The canvas's paint primitives and the painters built on them: one-pixel quads snapped to
// device pixels, stroked polylines (flat caps, miter joins, miter limit 4), the rulers, the
// histogram and the curve editor.
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <array>
#include <cstdint>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "records/adjust/adjustment.h"
#include "ui/core/palette.h"

namespace canvas::qt {

QColor qcolor_of(const ui::Hsla& c, float alpha_scale = 1.0f);

// The rectangle grown or shrunk to whole device pixels at `dpr`; never thinner than one.
QRectF snap_to_device(const QRectF& r, double dpr);
// A filled rectangle on device pixels, without smoothing.
void fill_quad(QPainter& p, const QRectF& r, const QColor& colour);

// The pen every overlay outline is stroked with.
QPen outline_pen(const QColor& colour, double width);
// Strokes the points (view coordinates plus `origin`); nothing for an empty list.
void paint_overlay_polyline(QPainter& p, QPointF origin, const std::vector<view::Point>& points,
                            bool closed, double width, const QColor& colour);

inline constexpr double ruler_band = 20;
// The numbers of the major ticks: their size and their distance past the tick.
inline constexpr int ruler_label_px = 9;
inline constexpr double ruler_label_gap = 3;
struct RulerColours {
    QColor background, ticks;
};
// The top and left rulers of a view `width` x `height` (logical pixels): the ticks, and beside
// each major tick its picture coordinate.
void paint_rulers(QPainter& p, const view::TileCanvas& canvas, double width, double height,
                  const RulerColours& colours);

// Channels over each other, later ones on top: each bin reaches sqrt(count / largest) of the
// height. At most three channels are drawn, paired with the colours in order.
void paint_histogram(QPainter& p, const QRectF& bounds,
                     const std::vector<std::array<std::uint64_t, 256>>& channels,
                     const std::vector<QColor>& colours);

// At least two points sorted by input; fewer give the straight pair (0, 0), (1, 1).
std::vector<records::CurvePoint> normalize_curve_points(std::vector<records::CurvePoint> points);
// The curve as the curves adjustment applies it, sampled at 65 inputs from 0 to 1.
std::array<double, 65> curve_samples(const std::vector<records::CurvePoint>& points);
void paint_curve_editor(QPainter& p, const QRectF& bounds,
                        const std::vector<records::CurvePoint>& points, const QColor& grid,
                        const QColor& curve, const QColor& point);

}  // namespace canvas::qt
