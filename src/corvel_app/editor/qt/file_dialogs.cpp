/*
 * Asks the user for files to open, a path to save to or a folder, and passes the answer to the
 * caller's `done`. Each request goes first to the desktop's chooser with two callbacks: one
 * converts the names it returns, the other builds a QFileDialog as the fallback. The window is
 * fetched once per request and watched through a QPointer, since the fallback can run after the
 * window has gone. Cancelling is an answer too: an empty list when opening files, no value
 * otherwise.
 */
#include "corvel_app/editor/qt/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include "common/qt/qstring.h"
#include "l10n/home_texts.h"
#include "l10n/ui_texts.h"
#include "ui/components/file_dialog.h"
#include "ui/components/portal_chooser.h"

namespace corvel_app::editor::qt {
namespace fs = std::filesystem;
namespace {

// Goes through the 8-bit encoding Qt uses for file names, so the path holds the bytes the file
// system expects; qt_path is the way back.
fs::path local_path(const QString& s) {
    return fs::path(QFile::encodeName(s).toStdString());
}

QString qt_path(const fs::path& p) {
    return QFile::decodeName(QByteArray::fromStdString(p.string()));
}

// Answers once, when the dialog closes by any road; the dialog deletes itself afterwards.
QFileDialog* make_dialog(QWidget* parent, const char* id) {
    return ui::components::make_file_dialog(parent, QString::fromLatin1(id));
}

// Opens the dialog; `done` gets the chosen path, or none when it was cancelled or chose nothing.
void open_for_one_path(QFileDialog* dialog, std::function<void(std::optional<fs::path>)> done) {
    // `finished` comes for accepting and rejecting alike, so a cancel reaches `done` too. The
    // dialog is also the connection's context, which ends the connection when the dialog is
    // destroyed.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // The result has to be tested as well as the list: selectedFiles can name the current
        // folder or a highlighted file even after a cancel.
        if (result == QDialog::Accepted && !chosen.isEmpty())
            done(local_path(chosen.front()));
        else
            done(std::nullopt);
    });
    // Returns at once, so the handler above must be connected before it.
    dialog->open();
}

QString save_text() {
    const std::string_view t = l10n::ui().file_save;
    return common::qt::qs(t);
}

QString open_text() {
    const std::string_view t = l10n::home().open;
    return common::qt::qs(t);
}

}  // namespace

void QtFileDialogs::choose_files_to_open(std::function<void(std::vector<fs::path>)> done) {
    QWidget* window = window_ ? window_() : nullptr;
    QPointer<QWidget> guard = window;
    // The desktop's own chooser when a portal answers; Qt's dialog otherwise.
    ui::components::open_with_desktop_chooser(
        window, {open_text(), open_text(), true},
        [done](const QStringList& files) {
            // An empty list from the chooser becomes an empty vector, the same answer the fallback
            // gives on a cancel.
            std::vector<fs::path> paths;
            for (const QString& f : files) paths.push_back(local_path(f));
            done(std::move(paths));
        },
        [guard, window, done] {
            // A window that existed at the request but has since been destroyed leaves `window`
            // dangling, so it must not become the dialog's parent; the request ends as a cancel. A
            // window that was null from the start passes this test, and the dialog opens without a
            // parent.
            if (window && !guard) return done({});
            QFileDialog* dialog = make_dialog(window, "open-dialog");
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFiles);
            // open_for_one_path would keep just the first name, so this dialog, which allows
            // several, has its own handler.
            QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
                std::vector<fs::path> paths;
                if (result == QDialog::Accepted)
                    for (const QString& f : dialog->selectedFiles()) paths.push_back(local_path(f));
                done(std::move(paths));
            });
            dialog->open();
        });
}

void QtFileDialogs::choose_save_path(std::optional<fs::path> start_folder,
                                     std::string suggested_name, std::string default_suffix,
                                     std::function<void(std::optional<ChosenSavePath>)> done) {
    // The window and the texts are captured by value below, so they stay usable when a callback
    // runs after this function has returned.
    QWidget* window = window_ ? window_() : nullptr;
    QPointer<QWidget> guard = window;
    const QString name = QString::fromStdString(suggested_name);
    const QString suffix = QString::fromStdString(default_suffix);
    // An empty string stands for no start folder; the fallback tests for it before setting a
    // directory.
    const QString folder = start_folder ? qt_path(*start_folder) : QString();
    ui::components::ChooserRequest request;
    request.kind = ui::components::ChooserKind::save_file;
    request.title = save_text();
    request.accept_label = save_text();
    request.current_name = name;
    request.current_folder = folder;
    request.suffix = suffix;
    // The desktop's own chooser when a portal answers; Qt's dialog otherwise.
    ui::components::ask_desktop_chooser(
        window, request,
        // The desktop's chooser asks about replacing an existing file itself.
        [done](const QStringList& files) {
            if (files.isEmpty()) return done(std::nullopt);
            // `confirmed` tells the editor that replacing the file is already agreed, so the user
            // isn't asked twice.
            done(ChosenSavePath{local_path(files.front()), /*confirmed=*/true});
        },
        [guard, window, name, suffix, folder, done] {
            if (window && !guard) return done(std::nullopt);
            QFileDialog* dialog = make_dialog(window, "save-dialog");
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            // Qt adds this suffix when the typed name has none: with "png", "sketch" comes back as
            // "sketch.png", while "sketch.jpg" stays as typed.
            dialog->setDefaultSuffix(suffix);
            // The editor asks about an existing file itself, after correcting the extension.
            dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
            if (!folder.isEmpty()) dialog->setDirectory(folder);
            dialog->selectFile(name);
            open_for_one_path(dialog, [done](std::optional<fs::path> chosen) {
                if (!chosen) return done(std::nullopt);
                // `confirmed` keeps its default here, because this dialog's own overwrite question
                // is switched off above.
                done(ChosenSavePath{std::move(*chosen)});
            });
        });
}

void QtFileDialogs::choose_folder(std::string title,
                                  std::function<void(std::optional<fs::path>)> done) {
    QWidget* window = window_ ? window_() : nullptr;
    QPointer<QWidget> guard = window;
    const QString heading = QString::fromStdString(title);
    ui::components::ChooserRequest request;
    request.kind = ui::components::ChooserKind::folder;
    request.title = heading;
    // The caller's title doubles as the label of the accept button, here and in the fallback.
    request.accept_label = heading;
    // The desktop's own chooser when a portal answers; Qt's dialog otherwise.
    ui::components::ask_desktop_chooser(
        window, request,
        [done](const QStringList& chosen) {
            if (chosen.isEmpty()) return done(std::nullopt);
            done(local_path(chosen.front()));
        },
        [guard, window, heading, done] {
            if (window && !guard) return done(std::nullopt);
            QFileDialog* dialog = make_dialog(window, "folder-dialog");
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::Directory);
            // Qt honours ShowDirsOnly only in Directory mode, so it goes with the file mode set
            // above.
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
            dialog->setWindowTitle(heading);
            dialog->setLabelText(QFileDialog::Accept, heading);
            open_for_one_path(dialog, done);
        });
}

}  // namespace corvel_app::editor::qt
