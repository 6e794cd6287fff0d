/*
 * Turns type styles into Qt fonts and measures one line of text with them.
 */
#include "ui/components/text_measure.h"

#include <QFontMetricsF>
#include <cmath>

namespace ui {

QFont ui_font(const TypeStyle& style) {
    QFont f(style.mono ? QStringLiteral("monospace") : QStringLiteral("sans-serif"));
    f.setStyleHint(style.mono ? QFont::Monospace : QFont::SansSerif);
    // Qt takes no pixel size below 1 and no weight outside 1 to 1000, so rounded values are held
    // within those limits.
    f.setPixelSize(qMax(1, qRound(style.size)));
    f.setWeight(QFont::Weight(qBound(1, qRound(style.weight), 1000)));
    return f;
}

float measure_text_width(const QString& text, float size_px, float weight, float side_px) {
    const QFontMetricsF fm(ui_font(TypeStyle{size_px, size_px, weight}));
    return float(std::ceil(fm.horizontalAdvance(text))) + 1.0f + 2.0f * side_px;
}

}  // namespace ui
