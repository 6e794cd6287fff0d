#pragma once
// Qt's raster engine hands a translucent fill of 96 rows or more, or one under a clip of many
// rectangles, in pieces to its global thread pool and waits for them: on a busy machine the
// window's thread then waits a turn of the scheduler for every piece, in every paint. A fill made
// here is the engine's own, a rectangle of the clip and a band of rows at a time, on the calling
// thread: the same pixels.
#include <QColor>
#include <QPainter>
#include <QRegion>
#include <optional>

namespace ui::components {

// The painter's clip at device pixels, the system's and its own together; none when it draws
// unclipped.
std::optional<QRegion> device_clip(QPainter& p);

// Fills `region` (the painter's coordinates) with `colour` within the painter's clip.
void fill_on_this_thread(QPainter& p, const QRegion& region, const QColor& colour);

}  // namespace ui::components
