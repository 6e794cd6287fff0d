#pragma once
// The one main window: it holds the editor's view inside its root ("editor-root", key context
// CorvelEditor), or an empty body while no editor is registered, and the toast layer on top.
// While the editor opens a file, its name and a turning mark stand over the body.
// It has no system frame: the editor draws its own title bar, and the window resizes from
// 6 px zones along its edges and corners (none while maximised).
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "shell/window_state.h"
#include "ui/logo/about_box.h"

namespace ui::components {
class FrameEdges;
class ToastLayer;
}  // namespace ui::components

namespace shell::qt {

class OpeningIndicator;

using AboutBox = ui::logo::AboutBox;

class MainWindow : public QMainWindow {
  public:
    explicit MainWindow(std::string display_name, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* root() const { return root_; }
    // Replaces the body (the editor's view); the window owns it.
    void set_body(QWidget* body);
    QWidget* body() const { return body_; }
    void show_about();
    AboutBox* about_box() const { return about_; }

    // Where the window opens: a stored state whose title strip lies on one of the screens (so
    // the user can move the window back), else 1440 x 900 at most the primary screen's available
    // area, centred on it; 1440 x 900 at the origin without a screen.
    struct Bounds {
        QRect rect;
        bool maximized = false;
    };
    static Bounds opening_bounds(const std::optional<WindowState>& stored);
    // The smallest window: 960 x 600, or the screen's room where that is less (a 1920 x 1080
    // screen at scale 2 has 960 x 540), so the window never reaches past the screen.
    static QSize minimum_for(const QSize& available);

    // The file the editor is opening, with a turning mark, over the body while the read runs
    // ("opening-indicator"); follows the host's state changes.
    void refresh_opening();
    QWidget* opening_indicator() const;

    // The edges a point (window coordinates) would resize from; none inside or while maximised.
    Qt::Edges resize_edges_at(QPoint p) const;

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    std::string display_name_;
    QWidget* root_ = nullptr;
    QWidget* body_ = nullptr;
    ui::components::ToastLayer* toasts_ = nullptr;
    QPointer<AboutBox> about_;
    OpeningIndicator* opening_ = nullptr;
    int host_observer_ = 0;
    void place_opening();
    // Resizing from the edges, by the window system or by the window itself.
    ui::components::FrameEdges* edges_ = nullptr;
};

// The main window once open; null before and after.
MainWindow* main_window();
void set_main_window(MainWindow* w);

// Sends every widget a language change and a repaint, so texts and colours show at once.
void redraw_all_windows();

}  // namespace shell::qt
