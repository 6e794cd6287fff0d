#include "corvel_app/editor/qt/ports_qt.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "common/pool.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
namespace {

QString filter_of(const std::vector<std::string>& extensions) {
    if (extensions.empty()) return {};
    QString patterns;
    for (const auto& e : extensions) {
        if (!patterns.isEmpty()) patterns += QLatin1Char(' ');
        patterns += QStringLiteral("*.") + QString::fromStdString(e);
    }
    return QStringLiteral("(%1)").arg(patterns);
}

QFileDialog* make_dialog(QWidget* parent, const FileDialogRequest& r) {
    auto* d = new QFileDialog(parent, QString::fromStdString(r.title));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(QStringLiteral("editor-file-dialog"));
    if (r.start_folder) d->setDirectory(QString::fromStdString(r.start_folder->string()));
    if (const QString f = filter_of(r.extensions); !f.isEmpty()) d->setNameFilter(f);
    if (!r.suggested_name.empty()) d->selectFile(QString::fromStdString(r.suggested_name));
    return d;
}

// One answer per dialog: the chosen files on accept, an empty list otherwise.
void answer_once(QFileDialog* d, FilesChosen answer) {
    auto shared = std::make_shared<FilesChosen>(std::move(answer));
    QObject::connect(d, &QDialog::finished, d, [d, shared](int result) {
        if (!*shared) return;
        FilesChosen run = std::move(*shared);
        *shared = nullptr;
        std::vector<std::filesystem::path> paths;
        if (result == QDialog::Accepted)
            for (const QString& f : d->selectedFiles()) paths.emplace_back(f.toStdString());
        run(std::move(paths));
    });
}

}  // namespace

void QtExecutor::background(std::function<void()> task) {
    common::spawn_background(std::move(task));
}

void QtExecutor::foreground(std::function<void()> task) {
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
}

void QtExecutor::foreground_after(std::chrono::milliseconds delay, std::function<void()> task) {
    QTimer::singleShot(delay, qApp, std::move(task));
}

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

void QtFileDialogs::choose_files_to_open(FileDialogRequest request, bool several,
                                         FilesChosen answer) {
    QFileDialog* d = make_dialog(window_ ? window_() : nullptr, request);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    answer_once(d, std::move(answer));
    d->open();
}

void QtFileDialogs::choose_file_to_save(FileDialogRequest request, FilesChosen answer) {
    QFileDialog* d = make_dialog(window_ ? window_() : nullptr, request);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    answer_once(d, std::move(answer));
    d->open();
}

void QtPorts::fill(EditorServices& s) {
    s.executor = &executor;
    s.toasts = &toasts;
    s.clipboard = &clipboard;
    s.file_dialogs = &file_dialogs;
    s.timers = &timers;
    s.preferences = &preferences;
    s.clock = &system_clock();
    s.animations_off = [] { return shell::qt::reduced_motion(); };
}

}  // namespace corvel_app::editor::qt
