#pragma once
// The icons views draw: the application registers its asset source once at start; views ask
// for an SVG by path ("icons/x.svg") and draw it in a colour of their choosing.
#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>

namespace ui {

using AssetSource = std::function<std::optional<QByteArray>(const QString& path)>;
void set_asset_source(AssetSource source);
std::optional<QByteArray> load_asset(const QString& path);

// The SVG drawn `size` px square in `color` (its currentColor), at the screen's pixel ratio;
// an empty pixmap when the icon is missing or does not parse.
QPixmap icon_pixmap(const QString& path, const QColor& color, int size, qreal pixel_ratio = 1.0);

}  // namespace ui
