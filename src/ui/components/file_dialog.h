#pragma once
// The program's file dialogs. Qt shows the desktop's own dialog where the platform theme offers
// one (the desktop portal among them); where it does not, its own dialog is made to fit the
// program: sized to the window, the detail view with the name column taking the room, the
// program's line icons and buttons, and its sizes, kinds and dates in the program's language.
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <cstddef>

namespace ui::components {

// A dialog over `window` (window-modal there; application-modal without one) named `id`,
// deleted once closed. Open it with `open()`.
QFileDialog* make_file_dialog(QWidget* window, const QString& id);

// The locale of the program's language, for sizes, numbers and dates shown through the toolkit:
// the system's where it speaks that language, else the language's own.
QLocale program_locale();

// What a file list names the kind of `info` in the program's language: a folder, a picture of
// a format the program knows ("JPEG image"), a file of another suffix, or a file.
QString file_kind(const QFileInfo& info);

// The size Qt's own dialog opens at over a window of `window` px: most of the window, within
// bounds that keep every column readable.
QSize file_dialog_size(const QSize& window);

// The icon drawings the dialogs' file lists hold now: they are let go as the application ends,
// while it is still whole, so none outlives it.
std::size_t file_dialog_icons_held();

}  // namespace ui::components
