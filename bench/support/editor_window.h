#pragma once
// The real editor window of the benchmarks that drive it: the shell started around an editor
// host as the program starts it, 1600 x 1000, shown and active.
#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QTest>
#include <memory>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"

namespace bench_support {

inline QPointer<shell::qt::MainWindow> start_editor_window(
    const std::shared_ptr<corvel_app::editor::qt::EditorHost>& host) {
    corvel_app::editor::commands::register_editor_commands();
    shell::qt::StartOptions o;
    o.display_name = "Orvane Lumara";
    o.host = host;
    o.desktop_bus = QDBusConnection(QStringLiteral("none"));
    o.make_body = [h = host](QWidget* parent) { return h->make_view(parent); };
    QPointer<shell::qt::MainWindow> window = shell::qt::start_shell(std::move(o));
    window->resize(1600, 1000);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    QApplication::setActiveWindow(window);
    return window;
}

}  // namespace bench_support
