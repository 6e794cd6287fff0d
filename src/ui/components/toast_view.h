#pragma once
// The toast layer of a window: the application's one toast state, shown as a card near the
// bottom edge of its parent, rebuilt by refresh() whenever the state changes.
#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/core/toast.h"

class QLabel;
class QHBoxLayout;
class QGraphicsOpacityEffect;

namespace ui::components {

// The application's toast state, timed on the Qt event loop; every layer shows it.
ToastState& toasts();
// Replaces the scheduler of the application's state (tests drive a fake clock).
void set_toast_scheduler(ToastState::Scheduler s);
// Returns the toast's id for close_toast.
std::uint64_t show_toast(Toast t);
void dismiss_toast();
// Closes the toast `id` while it is still the one shown.
void close_toast(std::uint64_t id);
// Shows `t` in the window of `widget`: the application's toast when that window shows it (the
// editor's) or there is none; otherwise a toast of that window's own (a settings window), so
// the user reads it where they acted.
void show_toast_in(QWidget* widget, Toast t);
// Marks `view` as one of the views a window shows in turn (the editor's workspace, its start
// screen): a toast belongs to the view that was showing when it was raised and is shown only
// while that view is, so one raised over the picture does not stay over the start screen. A
// window without such views shows every toast.
void set_toast_scope(QWidget* view);
// Whether entrance animations run shortened and without movement.
void set_reduced_motion(bool on);
bool reduced_motion();

// A flat button of the card; acts on a click, or on Enter or Space without modifiers.
class ToastButton : public QAbstractButton {
  public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

class ToastLayer : public QWidget {
  public:
    explicit ToastLayer(QWidget* parent);
    // A layer with a toast state of its own instead of the application's.
    ToastLayer(QWidget* parent, bool own_state);
    ToastState& state();
    bool shows_application_toast() const { return !own_; }
    // Shows the current toast (or hides the layer) and places it over the parent's bottom.
    void refresh();
    std::uint64_t shown_id() const { return shown_id_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

  private:
    void place();
    // The card's width with its text on one line.
    int natural_width() const;
    // The view of the window showing now that toasts belong to, if the window has such views.
    QWidget* showing_scope() const;
    std::unique_ptr<ToastState> own_;
    // The view the current toast belongs to; none when the window has no such views.
    QPointer<QWidget> scope_;
    bool scoped_ = false;
    std::uint64_t shown_id_ = 0;
    bool sticky_ = false;
    QWidget* card_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    ToastButton* action_ = nullptr;
    ToastButton* close_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation entrance_;
    double eased_ = 1;
};

}  // namespace ui::components
