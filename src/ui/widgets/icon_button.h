#pragma once
// The square icon-only button: theme colours, a toggle look, a tooltip that stays away after a
// press until the pointer leaves, and either a callback or an editor command on click. It is
// not focusable, so a click leaves the keyboard where it was.
#include <QAbstractButton>
#include <functional>
#include <optional>

#include "shell/keymap/command.h"
#include "ui/core/tip.h"

namespace ui::widgets {

class IconButton : public QAbstractButton {
  public:
    IconButton(const QString& id, const QString& icon_path, QWidget* parent = nullptr);

    void set_icon_path(const QString& svg_path);
    // A plain text tip; with an action it also shows the action's key.
    void set_tooltip_text(std::optional<std::function<QString()>> text);
    void set_tip(std::optional<std::function<Tip()>> tip);
    // Raised through the command dispatcher when there is no callback.
    void set_action(std::optional<shell::keymap::Command> action);
    void set_on_click(std::function<void()> f) { on_click_ = std::move(f); }
    void set_selected(bool on);
    bool selected() const { return selected_; }
    bool tooltip_suppressed() const { return suppressed_; }

    void refresh();
    QSize sizeHint() const override { return QSize(28, 28); }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    std::optional<Tip> current_tip() const;
    QString icon_;
    std::optional<std::function<QString()>> text_;
    std::optional<std::function<Tip()>> tip_;
    std::optional<shell::keymap::Command> action_;
    std::function<void()> on_click_;
    bool selected_ = false;
    bool suppressed_ = false;
};

}  // namespace ui::widgets
