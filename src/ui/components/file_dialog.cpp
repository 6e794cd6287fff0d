#include "ui/components/file_dialog.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/program_style.h"
#include "ui/components/theme.h"

namespace ui::components {

namespace {

using common::qt::qs;

std::atomic<std::size_t> g_icons_held{0};  // drawings of every provider, for tests

// The picture formats the dialogs name as images, by suffix, and the name each is shown by.
QString picture_format(const QString& suffix) {
    static const std::pair<const char*, const char*> formats[] = {
        {"png", "PNG"},   {"jpg", "JPEG"}, {"jpeg", "JPEG"},    {"webp", "WebP"}, {"tif", "TIFF"},
        {"tiff", "TIFF"}, {"gif", "GIF"},  {"bmp", "BMP"},      {"heic", "HEIC"}, {"heif", "HEIF"},
        {"psd", "PSD"},   {"psb", "PSB"},  {"exr", "EXR"},      {"tga", "TGA"},   {"hdr", "HDR"},
        {"qoi", "QOI"},   {"ico", "ICO"},  {"lumara", "Lumara"}};
    const QString s = suffix.toLower();
    for (const auto& [ext, name] : formats)
        if (s == QLatin1String(ext)) return QString::fromLatin1(name);
    return {};
}

// The file list's sizes, types and dates in the program's language, whatever the system's
// locale: the toolkit's model formats them by the system's, and names types from a database
// whose language follows that locale too.
class ProgramLocaleColumns final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
            case 1:
                if (info.isDir()) return QIdentityProxyModel::data(index, role);
                return program_locale().formattedDataSize(files->size(source));
            case 2:
                return file_kind(info);
            default:
                return program_locale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
    }
};

// Files and places drawn with the program's line icons; the toolkit's own where one is missing.
// The model asks for an icon per file, from its own thread too: a folder of thousands would draw
// the same pictures thousands of times and hold up the window's keys. One drawing per name and
// colour serves them all, kept here until `close` lets them go.
class LineIconProvider final : public QAbstractFileIconProvider {
  public:
    ~LineIconProvider() override { close(); }
    QIcon icon(IconType type) const override {
        const char* name = "file";
        switch (type) {
            case Computer:
            case Desktop:
                name = "monitor";
                break;
            case Trashcan:
                name = "trash";
                break;
            case Drive:
                name = "hard-drive-download";
                break;
            case Folder:
                name = "folder";
                break;
            default:
                break;
        }
        bool closed = false;
        const QIcon i = line_icon(QString::fromLatin1(name), closed);
        if (closed) return QIcon();
        return i.isNull() ? QAbstractFileIconProvider::icon(type) : i;
    }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return icon(Folder);
        static const QStringList pictures = {
            QStringLiteral("png"),  QStringLiteral("jpg"),   QStringLiteral("jpeg"),
            QStringLiteral("webp"), QStringLiteral("tif"),   QStringLiteral("tiff"),
            QStringLiteral("gif"),  QStringLiteral("bmp"),   QStringLiteral("heic"),
            QStringLiteral("heif"), QStringLiteral("psd"),   QStringLiteral("exr"),
            QStringLiteral("tga"),  QStringLiteral("hdr"),   QStringLiteral("qoi"),
            QStringLiteral("ico"),  QStringLiteral("lumara")};
        if (pictures.contains(info.suffix().toLower())) {
            bool closed = false;
            const QIcon i = line_icon(QStringLiteral("file-image"), closed);
            if (closed) return QIcon();
            if (!i.isNull()) return i;
        }
        return icon(File);
    }
    // Lets every drawing go while the application is still whole; whatever asks later (a
    // dialog's model ended after it) gets no icon.
    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        g_icons_held -= drawn_.size();
        drawn_.clear();
    }

  private:
    QIcon line_icon(const QString& name, bool& closed) const {
        const QColor c = to_qcolor(current_ui_palette()[pal::secondary_text]);
        const std::lock_guard lock(mutex_);
        closed = closed_;
        if (closed_) return QIcon();
        const auto [at, added] = drawn_.try_emplace({name, c.rgba()});
        QIcon& icon = at->second;
        if (!added) return icon;
        ++g_icons_held;
        for (int size : {16, 24, 32}) {
            const QPixmap pm = icon_pixmap(QStringLiteral("icons/%1.svg").arg(name), c, size, 1.0);
            if (!pm.isNull()) icon.addPixmap(pm);
        }
        return icon;
    }
    mutable std::mutex mutex_;
    mutable std::map<std::pair<QString, QRgb>, QIcon> drawn_;  // guarded by mutex_
    bool closed_ = false;                                      // guarded by mutex_
};

// The provider every dialog of an application shares, a child of the application: it outlives
// every dialog, which the application ends before its children, and its drawings go in a post
// routine, first thing as the application ends, while the platform they were drawn for is
// still there.
class ApplicationIcons final : public QObject {
  public:
    explicit ApplicationIcons(QObject* application) : QObject(application) {}
    ~ApplicationIcons() override;
    LineIconProvider provider;
};
ApplicationIcons* g_icons = nullptr;  // the application's, UI thread only
ApplicationIcons::~ApplicationIcons() {
    if (g_icons == this) g_icons = nullptr;
}

void close_icons() {
    if (g_icons) g_icons->provider.close();
}

// Gives a dialog's answers the program's buttons each time it shows: Open or Save filled, the
// rest quiet, without the stock pictures.
class ButtonDresser final : public QObject {
  public:
    explicit ButtonDresser(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The dialog's labels and answers are the program's own words, whichever catalogue
        // the toolkit's other texts come from, in the mode it opens in.
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QFileDialog*>(watched)) {
                const auto& t = l10n::ui();
                d->setLabelText(QFileDialog::LookIn, qs(t.file_look_in));
                d->setLabelText(QFileDialog::FileName, qs(t.file_name));
                d->setLabelText(QFileDialog::FileType, qs(t.file_type));
                const bool folder = d->fileMode() == QFileDialog::Directory;
                d->setLabelText(QFileDialog::Accept,
                                qs(folder                                       ? t.file_choose
                                   : d->acceptMode() == QFileDialog::AcceptSave ? t.file_save
                                                                                : t.file_open));
                d->setLabelText(QFileDialog::Reject, qs(l10n::base().cancel));
            }
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QWidget*>(watched))
                for (auto* row : d->findChildren<QDialogButtonBox*>())
                    for (QAbstractButton* b : row->buttons())
                        if (auto* pb = qobject_cast<QPushButton*>(b)) {
                            pb->setIcon(QIcon());
                            set_button_variant(pb,
                                               row->buttonRole(b) == QDialogButtonBox::AcceptRole
                                                   ? ButtonVariant::Primary
                                                   : ButtonVariant::Secondary);
                        }
        return QObject::eventFilter(watched, e);
    }
};

LineIconProvider& icons() {
    if (!g_icons) {
        g_icons = new ApplicationIcons(QCoreApplication::instance());
        qAddPostRoutine(close_icons);
    }
    return g_icons->provider;
}

}  // namespace

QLocale program_locale() {
    static const QLocale::Language languages[l10n::language_count] = {
        QLocale::English,   QLocale::German, QLocale::French,  QLocale::Spanish,
        QLocale::Hungarian, QLocale::Slovak, QLocale::Romanian};
    const QLocale::Language language = languages[l10n::current_index()];
    // The system's own where it speaks the language: its country's formats stay.
    const QLocale system = QLocale::system();
    return system.language() == language ? system : QLocale(language);
}

QString file_kind(const QFileInfo& info) {
    const auto& t = l10n::toolkit();
    if (info.isDir()) return qs(t.kind_folder);
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return qs(t.kind_file);
    const QString format = picture_format(suffix);
    if (!format.isEmpty())
        return qs(l10n::fill_placeholders(t.kind_image, {{"format", format.toStdString()}}));
    return qs(
        l10n::fill_placeholders(t.kind_of_suffix, {{"suffix", suffix.toUpper().toStdString()}}));
}

std::size_t file_dialog_icons_held() {
    return g_icons_held.load();
}

QSize file_dialog_size(const QSize& window) {
    const int w = std::clamp(window.width() * 4 / 5, 760, 1040);
    const int h = std::clamp(window.height() * 4 / 5, 480, 700);
    return {w, h};
}

QFileDialog* make_file_dialog(QWidget* window, const QString& id) {
    auto* dialog = new QFileDialog(window);
    dialog->setObjectName(id);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt's own dialog only: a native one draws itself.
    dialog->setIconProvider(&icons());
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setProxyModel(new ProgramLocaleColumns(dialog));
    const QSize over = window ? window->window()->size() : QSize(1280, 800);
    dialog->resize(file_dialog_size(over));
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The name takes what the size, type and date columns leave.
        QHeaderView* h = tree->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int i = 1; i < h->count(); ++i)
            h->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
    // The dialog makes its buttons again whenever its mode changes: dress them as it shows.
    dialog->installEventFilter(new ButtonDresser(dialog));
    return dialog;
}

}  // namespace ui::components
