#pragma once
// The program's own drop-down list: a column of rows (icon slot, label, key cap) with separator
// lines, shown inside a popover. Rows carry their entry's id; a click on an enabled row runs
// its action once. The menu closes nothing itself: an entry's action does (see dismiss_then).
#include <QWidget>
#include <vector>

#include "ui/core/menu_model.h"

namespace ui::components {

class Menu : public QWidget {
  public:
    explicit Menu(std::vector<MenuEntry> entries, QWidget* parent = nullptr);
    const std::vector<MenuEntry>& entries() const { return entries_; }

    static constexpr int min_width = 200;
    static constexpr int max_width = 360;
    static constexpr int row_height = 32;

  private:
    std::vector<MenuEntry> entries_;
};

// One row; painted from the palette, hover and pressed looks only while enabled.
class MenuRow : public QWidget {
  public:
    MenuRow(const MenuEntry& entry, QWidget* parent);
    bool is_disabled() const { return disabled_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    std::function<void()> action_;
    QString icon_;
    bool danger_ = false;
    bool disabled_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace ui::components
