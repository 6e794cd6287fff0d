#pragma once
// A real editor window on the offscreen platform: the shell started around an editor host, as
// the program starts it, for the tests that drive the whole window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/window_start.h"
#include "shell/app_record.h"
#include "shell/qt/main_window.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {

// A data folder of the test's own (XDG_DATA_HOME) with the application record set, for a test
// whose window opens files (they go to the recent files there), copies samples or writes read
// marks; the former folder comes back afterwards.
struct DataFolder {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    DataFolder() {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("share")).toUtf8());
        shell::set_app(shell::lumara_app_record());
    }
    ~DataFolder() {
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }
};

// `size`, when given, is set before the window is first shown; `activate` makes it the active
// window, which keyboard tests need.
inline QPointer<shell::qt::MainWindow> start_editor_window(const std::shared_ptr<EditorHost>& host,
                                                           std::optional<QSize> size = std::nullopt,
                                                           bool activate = true) {
    test_support::qt_app();
    QPointer<shell::qt::MainWindow> window = start_window_without_desktop(host, size);
    if (!QTest::qWaitForWindowExposed(window)) ADD_FAILURE() << "window not exposed";
    if (activate) QApplication::setActiveWindow(window);
    return window;
}

}  // namespace corvel_app::editor::qt
