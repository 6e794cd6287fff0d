/*
 * Draws a tone curve over a quarter grid and lets the pointer edit it, keeping a working copy of
 * the points and the index of the held one. Presses and moves are turned from widget pixels into
 * curve space, handed to the curve rules, and the list that comes back is stored, repainted and
 * reported through the callback. Painting goes the other way, with the same bounds, so markers and
 * pointer agree.
 */
#include "corvel_app/editor/panels/qt/curve_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "l10n/text_panel_texts.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::panels::qt {

CurveEditor::CurveEditor(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(common::qt::qs(l10n::text_panel().curve));
    // Gives painting and presses a normalized list to work on before the first set_points.
    live_ = normalize_curve_points({});
}

void CurveEditor::set_points(const CurvePoints& points) {
    if (picked_) return;
    live_ = normalize_curve_points(points);
    update();
}

// The curve's square stands inset by half a point marker and a little more, so the end points
// show whole and can be grabbed at the edges.
constexpr double inset = 6;

CurveBounds CurveEditor::bounds() const {
    // Clamped at zero so a widget narrower than 12 px gets no negative width; mousePressEvent
    // refuses such an empty square.
    return {inset, inset, std::max(0.0, width() - 2 * inset), std::max(0.0, height() - 2 * inset)};
}

QPointF CurveEditor::to_widget(records::CurvePoint p) const {
    const CurveBounds b = bounds();
    // Curve y grows upward, widget y downward, hence 1 - y. At 212 by 200 px the square is 200 by
    // 188, so (0.25, 0.75) lands at (56, 53).
    return {b.left + double(p.x) * b.width, b.top + (1 - double(p.y)) * b.height};
}

void CurveEditor::paintEvent(QPaintEvent*) {
    // Where the editor stands, for scripts that drive the real window with a pointer.
    if (const QRect at(mapTo(window(), QPoint(0, 0)), size()); at != traced_) {
        traced_ = at;
        ui::chrome::trace_layout(this, {"layer-curve"});
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath box;
    box.addRoundedRect(r, 6, 6);
    p.fillPath(box, role(ui::pal::sunken_fill));
    // The grid lines run edge to edge past the inset, so the clip trims them at the rounded
    // corners.
    p.setClipPath(box);
    p.setPen(QPen(role(ui::pal::divider), 1));
    const CurveBounds b = bounds();
    for (int k = 1; k <= 3; ++k) {
        // The half pixel centres a 1 px line on a pixel row or column; antialiasing would
        // otherwise smear it over two.
        const double x = std::round(b.left + b.width * k / 4) + 0.5,
                     y = std::round(b.top + b.height * k / 4) + 0.5;
        p.drawLine(QPointF(x, 0), QPointF(x, r.height()));
        p.drawLine(QPointF(0, y), QPointF(r.width(), y));
    }
    QPolygonF line;
    for (const auto& s : curve_samples(live_)) line << to_widget({s[0], s[1]});
    p.setPen(QPen(role(ui::pal::primary_text), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const QPointF c = to_widget(live_[i]);
        // An empty picked_ equals no index, so without a drag no marker gets the pressed colour.
        p.fillRect(QRectF(c.x() - 4, c.y() - 4, 8, 8),
                   role(picked_ == i ? ui::pal::accent_pressed : ui::pal::accent));
    }
}

void CurveEditor::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || bounds().width <= 0 || bounds().height <= 0)
        return e->ignore();
    const QPointF at = e->position();
    CurvePress press = curve_press(live_, curve_position(bounds(), at.x(), at.y()));
    live_ = std::move(press.points);
    // The index belongs to the list just stored, so both are replaced together, before the
    // callback can call set_points.
    picked_ = press.picked;
    update();
    if (on_change_) on_change_(live_);
}

void CurveEditor::mouseMoveEvent(QMouseEvent* e) {
    if (!picked_) return;
    // The pick outlived the left button, so the drag ends here without moving the point.
    if (!(e->buttons() & Qt::LeftButton)) {
        picked_.reset();
        update();
        return;
    }
    const QPointF at = e->position();
    auto moved = curve_drag(live_, *picked_, curve_position(bounds(), at.x(), at.y()));
    // No result leaves the list as it was, with no repaint or report.
    if (!moved) return;
    live_ = std::move(*moved);
    update();
    if (on_change_) on_change_(live_);
}

void CurveEditor::mouseReleaseEvent(QMouseEvent* e) {
    // Qt keeps the mouse with this widget from the press on, so a release outside ends the
    // drag as well.
    if (e->button() != Qt::LeftButton) return;
    picked_.reset();
    update();
}

}  // namespace corvel_app::editor::panels::qt
