/*
 * Picks the opening rectangle for the main window and queues its last one for storage on close.
 * The constructor applies no geometry, so the caller must use the result of main_window_bounds.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QScreen>

#include "shell/app_record.h"
#include "shell/json_store.h"

namespace app {

WindowBounds main_window_bounds(const std::optional<shell::WindowState>& stored,
                                const QScreen* primary, const QList<QScreen*>& screens) {
    if (stored) {
        QRect r(int(stored->x), int(stored->y), int(stored->width), int(stored->height));
        // The title strip must be reachable, or the user could not move the window back.
        QRect title(r.x(), r.y(), r.width(), 40);
        // Any overlap counts. With y = -50 the strip covers -50 to -11 and misses a screen
        // starting at 0, so the default applies.
        for (const QScreen* s : screens)
            if (s->availableGeometry().intersects(title))
                return {r.x(), r.y(), r.width(), r.height(), stored->maximized};
    }
    if (!primary) return {0, 0, 1440, 900, false};
    QRect area = primary->availableGeometry();
    int w = std::min(1440, area.width()), h = std::min(900, area.height());
    // A 1920 by 1040 area at the origin gives x 240, y 70.
    return {area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h, false};
}

MainWindow::MainWindow() {
    setObjectName("main-window");
    setWindowTitle(
        QString::fromUtf8(shell::app().display_name.data(), int(shell::app().display_name.size())));
    setMinimumSize(960, 600);
    auto* body = new QWidget(this);
    body->setObjectName("editor");
    setCentralWidget(body);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While maximized, geometry() is the enlarged rectangle; normalGeometry() keeps the size to
    // restore.
    QRect g = isMaximized() ? normalGeometry() : geometry();
    shell::WindowState s{float(g.x()), float(g.y()), float(g.width()), float(g.height()),
                         isMaximized()};
    // A smaller size submits nothing, but the window still closes.
    if (s.width >= shell::window_min_width && s.height >= shell::window_min_height)
        shell::store_queue().submit("window.json", shell::write_window_state_json(s));
    event->accept();
}

}  // namespace app
