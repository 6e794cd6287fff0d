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

#include "l10n/l10n.h"
#include "support/widgets_test_app.h"
#include "ui/components/file_dialog.h"
#include "ui/components/toolkit_translation.h"

namespace {

using namespace ui::components;

struct Words {
    QString size_column, back_tip, cancel, open;
};

// What the dialog shows: the size column's head, the Back button's tip, and its two answers.
Words dialog_words() {
    QFileDialog* d = make_file_dialog(nullptr, QStringLiteral("translated-dialog"));
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setDirectory(QDir::tempPath());
    d->show();
    QApplication::processEvents();
    Words w;
    if (auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView")))
        w.size_column = tree->model()->headerData(1, Qt::Horizontal).toString();
    if (auto* back = d->findChild<QToolButton*>(QStringLiteral("backButton")))
        w.back_tip = back->toolTip();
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
        {l10n::Language::de, {"Größe", "Zurück", "Abbrechen", "Öffnen"}},
        {l10n::Language::fr, {"Taille", "Précédent", "Annuler", "Ouvrir"}},
        {l10n::Language::en, {"Size", "Back", "Cancel", "Open"}},
        {l10n::Language::hu, {"Méret", "Vissza", "Mégse", "Megnyitás"}},
        {l10n::Language::en, {"Size", "Back", "Cancel", "Open"}},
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

}  // namespace
