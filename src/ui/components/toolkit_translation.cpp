/*
 * Gives the application one translator for Qt's own texts at a time. use_toolkit_translation takes
 * down the translator of the language before, then tries Qt's catalogue file for the new language
 * and falls back to a ToolkitWords when that does not load. A ToolkitWords answers Qt's lookups
 * from the words table, whose rows fetch their text from the l10n tables at the moment of asking.
 * The translator in use is kept in installed(), which is also what toolkit_words_are_ours looks
 * at.
 */
#include "ui/components/toolkit_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <cstring>
#include <string_view>

#include "common/log.h"
#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "l10n/ui_texts.h"

namespace ui::components {

namespace {

// Owned by the application, so it goes with it and never outlives it.
QPointer<QTranslator>& installed() {
    // A QPointer turns null by itself when the application deletes its children, so a later call
    // finds no translator rather than a dangling pointer.
    static QPointer<QTranslator> t;
    return t;
}

QString code_of(int index) {
    // The length is passed on because a string_view need not end in a null character.
    const std::string_view c = l10n::language_code(index);
    return QString::fromLatin1(c.data(), qsizetype(c.size()));
}

// One toolkit text: where the toolkit asks for it (its class and English source) and the row
// that says it. The dialog's labels and answers are the program's own texts, read from their
// tables, so each word lives once.
struct Word {
    const char* context;
    const char* source;
    // A function rather than a stored text: the table is built once, but the language can change,
    // so the text is fetched at each lookup.
    l10n::Text (*text)();
};

// TK(file_back) becomes a lambda returning l10n::toolkit().file_back; having no captures, it
// converts to the plain function pointer in Word.
#define TK(slot) [] { return l10n::toolkit().slot; }
// Context and source must equal what Qt passes, character for character, with ampersands and line
// breaks. That is why "&Open" and "Open" have a row each, and why "Open" stands under both
// QFileDialog and QPlatformTheme.
const Word words[] = {
    {"QFileDialog", "Back", TK(file_back)},
    {"QFileDialog", "Forward", TK(file_forward)},
    {"QFileDialog", "Parent Directory", TK(file_parent)},
    {"QFileDialog", "Create New Folder", TK(file_new_folder_button)},
    {"QFileDialog", "List View", TK(file_list_view)},
    {"QFileDialog", "Detail View", TK(file_detail_view)},
    {"QFileDialog", "Go back", TK(file_go_back)},
    {"QFileDialog", "Go forward", TK(file_go_forward)},
    {"QFileDialog", "Go to the parent directory", TK(file_go_parent)},
    {"QFileDialog", "Create a New Folder", TK(file_create_folder)},
    {"QFileDialog", "Change to list view mode", TK(file_list_mode)},
    {"QFileDialog", "Change to detail view mode", TK(file_detail_mode)},
    {"QFileDialog", "&New Folder", TK(file_new_folder)},
    {"QFileDialog", "New Folder", TK(file_new_folder)},
    {"QFileDialog", "&Rename", TK(file_rename)},
    {"QFileDialog", "&Delete", TK(file_delete)},
    {"QFileDialog", "Show &hidden files", TK(file_show_hidden)},
    {"QFileDialog", "All Files (*)", TK(file_all_files)},
    {"QFileDialog", "Directory:", TK(file_directory)},
    {"QFileDialog", "Directories", TK(file_directories)},
    {"QFileDialog", "Files", TK(file_files)},
    {"QFileDialog", "Sidebar", TK(file_sidebar)},
    {"QFileDialog", "List of places and bookmarks", TK(file_places)},
    {"QFileDialog", "Recent Places", TK(file_recent_places)},
    {"QFileDialog", "Find Directory", TK(file_find_directory)},
    {"QFileDialog", "Save As", TK(file_save_as)},
    {"QFileDialog", "Look in:", [] { return l10n::ui().file_look_in; }},
    {"QFileDialog", "File &name:", [] { return l10n::ui().file_name; }},
    {"QFileDialog", "Files of type:", [] { return l10n::ui().file_type; }},
    {"QFileDialog", "&Open", [] { return l10n::ui().file_open; }},
    {"QFileDialog", "Open", [] { return l10n::ui().file_open; }},
    {"QFileDialog", "&Save", [] { return l10n::ui().file_save; }},
    {"QFileDialog", "&Choose", [] { return l10n::ui().file_choose; }},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", TK(confirm_replace)},
    {"QFileDialog", "Are you sure you want to delete '%1'?", TK(confirm_delete)},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     TK(confirm_delete_protected)},
    {"QFileDialog", "Could not delete directory.", TK(delete_failed)},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     TK(directory_not_found)},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     TK(file_not_found)},
    {"QFileSystemModel", "Name", TK(column_name)},
    {"QFileSystemModel", "Size", TK(column_size)},
    {"QFileSystemModel", "Type", TK(column_type)},
    {"QFileSystemModel", "Kind", TK(column_type)},
    {"QFileSystemModel", "Date Modified", TK(column_date)},
    {"QFileSystemModel", "Computer", TK(place_computer)},
    {"QFileSystemModel", "My Computer", TK(place_computer)},
    {"QAbstractFileIconProvider", "Folder", TK(kind_folder)},
    {"QAbstractFileIconProvider", "Drive", TK(kind_drive)},
    {"QAbstractFileIconProvider", "File", TK(kind_file)},
    {"QAbstractFileIconProvider", "Unknown", TK(kind_unknown)},
    {"QPlatformTheme", "OK", [] { return l10n::base().ok; }},
    {"QPlatformTheme", "Cancel", [] { return l10n::base().cancel; }},
    {"QPlatformTheme", "Close", [] { return l10n::base().close; }},
    {"QPlatformTheme", "Open", [] { return l10n::ui().file_open; }},
    {"QPlatformTheme", "Save", [] { return l10n::ui().file_save; }},
    {"QPlatformTheme", "&Yes", TK(answer_yes)},
    {"QPlatformTheme", "&No", TK(answer_no)},
};
#undef TK

// The tables' one placeholder in the toolkit's own form, which fills it in.
QString toolkit_form(l10n::Text t) {
    // A text such as "Replace {file}?" comes out as "Replace %1?", ready for Qt's arg(); a text
    // without the placeholder passes unchanged.
    QString s = common::qt::qs(t);
    s.replace(QLatin1String("{file}"), QLatin1String("%1"));
    return s;
}

}  // namespace

// Scans the table from the top and returns the first row matching both strings. A null QString
// means "not mine": Qt then asks the next translator and finally shows the source text. The
// disambiguation and the count are ignored, so a row has one form for all numbers.
QString ToolkitWords::translate(const char* context, const char* source, const char*, int) const {
    // strcmp below must not be given a null pointer.
    if (!context || !source) return {};
    for (const Word& w : words)
        if (std::strcmp(w.context, context) == 0 && std::strcmp(w.source, source) == 0)
            return toolkit_form(w.text());
    return {};
}

// Only builds the path, for the code "ro" one ending in qtbase_ro.qm; whether the file exists
// shows when it is loaded.
QString toolkit_translation_file(int index) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_%1.qm").arg(code_of(index)));
}

bool toolkit_words_are_ours() {
    // With no translator installed the cast is applied to null and gives null, so the answer is
    // false for English too.
    return dynamic_cast<ToolkitWords*>(installed().data()) != nullptr;
}

bool use_toolkit_translation(int index) {
    if (!QCoreApplication::instance()) return false;
    // Removing the old translator and installing the new one each tell every widget to take
    // its texts again.
    if (installed()) {
        // Done before the language is looked at, so that a switch to English also drops the old
        // translator. The delete sets installed() back to null.
        QCoreApplication::removeTranslator(installed());
        delete installed().data();
    }
    // The remainder makes an index of en plus language_count count as English as well.
    if (index % l10n::language_count == int(l10n::Language::en)) return false;
    auto* catalogue = new QTranslator(QCoreApplication::instance());
    const QString file = toolkit_translation_file(index);
    QTranslator* t = catalogue;
    // load() returns false when the file is missing or cannot be read as a catalogue. The object
    // was never installed, so it can simply be deleted.
    if (!catalogue->load(file)) {
        delete catalogue;
        common::log_info("ui::components", "no toolkit translation at " + file.toStdString() +
                                               ": the toolkit's texts come from the program");
        // This translator follows the language l10n has at each lookup, not `index`, so the two
        // have to agree. Nothing is loaded into it, hence its isEmpty() override: Qt sends no
        // language change for a translator that calls itself empty.
        t = new ToolkitWords(QCoreApplication::instance());
    }
    QCoreApplication::installTranslator(t);
    installed() = t;
    return true;
}

}  // namespace ui::components
