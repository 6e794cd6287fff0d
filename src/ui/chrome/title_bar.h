#pragma once
// The program's own caption strip, 40 px along the top of a frameless window: the brand logo,
// the menus, the caller's leading controls, an optional title, the caller's items in an
// overflow row and the caption buttons. The empty parts of the strip ("title-bar-drag") move
// the window and maximise or restore it on a double click; the leading group and the row of
// items keep their presses, so their controls never start a move.
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"

namespace ui::chrome {

class MenuStrip;

// Logs, at debug level under "ui::chrome", one line "layout <id> x y w h" per visible control
// of `root` with one of the ids, in window coordinates: how scripts find what to press.
void trace_layout(const QWidget* root, std::initializer_list<const char*> ids);

// The caption area: starts a system move on a press (or moves the window by the pointer's
// travel where the window system offers none) and toggles maximised on a double click.
class DragArea : public QWidget {
  public:
    explicit DragArea(QWidget* parent);
    // Moves begun by a press here, by either means; for tests and scripts.
    int moves_started() const { return moves_started_; }

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    bool manual_ = false;
    QPoint press_global_;
    QPoint window_at_press_;
    int moves_started_ = 0;
};

class TitleBar : public QWidget {
  public:
    struct Options {
        bool show_menus = false;
        bool compact_menus = false;
        bool transparent = false;
        bool keep_title_width = false;
    };
    explicit TitleBar(Options options, QWidget* parent = nullptr);

    // The caller's controls after the logo and the menus; the bar takes them.
    void set_leading(std::vector<QWidget*> widgets);
    void set_title(QWidget* title);
    void set_items(std::vector<ui::components::OverflowItem> items);

    ui::components::OverflowRow* trailing() const { return trailing_; }
    DragArea* drag_area() const { return drag_; }
    QWidget* leading_group() const { return leading_; }
    MenuStrip* menu_strip() const { return menus_; }

    static constexpr int height_px = 40;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

  private:
    void trace_layout() const;
    Options options_;
    DragArea* drag_ = nullptr;
    QWidget* leading_ = nullptr;
    QWidget* title_box_ = nullptr;
    QWidget* title_ = nullptr;
    MenuStrip* menus_ = nullptr;
    ui::components::OverflowRow* trailing_ = nullptr;
    std::vector<QWidget*> leading_widgets_;
};

}  // namespace ui::chrome
