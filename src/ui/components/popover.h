#pragma once
// The library's one popover: a floating card under its trigger (over it when only that fits,
// always whole inside the window), closed by a click outside or Escape. An owner that forces the
// open state hears "close" and decides; the popover never reopens itself.
#include <QPointer>
#include <QWidget>

#include "ui/components/compositing.h"

class QScrollArea;
#include <functional>
#include <optional>

namespace ui::components {

class Popover : public QWidget {
  public:
    // `id` names the card ("<owner>-popover"); `trigger` is what it opens under.
    Popover(const QString& id, QWidget* trigger);

    // The content, owned by the popover.
    void set_content(QWidget* content);
    QWidget* content() const { return content_; }
    // Asked with true when the trigger wants the card, with false when the user dismisses it.
    void set_on_open_change(std::function<void(bool)> f) { on_open_change_ = std::move(f); }
    // With a value the card is shown exactly while it is true.
    void set_forced_open(std::optional<bool> open);

    // The trigger's request; without a forcing owner it opens at once.
    void request_open();
    bool is_open() const { return isVisible(); }

    // The shadow's room around the card (cut away by the window's shape without a compositor).
    static constexpr int shadow_room = 12;
    static constexpr int radius = 10;
    // The card's padding around its content, and the room it keeps from each edge of the
    // window (when its content is taller than the window, it is cut to fit and its content
    // scrolls).
    static constexpr int padding = 12;
    static constexpr int window_margin = 8;
    // Whether the card floats on a translucent window with its shadow (decided at first show).
    bool translucent() const { return translucent_; }
    // The card inside the shadow's room, in the popover's coordinates.
    QRect card_rect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void show_under_trigger();
    // Sizes the content's view: its natural size, cut to `room` px of height at most.
    void fit_content(int room);
    void shape_window();
    // Without a compositor: what lies under the card's corners, taken where the card stands.
    void take_backdrop();
    bool translucent_ = false;
    CornerBackdrop backdrop_;
    QPointer<QWidget> trigger_;
    QWidget* content_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    std::optional<bool> forced_;
    std::function<void(bool)> on_open_change_;
    bool hiding_on_purpose_ = false;
};

}  // namespace ui::components
