#include "ui/components/file_dialog.h"

#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/program_style.h"
#include "ui/components/theme.h"

namespace ui::components {

namespace {

using common::qt::qs;

// The model asks for an icon per file: a folder of thousands would draw the same pictures
// thousands of times on the window's thread and hold up its keys. One drawing per name and
// colour serves them all.
QIcon line_icon(const QString& name) {
    const QColor c = to_qcolor(current_ui_palette()[pal::secondary_text]);
    static std::mutex mutex;
    static std::map<std::pair<QString, QRgb>, QIcon> drawn;
    const std::lock_guard lock(mutex);
    QIcon& icon = drawn[{name, c.rgba()}];
    if (!icon.isNull()) return icon;
    for (int size : {16, 24, 32}) {
        const QPixmap pm = icon_pixmap(QStringLiteral("icons/%1.svg").arg(name), c, size, 1.0);
        if (!pm.isNull()) icon.addPixmap(pm);
    }
    return icon;
}

// Files and places drawn with the program's line icons; the toolkit's own where one is missing.
class LineIconProvider final : public QAbstractFileIconProvider {
  public:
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
        const QIcon i = line_icon(QString::fromLatin1(name));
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
            const QIcon i = line_icon(QStringLiteral("file-image"));
            if (!i.isNull()) return i;
        }
        return icon(File);
    }
};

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
    static LineIconProvider* p = new LineIconProvider;  // shared by every dialog, never freed
    return *p;
}

}  // namespace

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
