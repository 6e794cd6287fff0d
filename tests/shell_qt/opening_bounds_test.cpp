// Where the main window opens, against the screen the test platform reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QGuiApplication>
#include <QScreen>

#include "qt_app.h"
#include "shell/qt/main_window.h"

namespace opening_bounds_test {

namespace {

using shell::WindowState;
using shell::qt::MainWindow;

// Compares the computed opening rectangle and maximized flag with the expected ones for five
// stored states; no window is shown.
TEST(OpeningBounds, StoredStateIsUsedOnlyWhenItsTitleStripIsOnAScreen) {
    test_support::qt_app();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    // On an available area of 1280 x 800 the default size becomes 1280 x 800, and on 1920 x 1080
    // it stays 1440 x 900.
    const int w = std::min(1440, area.width()), h = std::min(900, area.height());
    // The area's own origin is added because a panel or a second screen can move it away from 0,
    // 0. With a width of 1920 the left edge is 240 pixels in.
    const QRect centred(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w,
                        h);
    const float x0 = float(area.x()), y0 = float(area.y());

    struct Case {
        const char* what;
        std::optional<WindowState> stored;
        QRect rect;
        bool maximized;
    };
    // A refused state loses its maximized flag too: the strip above the screen was stored as true
    // and comes back false. At y0 - 39 one row of the 40 is still visible, at y0 - 40 none.
    const Case cases[] = {
        {"nothing stored", std::nullopt, centred, false},
        {"on the screen", WindowState{x0 + 10, y0 + 20, 700, 500, true},
         QRect(area.x() + 10, area.y() + 20, 700, 500), true},
        // Only the top 40 pixels must be reachable; the rest may hang off the screen.
        {"title strip just on", WindowState{x0 + 10, y0 - 39, 700, 500, false},
         QRect(area.x() + 10, area.y() - 39, 700, 500), false},
        {"title strip above the screen", WindowState{x0 + 10, y0 - 40, 700, 500, true}, centred,
         false},
        {"left of every screen", WindowState{x0 - 5000, y0 + 20, 1000, 700, false}, centred, false},
    };
    for (const Case& c : cases) {
        const MainWindow::Bounds b = MainWindow::opening_bounds(c.stored);
        EXPECT_EQ(b.rect, c.rect) << c.what;
        EXPECT_EQ(b.maximized, c.maximized) << c.what;
    }
}

}  // namespace
}  // namespace opening_bounds_test
