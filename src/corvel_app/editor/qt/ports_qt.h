#pragma once
// The editor's ports on Qt: the application's toast, the system clipboard, the timers and the
// preferences, owned together and handed to the editor as its services with the app's executor
// (the background queue and the event loop, editor/tasks/qt).
#include <QPointer>
#include <QWidget>
#include <functional>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/qt/preferences.h"
#include "corvel_app/editor/qt/timers.h"

namespace corvel_app::editor::qt {

class QtToasts final : public ToastPort {
  public:
    std::uint64_t show(ToastRequest toast) override;
    void close(std::uint64_t id) override;
};

class QtClipboard final : public ClipboardPort {
  public:
    void put_png(std::vector<std::uint8_t> bytes) override;
    ClipboardContent read() const override;
};

// Every port at once; it must outlive the editor it serves.
struct QtPorts {
    QtToasts toasts;
    QtClipboard clipboard;
    QtTimers timers;
    QtPreferences preferences;

    // Points the services at these ports, with the machine's clock and the reduced-motion
    // switch.
    void fill(EditorServices& services);
};

}  // namespace corvel_app::editor::qt
