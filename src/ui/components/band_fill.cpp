#include "ui/components/band_fill.h"

#include <QImage>
#include <QPaintEngine>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace ui::components {

std::optional<QRegion> device_clip(QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    std::optional<QRegion> clip;
    if (engine && !engine->systemClip().isEmpty()) clip = engine->systemClip();
    if (p.hasClipping()) {
        const QRegion own = p.deviceTransform().map(p.clipRegion());
        clip = clip ? *clip & own : own;
    }
    return clip;
}

void fill_on_this_thread(QPainter& p, const QRegion& region, const QColor& colour) {
    const QTransform t = p.deviceTransform();
    QPaintEngine* engine = p.paintEngine();
    if (colour.alpha() == 255 || !engine || t.type() > QTransform::TxScale || t.m11() != t.m22() ||
        t.m11() <= 0) {
        for (const QRect& r : region) p.fillRect(r, colour);
        return;
    }
    // The painter's clip and the paint's region, at device pixels.
    QRegion device = t.map(region);
    if (const std::optional<QRegion> clip = device_clip(p)) device &= *clip;
    // Fewer rows than the engine cuts into pieces.
    constexpr int band = 64;
    p.save();
    p.setWorldTransform(t.inverted() * p.worldTransform());
    for (const QRect& r : device) {
        p.setClipRect(r);
        for (int y = r.top(); y <= r.bottom(); y += band)
            p.fillRect(QRect(r.left(), y, r.width(), std::min(band, r.bottom() + 1 - y)), colour);
    }
    p.restore();
}

namespace {

// The painter draws on an image of a format the engine blends a premultiplied image onto on the
// calling thread, in its plain composition.
bool blends_here(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           p.deviceTransform().isInvertible();
}

// One pass of a shape: its fill (no pen) or its outline (no brush), the colour it is drawn in
// `colour`. The engine draws a pass in an opaque colour on this thread; a translucent one is
// drawn onto a clear image in the source composition, which the engine also draws here and
// which leaves every pixel the colour times its coverage, as the plain composition would blend
// it, and that image is blended onto the painter.
void pass_on_this_thread(QPainter& p, const QRectF& reach, const QColor& colour, bool outline,
                         const std::function<void(QPainter&)>& shape) {
    if (colour.alpha() == 255 && p.opacity() >= 1) return shape(p);
    const QTransform t = p.deviceTransform();
    const QPaintEngine* engine = p.paintEngine();
    const auto* device = static_cast<const QImage*>(engine->paintDevice());
    // The engine's own bounds, the paint's region, clip the rasterizer: the same here keeps an
    // outline's lines cut where the engine cuts them.
    QRect bounds = device->rect();
    if (!engine->systemClip().isEmpty()) bounds &= engine->systemClip().boundingRect();
    const std::optional<QRegion> clip = device_clip(p);
    // A fill's coverage of a pixel is the same in any bounds that hold the pixel.
    if (clip && !outline) bounds &= clip->boundingRect();
    const QRect area = t.mapRect(reach).toAlignedRect().adjusted(-2, -2, 2, 2) & bounds;
    if (area.isEmpty()) return;
    QImage covered(area.size(), QImage::Format_ARGB32_Premultiplied);
    covered.fill(Qt::transparent);
    {
        QPainter m(&covered);
        m.setRenderHints(p.renderHints());
        m.setTransform(t * QTransform::fromTranslate(-area.x(), -area.y()));
        m.setCompositionMode(QPainter::CompositionMode_Source);
        m.setPen(outline ? p.pen() : QPen(Qt::NoPen));
        m.setBrush(outline ? QBrush(Qt::NoBrush) : p.brush());
        shape(m);
    }
    p.save();
    p.setWorldTransform(t.inverted() * p.worldTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!clip) {
        p.drawImage(area.topLeft(), covered);
    } else {
        // A rectangle of the clip at a time: the engine blends an image on this thread under a
        // clip of one rectangle.
        p.setClipping(false);
        for (const QRect& r : *clip)
            if (const QRect part = r & area; !part.isEmpty()) {
                p.setClipRect(part);
                p.drawImage(area.topLeft(), covered);
            }
    }
    p.restore();
}

}  // namespace

void draw_on_this_thread(QPainter& p, const QRectF& reach,
                         const std::function<void(QPainter&)>& shape) {
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    const bool fills = brush.style() != Qt::NoBrush, outlines = pen.style() != Qt::NoPen;
    if (!blends_here(p) || (fills && brush.style() != Qt::SolidPattern) ||
        (outlines && pen.brush().style() != Qt::SolidPattern))
        return shape(p);
    if (fills) {
        p.setPen(Qt::NoPen);
        pass_on_this_thread(p, reach, brush.color(), false, shape);
        p.setPen(pen);
    }
    if (outlines) {
        // Half the pen beyond the shape, and a pixel: a cosmetic pen's width is in device pixels.
        const qreal width = std::max<qreal>(1, pen.widthF());
        const qreal scale = std::sqrt(std::abs(p.deviceTransform().determinant()));
        const qreal out = pen.isCosmetic() && scale > 0 ? width / scale : width;
        p.setBrush(Qt::NoBrush);
        pass_on_this_thread(p, reach.adjusted(-out, -out, out, out), pen.color(), true, shape);
        p.setBrush(brush);
    }
}

void draw_rounded_rect_on_this_thread(QPainter& p, const QRectF& rect, qreal x_radius,
                                      qreal y_radius) {
    draw_on_this_thread(p, rect, [&](QPainter& q) { q.drawRoundedRect(rect, x_radius, y_radius); });
}

void fill_path_on_this_thread(QPainter& p, const QPainterPath& path, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    draw_on_this_thread(p, path.controlPointRect(), [&](QPainter& q) { q.drawPath(path); });
    p.restore();
}

void stroke_path_on_this_thread(QPainter& p, const QPainterPath& path, const QPen& pen) {
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw_on_this_thread(p, path.controlPointRect(), [&](QPainter& q) { q.drawPath(path); });
    p.restore();
}

}  // namespace ui::components
