#pragma once
// The program's push button: a label with an optional icon, four colour variants, three sizes,
// an optional tooltip and key cap. A mouse click does not take keyboard focus, so a click on a
// button leaves the caret in the text field that had it.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "ui/core/tip.h"

namespace ui::components {

enum class ButtonVariant : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2, Danger = 3 };

// A variant's colours in the current palette: the buttons and the program's style, which
// dresses the toolkit's own buttons alike, paint with these.
struct ButtonColours {
    QColor background, text, hover, pressed;
};
ButtonColours button_colours(ButtonVariant v);
enum class ButtonSize : std::uint8_t { Small = 0, Medium = 1, Large = 2 };

// Room around the box for the focus ring and shadows, which are painted outside it.
inline constexpr int ring_room = 4;

class Button : public QAbstractButton {
  public:
    Button(const QString& id, ButtonVariant variant, ButtonSize size, QWidget* parent = nullptr);

    // The label is asked for at every refresh, so it follows the language.
    void set_label(std::function<QString()> label);
    void set_icon_path(const QString& svg_path);
    // The icon after the label instead of before it (a chooser's chevron).
    void set_icon_trailing(bool on);
    bool icon_trailing() const { return icon_trailing_; }
    void set_shortcut(std::optional<std::string> keystroke);
    void set_tip(std::optional<std::function<Tip()>> tip);
    void set_full_width(bool on);
    void set_on_click(std::function<void()> f) { on_click_ = std::move(f); }
    void set_variant(ButtonVariant v);
    ButtonVariant variant() const { return variant_; }
    ButtonSize button_size() const { return size_; }

    // Re-reads the label and the tooltip.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    std::optional<Tip> effective_tip() const;
    ButtonVariant variant_;
    ButtonSize size_;
    std::function<QString()> label_;
    QString icon_;
    std::optional<std::string> shortcut_;
    std::optional<std::function<Tip()>> tip_;
    bool full_width_ = false;
    bool icon_trailing_ = false;
    std::function<void()> on_click_;
};

}  // namespace ui::components
