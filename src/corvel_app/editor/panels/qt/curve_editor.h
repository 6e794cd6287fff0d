#pragma once
// The curve editor: a quarter grid, the curve the adjustment applies and its points. A press
// picks a point near it or adds one, a drag moves the picked point, a release (anywhere: the
// widget keeps the mouse from the press on) ends the drag. It reports every new point list and
// never changes the adjustment itself.
#include <QWidget>
#include <functional>
#include <optional>

#include "corvel_app/editor/panels/curve_rules.h"

namespace corvel_app::editor::panels::qt {

class CurveEditor : public QWidget {
  public:
    explicit CurveEditor(const QString& id, QWidget* parent = nullptr);
    // The caller's points, cleaned; ignored while a drag is under way (the drag's own report
    // comes back through the caller while the user still holds the point).
    void set_points(const CurvePoints& points);
    void set_on_change(std::function<void(const CurvePoints&)> f) { on_change_ = std::move(f); }

    const CurvePoints& points() const { return live_; }
    std::optional<std::size_t> picked() const { return picked_; }
    // Where the point (x, y) of curve space lies in the widget.
    QPointF to_widget(records::CurvePoint p) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    CurveBounds bounds() const;
    QRect traced_;  // the place last written to the debug log
    CurvePoints live_;
    std::optional<std::size_t> picked_;
    std::function<void(const CurvePoints&)> on_change_;
};

}  // namespace corvel_app::editor::panels::qt
