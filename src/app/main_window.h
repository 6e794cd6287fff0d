#pragma once
// The plain main window that stands in until the editor's own window exists: the identity's
// title, the opening geometry, and "window.json" written when it closes.
#include <QMainWindow>
#include <optional>

#include "shell/window_state.h"

class QScreen;

namespace app {

struct WindowBounds {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
};

// 1440 by 900 at most the screen's size, centred on it; at the origin without a screen. A
// stored state is used when its top strip lies on one of `screens`.
WindowBounds main_window_bounds(const std::optional<shell::WindowState>& stored,
                                const QScreen* primary, const QList<QScreen*>& screens);

class MainWindow : public QMainWindow {
  public:
    MainWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace app
