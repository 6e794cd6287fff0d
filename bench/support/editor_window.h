#pragma once
// The real editor window of the benchmarks that drive it: the shell started around an editor
// host as the program starts it, 1600 x 1000 unless asked otherwise, shown and active.
#include <QApplication>
#include <QPointer>
#include <QSize>
#include <QTest>
#include <memory>

#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/window_start.h"
#include "shell/qt/main_window.h"

namespace bench_support {

inline QPointer<shell::qt::MainWindow> start_editor_window(
    const std::shared_ptr<corvel_app::editor::qt::EditorHost>& host, QSize size = {1600, 1000}) {
    QPointer<shell::qt::MainWindow> window =
        corvel_app::editor::qt::start_window_without_desktop(host, size);
    (void)QTest::qWaitForWindowExposed(window);
    QApplication::setActiveWindow(window);
    return window;
}

// The window with its host, made once the benchmark's application is, and closed at the end
// without a question (a benchmark's changes are thrown away).
struct EditorWindow {
    std::shared_ptr<corvel_app::editor::qt::EditorHost> host;
    QPointer<shell::qt::MainWindow> window;

    explicit EditorWindow(QApplication&, QSize size = {1600, 1000})
        : host(std::make_shared<corvel_app::editor::qt::EditorHost>(std::nullopt)),
          window(start_editor_window(host, size)) {}
    ~EditorWindow() {
        if (window) {
            window->hide();
            delete window.data();
        }
        QApplication::processEvents();
    }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    corvel_app::editor::Editor& editor() { return *host->editor(); }
    // Found once: a search of the window's tree on every pass of a waiting loop would slow the
    // very frame it waits for.
    corvel_app::editor::qt::CanvasArea* area() {
        if (!canvas && window)
            canvas =
                window->findChild<corvel_app::editor::qt::CanvasArea*>(QStringLiteral("canvas"));
        return canvas;
    }
    QPointer<corvel_app::editor::qt::CanvasArea> canvas;
};

}  // namespace bench_support
