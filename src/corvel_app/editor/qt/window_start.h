#pragma once
// The real editor window, started around an editor host as the program starts it but without
// the desktop's services (no session bus), for the programs that drive the whole window: the
// tests and the benchmarks. It asks nothing of a test framework; the caller waits for the
// window to be exposed and makes it active where it needs to.
#include <QDBusConnection>
#include <QPointer>
#include <QSize>
#include <memory>
#include <optional>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"

namespace corvel_app::editor::qt {

// `size`, when given, is the window's size from its first event loop on.
inline QPointer<shell::qt::MainWindow> start_window_without_desktop(
    const std::shared_ptr<EditorHost>& host, std::optional<QSize> size = std::nullopt) {
    commands::register_editor_commands();
    shell::qt::StartOptions o;
    o.display_name = "Orvane Lumara";
    o.host = host;
    o.desktop_bus = QDBusConnection(QStringLiteral("none"));
    o.make_body = [h = host](QWidget* parent) { return h->make_view(parent); };
    QPointer<shell::qt::MainWindow> window = shell::qt::start_shell(std::move(o));
    if (size) window->resize(*size);
    return window;
}

}  // namespace corvel_app::editor::qt
