/*
 * Connects the editor's services to Qt and the application's own parts. `fill` stores the
 * addresses of this QtPorts' members, so the object must stay in place while those services are in
 * use.
 */
#include "corvel_app/editor/qt/ports_qt.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "corvel_app/editor/qt/clipboard_port.h"
#include "corvel_app/editor/tasks/qt/qt_executor.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
std::uint64_t QtToasts::show(ToastRequest t) {
    ui::Toast toast;
    toast.text = std::move(t.text);
    toast.sticky = t.sticky;
    toast.duration = t.duration;
    // Without an action the toast's own stays unset and the request's label is ignored.
    if (t.action)
        toast.action =
            ui::ToastAction{std::move(t.action_label),
                            std::make_shared<const std::function<void()>>(std::move(t.action))};
    return ui::components::show_toast(std::move(toast));
}

void QtToasts::close(std::uint64_t id) {
    ui::components::close_toast(id);
}

void QtClipboard::put_png(std::vector<std::uint8_t> bytes) {
    // The clipboard takes ownership of the QMimeData, so it is not deleted here. QByteArray copies
    // the bytes, which lets the vector go when the call ends.
    auto* data = new QMimeData();
    data->setData(QStringLiteral("image/png"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    QApplication::clipboard()->setMimeData(data);
}

ClipboardContent QtClipboard::read() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Qt may return null for the clipboard's data; that reads as empty content.
    return data ? clipboard_content(*data) : ClipboardContent{};
}

void QtPorts::fill(EditorServices& s) {
    s.executor = &tasks::qt::app_executor();
    s.toasts = &toasts;
    s.clipboard = &clipboard;
    s.timers = &timers;
    s.preferences = &preferences;
    s.clock = &system_clock();
    s.animations_off = [] { return shell::qt::reduced_motion(); };
}

}  // namespace corvel_app::editor::qt
