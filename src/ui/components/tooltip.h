#pragma once
// The key cap and the tooltip content of the program's controls, drawn from the widget
// palette of the current mode.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/components/compositing.h"
#include "ui/core/palette.h"
#include "ui/core/tip.h"

namespace ui::components {

// A keystroke in display form on a rounded sunken cap; an optional colour tints it.
class Kbd : public QLabel {
  public:
    explicit Kbd(const QString& display_text, std::optional<QColor> tint = std::nullopt,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::optional<QColor> tint_;
};

// The content of one tooltip: title (with key cap), description, "Also called" line.
// Children carry the ids "tip-title", "tip-kbd", "tip-description", "tip-also-called".
class TipView : public QWidget {
  public:
    explicit TipView(Tip tip, QWidget* parent = nullptr);
    const Tip& tip() const { return tip_; }
    int content_width() const { return width_; }
    // The card inside the window, the shadow's room around it left out.
    QRect card_rect() const;
    // Leaves room around the card for a soft shadow (a translucent window on a compositing
    // desktop) or none (an opaque window cut to the card).
    void cast_shadow(bool on);
    static constexpr int shadow_room = 8;
    static constexpr int radius = 8;
    // Opaque (no compositor): takes what lies under the card's corners in the windows of
    // `below`, where the tip now stands, so its round corners blend with them.
    void take_backdrop(const QWidget* below);

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    Tip tip_;
    int width_ = 0;
    int height_ = 0;
    int room_ = 0;
    CornerBackdrop backdrop_;
};

// Shows `tip` (built afresh each time, so texts follow the language) as the tooltip of `w`
// whenever Qt asks for one; replaces any tip given before.
void set_tip(QWidget* w, std::function<Tip()> tip);
// The same, shown only while `active` says so; when it does not, Qt's own tooltip handling
// goes on as if there were no tip.
void set_tip(QWidget* w, std::function<Tip()> tip, std::function<bool()> active);
// Removes the tip of `w`, if any.
void clear_tip(QWidget* w);
bool has_tip(const QWidget* w);
// The tooltip window on screen, or null.
QWidget* shown_tip();

}  // namespace ui::components
