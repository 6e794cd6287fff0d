// The toolkit's own words follow the program's language: Qt's fallback file dialog shows its
// column heads, tool tips and standard buttons in the language chosen, and English again once
// English is chosen, without a catalogue of the language before left behind.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <set>
#include <utility>

#include "l10n/l10n.h"
#include "support/widgets_test_app.h"
#include "ui/components/file_dialog.h"
#include "ui/components/toolkit_translation.h"

namespace {

using namespace ui::components;

struct Words {
    QString size_column, back_tip, cancel, open;
    QStringList columns, tips;
};

// What the dialog shows: the size column's head, the Back button's tip, and its two answers.
Words dialog_words() {
    QFileDialog* d = make_file_dialog(nullptr, QStringLiteral("translated-dialog"));
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setDirectory(QDir::tempPath());
    d->show();
    QApplication::processEvents();
    Words w;
    if (auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        w.size_column = tree->model()->headerData(1, Qt::Horizontal).toString();
        for (int i = 0; i < tree->model()->columnCount(); ++i)
            w.columns << tree->model()->headerData(i, Qt::Horizontal).toString();
    }
    if (auto* back = d->findChild<QToolButton*>(QStringLiteral("backButton")))
        w.back_tip = back->toolTip();
    for (const char* id : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                           "listModeButton", "detailModeButton"})
        if (auto* b = d->findChild<QToolButton*>(QString::fromLatin1(id))) w.tips << b->toolTip();
    if (auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole) w.cancel = b->text();
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) w.open = b->text();
        }
    d->close();
    QApplication::processEvents();
    return w;
}

// Where Qt's catalogues come from a package: its translations folder holds one per language.
bool catalogues_installed() {
    return QFile::exists(toolkit_translation_file(int(l10n::Language::de)));
}

TEST(ToolkitTranslation, TheFallbackFileDialogSpeaksTheProgramsLanguage) {
    test_app();
    if (!catalogues_installed())
        GTEST_SKIP() << "Qt's own catalogues are not installed ("
                     << toolkit_translation_file(1).toStdString()
                     << " is missing; Debian's qt6-translations-l10n has them)";
    struct Case {
        l10n::Language language;
        Words words;
    };
    // The column head and the tip are the toolkit's, the answers the program's own.
    const Case cases[] = {
        {l10n::Language::de, {"Größe", "Zurück", "Abbrechen", "Öffnen", {}, {}}},
        {l10n::Language::fr, {"Taille", "Précédent", "Annuler", "Ouvrir", {}, {}}},
        {l10n::Language::en, {"Size", "Back", "Cancel", "Open", {}, {}}},
        {l10n::Language::hu, {"Méret", "Vissza", "Mégse", "Megnyitás", {}, {}}},
        {l10n::Language::en, {"Size", "Back", "Cancel", "Open", {}, {}}},
    };
    for (const Case& c : cases) {
        const int index = int(c.language);
        l10n::set_ui_language(std::uint8_t(index));
        EXPECT_EQ(use_toolkit_translation(index), c.language != l10n::Language::en);
        const Words w = dialog_words();
        const std::string code(l10n::language_code(index));
        EXPECT_EQ(w.size_column, c.words.size_column) << code;
        EXPECT_EQ(w.back_tip, c.words.back_tip) << code;
        EXPECT_EQ(w.cancel, c.words.cancel) << code;
        EXPECT_EQ(w.open, c.words.open) << code;
    }
    l10n::set_ui_language(0);
    use_toolkit_translation(0);
}

// Records what the toolkit asks its translators for; answers nothing, so the next one answers.
class AskedFor final : public QTranslator {
  public:
    mutable std::set<std::pair<std::string, std::string>> asked;
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (context && source) asked.insert({context, source});
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Qt ships no Romanian catalogue: the dialog's heads, tips and answers come from the program's
// table, and each of the dialog's own words it asks for has one.
TEST(ToolkitTranslation, RomanianTakesTheToolkitsWordsFromTheProgram) {
    test_app();
    const int ro = int(l10n::Language::ro);
    l10n::set_ui_language(std::uint8_t(ro));
    ASSERT_TRUE(use_toolkit_translation(ro));
    EXPECT_TRUE(toolkit_words_are_ours());
    AskedFor log;
    QCoreApplication::installTranslator(&log);
    const Words w = dialog_words();
    QCoreApplication::removeTranslator(&log);
    EXPECT_EQ(w.columns, QStringList({"Nume", "Dimensiune", "Tip", "Data modificării"}));
    EXPECT_EQ(w.tips, QStringList({"Înapoi", "Înainte", "Dosarul părinte", "Creează un dosar nou",
                                   "Vizualizare listă", "Vizualizare detaliată"}));
    EXPECT_EQ(w.cancel, "Anulare");
    EXPECT_EQ(w.open, "Deschide");
    // Key sequences stay as they are; everything else of the dialog's classes is worded.
    const std::set<std::string> not_words = {"Alt+Left", "Alt+Right", "Alt+Up", "Show "};
    const std::set<std::string> contexts = {"QFileDialog", "QFileSystemModel", "QPlatformTheme",
                                            "QAbstractFileIconProvider"};
    ToolkitWords ours;
    int checked = 0;
    for (const auto& [context, source] : log.asked) {
        if (!contexts.count(context) || not_words.count(source)) continue;
        ++checked;
        EXPECT_FALSE(ours.translate(context.c_str(), source.c_str(), nullptr, -1).isEmpty())
            << context << " \"" << source << "\"";
    }
    EXPECT_GT(checked, 20);
    // The replace question keeps the file's place for the toolkit to fill.
    EXPECT_EQ(
        ours.translate("QFileDialog", "%1 already exists.\nDo you want to replace it?", nullptr, -1)
            .arg("a.png"),
        QString::fromUtf8("a.png există deja.\nDoriți să îl înlocuiți?"));
    // Back in English the toolkit's own words show again.
    l10n::set_ui_language(0);
    EXPECT_FALSE(use_toolkit_translation(0));
    EXPECT_FALSE(toolkit_words_are_ours());
    EXPECT_EQ(dialog_words().size_column, "Size");
}

}  // namespace
