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

    // The row the keys stand on ("" for none): Up and Down walk the enabled rows, Home and End
    // jump to the ends, Enter or Space chooses it. A scrolling host keeps it in view.
    std::string current_id() const;
    // Stands the keys on the row `id` (an entry's id), or on none when there is no such row.
    void set_current(const std::string& id);

    static constexpr int min_width = 200;
    static constexpr int max_width = 360;
    static constexpr int row_height = 32;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void move_to(int row);
    std::vector<MenuEntry> entries_;
    std::vector<class MenuRow*> rows_;  // in order, one per entry that is not a separator
    int current_ = -1;                  // into rows_
};

// One row; painted from the palette, hover and pressed looks only while enabled.
class MenuRow : public QWidget {
  public:
    MenuRow(const MenuEntry& entry, QWidget* parent);
    bool is_disabled() const { return disabled_; }
    void set_current(bool on);
    void choose();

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
    bool current_ = false;
};

}  // namespace ui::components
