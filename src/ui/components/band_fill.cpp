#include "ui/components/band_fill.h"

#include <QPaintEngine>
#include <QTransform>
#include <algorithm>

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

}  // namespace ui::components
