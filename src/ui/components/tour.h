#pragma once
// The guided tour of a window: a raised child of the window's root that dims everything but
// the current step's anchor (clicks in the hole reach the anchor), outlines the anchor and
// shows the coach card beside it. An anchor is any visible widget whose "tour-anchor" (or
// "tour_anchor") property names it; a missing anchor is sought on three more 16 ms ticks and
// then its step is skipped.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/core/tour_rules.h"

class QLabel;

namespace ui::components {

class Button;

// The visible widget under `root` whose anchor property equals `name`, or null.
QWidget* find_tour_anchor(QWidget* root, const QString& name);

class Tour : public QWidget {
  public:
    explicit Tour(QWidget* root);
    ~Tour() override;

    // Starts (or restarts) with `steps`; an empty list changes nothing. The widget that had
    // the focus gets it back when the tour ends.
    void start(std::vector<TourStep> steps);
    void next();
    void back();
    void end(TourEvent why);

    const TourState& state() const { return state_; }
    // The corner radius of the outline around the step's control.
    static constexpr int outline_radius = 12;
    // The outline's box in the tour's coordinates: the control and 4 px around it.
    QRect outline() const { return hole_; }
    // Told when the tour ends; for tests and hosts that care.
    std::function<void(TourEvent)> on_end;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void place();
    void show_step();

    TourState state_;
    QPointer<QWidget> restore_focus_;
    QPointer<QWidget> anchor_;
    // The scrolled content that holds the anchor, whose moves move the anchor on screen.
    QPointer<QWidget> scrolled_;
    QRect hole_;
    QWidget* card_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    Button* skip_ = nullptr;
    Button* back_ = nullptr;
    Button* next_ = nullptr;
    QTimer retry_;
};

}  // namespace ui::components
