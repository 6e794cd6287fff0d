#pragma once
// Qt's raster engine hands a translucent fill of 96 rows or more, or one under a clip of many
// rectangles, in pieces to its global thread pool and waits for them: on a busy machine the
// window's thread then waits a turn of the scheduler for every piece, in every paint. A fill made
// here is the engine's own, a rectangle of the clip and a band of rows at a time, on the calling
// thread: the same pixels.
//
// An antialiased shape is the same: the engine hands its spans (a row of a rounded rectangle has
// up to three, and more in its corners) in pieces to the pool once a shape has 96 of them, unless
// its colour is opaque. A translucent shape drawn here is the engine's own coverage of it, made
// on this thread as an opaque colour's is, then blended as an image, which the engine blends
// on the calling thread.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <functional>
#include <optional>

namespace ui::components {

// The painter's clip at device pixels, the system's and its own together; none when it draws
// unclipped.
std::optional<QRegion> device_clip(QPainter& p);

// Fills `region` (the painter's coordinates) with `colour` within the painter's clip.
void fill_on_this_thread(QPainter& p, const QRegion& region, const QColor& colour);

// Draws what `shape` draws with the painter it is handed (in `p`'s coordinates, with `p`'s pen
// and brush, solid colours) as `shape(p)` would, the fill first and then the outline, within
// `p`'s clip, on this thread. `reach` holds the shape, its pen aside. A gradient, another
// composition, or a device other than an image of the window's formats is drawn as asked.
// Fills and pens wider than a pixel come out as the engine's own pixels to within a level; the
// engine blends a translucent hairline's joins twice, this once, a few levels lighter.
void draw_on_this_thread(QPainter& p, const QRectF& reach,
                         const std::function<void(QPainter&)>& shape);

// QPainter::drawRoundedRect, drawn so.
void draw_rounded_rect_on_this_thread(QPainter& p, const QRectF& rect, qreal x_radius,
                                      qreal y_radius);

// QPainter::fillPath and strokePath, drawn so.
void fill_path_on_this_thread(QPainter& p, const QPainterPath& path, const QColor& colour);
void stroke_path_on_this_thread(QPainter& p, const QPainterPath& path, const QPen& pen);

}  // namespace ui::components
