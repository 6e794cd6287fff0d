#pragma once
// Resizing a frameless window from its edges: 6 px zones along the edges and corners show the
// resize cursor, and a press there starts the window system's resize, or resizes the window by
// the pointer's travel where the window system offers none (a bare X server). No zones while
// the window is maximised or full screen.
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ui::components {

class FrameEdges : public QObject {
  public:
    // Watches the presses and moves inside `window`; goes with it.
    explicit FrameEdges(QWidget* window);

    // The edges a point (window coordinates) would resize from; none inside the zones.
    Qt::Edges edges_at(QPoint p) const;
    static constexpr int zone = 6;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QWidget* window_;
    Qt::Edges manual_;
    QPoint press_global_;
    QRect geometry_at_press_;
    bool cursor_set_ = false;
};

}  // namespace ui::components
