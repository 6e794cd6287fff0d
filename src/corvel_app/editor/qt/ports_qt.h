#pragma once
// The editor's ports on Qt: the background queue and the event loop, the application's toast,
// the system clipboard, the file dialogs, the timers and the preferences, owned together and
// handed to the editor as its services.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/qt/preferences.h"
#include "corvel_app/editor/qt/timers.h"
#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::qt {

// Serves the editor and its step jobs, journal and previews alike: one background queue of its
// own threads, one UI-thread queue.
class QtExecutor final : public ExecutorPort, public tasks::StepExecutor {
  public:
    void background(std::function<void()> task) override;
    void foreground(std::function<void()> task) override;
    void foreground_after(std::chrono::milliseconds delay, std::function<void()> task) override;
};

class QtToasts final : public ToastPort {
  public:
    void show(ToastRequest toast) override;
};

class QtClipboard final : public ClipboardPort {
  public:
    void put_png(std::vector<std::uint8_t> bytes) override;
    ClipboardContent read() const override;
};

class QtFileDialogs final : public FileDialogPort {
  public:
    // `window` is asked for at each dialog, so the dialog follows the window it belongs to.
    explicit QtFileDialogs(std::function<QWidget*()> window) : window_(std::move(window)) {}
    void choose_files_to_open(FileDialogRequest request, bool several, FilesChosen answer) override;
    void choose_file_to_save(FileDialogRequest request, FilesChosen answer) override;

  private:
    std::function<QWidget*()> window_;
};

// Every port at once; it must outlive the editor it serves.
struct QtPorts {
    explicit QtPorts(std::function<QWidget*()> window) : file_dialogs(std::move(window)) {}
    QtExecutor executor;
    QtToasts toasts;
    QtClipboard clipboard;
    QtFileDialogs file_dialogs;
    QtTimers timers;
    QtPreferences preferences;

    // Points the services at these ports, with the machine's clock and the reduced-motion
    // switch.
    void fill(EditorServices& services);
};

}  // namespace corvel_app::editor::qt
