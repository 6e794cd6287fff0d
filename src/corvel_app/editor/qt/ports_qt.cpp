#include "corvel_app/editor/qt/ports_qt.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "corvel_app/editor/tasks/qt/qt_executor.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
void QtToasts::show(ToastRequest t) {
    ui::Toast toast;
    toast.text = std::move(t.text);
    toast.sticky = t.sticky;
    if (t.action)
        toast.action =
            ui::ToastAction{std::move(t.action_label),
                            std::make_shared<const std::function<void()>>(std::move(t.action))};
    ui::components::show_toast(std::move(toast));
}

void QtClipboard::put_png(std::vector<std::uint8_t> bytes) {
    auto* data = new QMimeData();
    data->setData(QStringLiteral("image/png"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    QApplication::clipboard()->setMimeData(data);
}

ClipboardContent QtClipboard::read() const {
    ClipboardContent out;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return out;
    // Encoded bytes as they were put there come first; a picture another program left as
    // pixels is encoded as PNG.
    for (const QString& format : data->formats())
        if (format.startsWith(QStringLiteral("image/"))) {
            const QByteArray b = data->data(format);
            if (!b.isEmpty()) {
                out.picture.emplace(b.begin(), b.end());
                break;
            }
        }
    if (!out.picture && data->hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG"))
            out.picture.emplace(png.begin(), png.end());
    }
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out.files.emplace_back(url.toLocalFile().toStdString());
    return out;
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
