/*
 * Fetches icons through one replaceable source and renders them as tinted pixmaps.
 */
#include "ui/components/assets.h"

#include <QPainter>
#include <QSvgRenderer>

namespace ui {

namespace {
AssetSource& source() {
    static AssetSource s;
    return s;
}
}  // namespace

void set_asset_source(AssetSource s) {
    source() = std::move(s);
}

std::optional<QByteArray> load_asset(const QString& path) {
    if (!source()) return std::nullopt;
    return source()(path);
}

QPixmap icon_pixmap(const QString& path, const QColor& color, int size, qreal ratio) {
    auto bytes = load_asset(path);
    if (!bytes || size <= 0) return {};
    QByteArray svg = *bytes;
    // HexRgb leaves out the alpha, which is applied as the painter's opacity instead.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer r(svg);
    if (!r.isValid()) return {};
    // Size 16 at ratio 1.5 gives 24 device pixels; setting the ratio afterwards makes the pixmap
    // lay out as 16 again.
    const int px = qMax(1, qRound(size * ratio));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setOpacity(color.alphaF());
        r.render(&p, QRectF(0, 0, px, px));
    }
    pm.setDevicePixelRatio(ratio);
    return pm;
}

}  // namespace ui
