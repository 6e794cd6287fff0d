// The picture sheets on Qt by their ids: export, new picture, select by colour, load selection,
// the palette, the shortcut card and the font sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/sheets/export_sheet.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/editor/sheets/new_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app/editor/tool_options_editing.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "l10n/l10n.h"
#include "shell/qt/commands.h"
#include "support/canvas_tools_testing.h"
#include "support/tip_probe.h"
#include "support/widgets_test_app.h"
#include "ui/color/custom_color.h"
#include "ui/components/fit_label.h"
#include "ui/components/program_style.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::sheets::qt {
namespace picture_sheets_test {
namespace {

// Adds a real window to the rig. The base is built first and destroyed last, so the window and the
// dialogs in it go while the editor is still there.
struct QtRig : SheetRig {
    // Comes before the window, because Qt needs an application before any widget is made.
    QApplication& app = test_app();
    std::unique_ptr<QWidget> window = [] {
        auto w = std::make_unique<QWidget>();
        w->resize(1200, 800);
        // Shown at once, because a widget counts as visible only when all its parents are, and the
        // tests below ask for visibility.
        w->show();
        return w;
    }();
    QtRig() {
        // The host is tied to the window and the editor's sheets here, before any test opens a
        // sheet, so each opened sheet gets its dialog in this window.
        install_sheet_host(window.get(), editor->sheets_host());
        picture();
    }
    SheetDialog* dialog() { return open_sheet_dialog(window.get()); }
    template <class W>
    W* find(const QString& id) {
        // Null both when no dialog is open and when it has no such child. Ids are Qt object names,
        // so a removed row and a closed sheet look the same here.
        SheetDialog* d = dialog();
        return d ? d->findChild<W*>(id) : nullptr;
    }
    void click(const QString& id) {
        // Takes any widget, so rows and segments can be clicked as well as buttons. A missing id
        // fails the test but leaves this helper only, and the test's next line still runs.
        auto* b = find<QWidget>(id);
        ASSERT_TRUE(b) << id.toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
};

TEST(PictureSheets, ExportControlsByIdAndTheEstimate) {
    QtRig r;
    r.editor->sheets_host().open_export_sheet();
    auto* sheet = r.open_sheet<ExportSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(r.dialog()->width(), 520);
    ASSERT_TRUE(r.find<QWidget>("export-format"));
    // The control exists from the start and is only hidden, so it is found but not visible.
    EXPECT_FALSE(r.find<QWidget>("export-quality")->isVisible());
    EXPECT_FALSE(r.find<QWidget>("export-matte-row")->isVisible());
    sheet->choose_format(1);  // JPEG: quality and matte show
    EXPECT_TRUE(r.find<QWidget>("export-quality")->isVisible());
    EXPECT_TRUE(r.find<QWidget>("export-matte")->isVisible());
    // The value goes in at the slider and is read from the sheet's settings, which shows that the
    // two are joined.
    r.find<ui::components::Slider>("export-quality")->propose(70);
    EXPECT_EQ(sheet->settings.quality, 70);
    // The slider counts in percent and the setting is a factor, so 50 becomes 0.5.
    r.find<ui::components::Slider>("export-scale")->propose(50);
    EXPECT_FLOAT_EQ(sheet->settings.scale, 0.5f);
    // The estimate is worked out in the background and is absent until the waiting jobs have run.
    r.settle();
    ASSERT_TRUE(sheet->estimate());
    auto* size = r.find<QLabel>("export-size");
    ASSERT_TRUE(size);
    // The 8 x 8 picture at half scale gives 4 x 4. Only the start of the line is compared, so the
    // encoded size may vary.
    EXPECT_TRUE(size->text().startsWith(QString::fromUtf8("4 \u00d7 4 px, about ")))
        << size->text().toStdString();
    r.click("sheet-cancel");
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
}

TEST(PictureSheets, NewPictureHighlightsItsPresetAndCreates) {
    QtRig r;
    r.editor->sheets_host().open_new_sheet();
    ASSERT_TRUE(r.dialog());
    EXPECT_EQ(r.dialog()->width(), 560);
    // Preset 4 is the one marked when the sheet opens. Choosing another has to move the mark, not
    // add a second.
    EXPECT_TRUE(r.find<QWidget>("new-size-4")->property("highlighted").toBool());
    r.click("new-size-6");
    EXPECT_TRUE(r.find<QWidget>("new-size-6")->property("highlighted").toBool());
    EXPECT_FALSE(r.find<QWidget>("new-size-4")->property("highlighted").toBool());
    ASSERT_TRUE(r.find<QWidget>("new-w"));
    ASSERT_TRUE(r.find<QWidget>("new-bg"));
    auto* name = r.find<QLineEdit>("new-name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->placeholderText(), "Untitled");
    // The blanks at both ends and the slash are dropped from the name and the ending is added,
    // which gives "PosterA.psd".
    QTest::keyClicks(name, "  Poster/A  ");
    // Counted beforehand because the rig already has a tab open for its own picture.
    const std::size_t tabs = r.editor->tabs.size();
    r.click("sheet-ok");
    ASSERT_EQ(r.editor->tabs.size(), tabs + 1);
    EXPECT_EQ(r.editor->current_tab()->record.name, "PosterA.psd");
    // The width and resolution come from preset 6, so the click changed the values and not just
    // the mark.
    EXPECT_EQ(r.editor->current_tab()->document().width, 2480u);
    EXPECT_EQ(r.editor->current_tab()->document().resolution, 300.0);
}

// The eight size cards stand inside the 560 px sheet in every language, four a row; a name too
// long for its card ends in "…" and is whole in the card's tip, and English names are whole.
TEST(PictureSheets, NewPictureCardsFitTheSheetInEveryLanguage) {
    for (int language = 0; language < l10n::language_count; ++language) {
        // Set before the rig is built, so that the sheet's texts are made in this language. It
        // holds for the whole program, so the first language is put back after the loop.
        l10n::set_ui_language(std::uint8_t(language));
        QtRig r;
        r.editor->sheets_host().open_new_sheet();
        ASSERT_TRUE(r.dialog());
        // Lets the layout take place; before that the cards' positions and widths mean nothing.
        QApplication::processEvents();
        const char* code = l10n::language_code(language).data();
        const auto presets = new_picture_size_presets();
        for (std::size_t k = 0; k < presets.size(); ++k) {
            auto* card = r.find<QPushButton>(QStringLiteral("new-size-%1").arg(k));
            ASSERT_TRUE(card) << code << k;
            const QWidget* body = card->parentWidget();
            // The card's right edge is measured in its parent's coordinates, where the parent's
            // width is the limit.
            EXPECT_LE(card->mapTo(body, QPoint(card->width(), 0)).x(), body->width())
                << code << " card " << k;
            const QString name = QString::fromStdString(presets[k].label);
            // The name is the card's first line and the pixel size its last, so the text is split
            // at the line breaks.
            const QString line = card->text().section(QLatin1Char('\n'), 0, 0);
            if (language == 0) {
                EXPECT_EQ(line, name) << "card " << k;
            }
            // A first line that differs from the preset's name has been shortened, and then the
            // tip has to give the full name.
            if (line != name) {
                EXPECT_TRUE(line.endsWith(QChar(0x2026))) << code << " card " << k;
                EXPECT_EQ(test_support::requested_tip_title(card), presets[k].label)
                    << code << " card " << k;
            }
            // Each line is measured in the card's own font and has to leave 22 px of the card's
            // width free.
            for (const QString& shown : card->text().split(QLatin1Char('\n')))
                EXPECT_LE(card->fontMetrics().horizontalAdvance(shown), card->width() - 22)
                    << code << " card " << k << ": " << shown.toStdString();
            EXPECT_TRUE(card->text().endsWith(
                QString::fromStdString(pixel_size_text(presets[k].width, presets[k].height))))
                << code << " card " << k;
        }
    }
    l10n::set_ui_language(0);
}

TEST(PictureSheets, SelectByColourEntriesHintAndInvert) {
    QtRig r;
    // The same colour that picture() fills the layer with, so a match against the main colour
    // covers the whole layer.
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0.2f, 0.4f, 0.6f});
    r.editor->sheets_host().open_colour_range_sheet();
    auto* sheet = r.open_sheet<RangeSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(r.find<QWidget>("range-0"));
    EXPECT_TRUE(r.find<QWidget>("range-hint")->isVisible());
    r.settle();
    ASSERT_TRUE(r.editor->canvas_tools_part().preview_selection);  // the first preview shows
    // The hint belongs to the first entry and goes away when another is chosen.
    r.click("range-1");
    EXPECT_EQ(sheet->values.range, 1);
    EXPECT_FALSE(r.find<QWidget>("range-hint")->isVisible());
    r.find<ui::components::Slider>("range-tol")->propose(120);
    EXPECT_EQ(sheet->values.tolerance, 120);
    r.click("range-invert");
    EXPECT_TRUE(sheet->values.invert);
    // The changed values get their finished preview before the cancel, so there is a mask on the
    // canvas for it to remove. The tab's one step is the opening of the picture.
    r.settle();
    r.click("sheet-cancel");
    EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection);
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u);
}

TEST(PictureSheets, LoadSelectionRowsAndHow) {
    QtRig r;
    r.editor->sheets_host().open_load_selection_sheet();
    auto* sheet = r.open_sheet<LoadSelectionSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(r.dialog()->width(), 400);
    ASSERT_TRUE(r.find<QWidget>("load-source-0"));
    r.click("load-source-2");
    EXPECT_EQ(sheet->selected, 2u);
    ASSERT_TRUE(r.find<QWidget>("load-how"));
    r.click("sheet-ok");
    // The selection is loaded by a background job, so its step is not there until the jobs have
    // run.
    r.settle();
    EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Load selection");
}

// The four ways to combine a loaded selection read whole across the sheet in every language:
// the longer words (German "Überschneiden", Hungarian "Hozzáadás") take room from the shorter.
TEST(PictureSheets, LoadSelectionWaysReadWhole) {
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        QtRig r;
        r.editor->sheets_host().open_load_selection_sheet();
        ASSERT_TRUE(r.dialog());
        // The labels need their final widths before they can tell whether their text fits.
        r.dialog()->show();
        r.settle();
        auto* how = r.find<ui::components::SegmentedControl>("load-how");
        ASSERT_TRUE(how);
        ASSERT_EQ(how->count(), 4u);
        for (std::size_t i = 0; i < how->count(); ++i) {
            auto* label = how->segment(i)->findChild<ui::components::FitLabel*>();
            ASSERT_TRUE(label) << i;
            // The label itself reports whether its text is wider than the room it was given.
            EXPECT_FALSE(label->flags().overflowing)
                << language << " " << label->text().toStdString() << " in " << label->width();
            // The segments stay inside the track, side by side.
            const QRect seg = how->segment(i)->geometry();
            EXPECT_GE(seg.left(), 0);
            EXPECT_LE(seg.right(), how->width());
            if (i > 0) {
                // Strictly greater, because QRect's right() is the last pixel inside: a segment
                // ending at 99 is followed by one that may begin at 100.
                EXPECT_GT(seg.left(), how->segment(i - 1)->geometry().right());
            }
        }
    }
    l10n::set_ui_language(0);
}

TEST(PictureSheets, PaletteEnterClosesAndRunsTheFirstRow) {
    QtRig r;
    r.editor->sheets_host().open_command_palette();
    ASSERT_TRUE(r.find<QWidget>("command-0"));
    EXPECT_TRUE(r.find<QWidget>("command-11"));
    auto* search = r.find<QLineEdit>("palette-search");
    ASSERT_TRUE(search);
    QTest::keyClicks(search, "zzqq");
    // Rows that do not match are taken away, not hidden, so the first row's id is no longer found.
    EXPECT_FALSE(r.find<QWidget>("command-0"));
    EXPECT_TRUE(r.find<QWidget>("palette-none")->isVisible());
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(r.editor->sheets_host().shown_sheet());  // nothing matches: stays open
    // The box is emptied first, as typed keys are added to what it already holds.
    search->clear();
    QTest::keyClicks(search, "keyboard");
    ASSERT_TRUE(r.find<QWidget>("command-0"));
    ASSERT_EQ(r.open_sheet<PaletteSheet>()->query(), "keyboard");
    // Qt gives the main key and the keypad's key different codes, Key_Return and Key_Enter, so
    // both are tried in this test.
    QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter
    // Lets whatever the key press left in Qt's event queue run before the shown sheet is looked
    // at.
    QApplication::processEvents();
    // The palette closed first; the command it ran opened the shortcut card in its place.
    ASSERT_TRUE(r.editor->sheets_host().shown_sheet());
    EXPECT_EQ(r.editor->sheets_host().shown_sheet()->kind(), SheetKind::shortcuts);
}

TEST(PictureSheets, ShortcutCardAndDone) {
    QtRig r;
    r.editor->sheets_host().open_shortcut_sheet();
    ASSERT_TRUE(r.dialog());
    EXPECT_EQ(r.dialog()->width(), 620);
    ASSERT_TRUE(r.find<QScrollArea>("shortcut-list"));
    // Rows are numbered from 0, so 41 being there and 42 missing means 42 shortcuts. The card has
    // its own Done button and no confirm button.
    EXPECT_TRUE(r.find<QWidget>("shortcut-41"));
    EXPECT_FALSE(r.find<QWidget>("shortcut-42"));
    EXPECT_FALSE(r.find<QWidget>("sheet-ok"));
    r.click("shortcuts-done");
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
}

// In every language each shortcut's key keeps clear of the list's scroll bar, whole inside the
// list's view, and its name is whole or cut with "…".
TEST(PictureSheets, ShortcutKeysStayClearOfTheScrollBar) {
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        QtRig r;
        ui::apply_theme(false);  // the program's style, which draws the floating bar
        r.editor->sheets_host().open_shortcut_sheet();
        ASSERT_TRUE(r.dialog());
        r.dialog()->show();
        QApplication::processEvents();
        auto* list = r.find<QScrollArea>("shortcut-list");
        ASSERT_TRUE(list);
        const QWidget* view = list->viewport();
        // The program's thin bar floats over the list's edge; the key caps end left of it.
        const QScrollBar* bar = list->verticalScrollBar();
        EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar),
                  ui::components::overlay_scrollbar_width);
        // The bar's left edge in the view's coordinates: both are mapped into the list and
        // subtracted. With the bar hidden, the view's full width is the limit.
        const int bar_left = bar->isVisible() ? bar->mapTo(list, QPoint(0, 0)).x() -
                                                    view->mapTo(list, QPoint(0, 0)).x()
                                              : view->width();
        int keys = 0;
        // Goes on until an id is not found, so the number of rows need not be known here.
        for (int i = 0; QWidget* cell = r.find<QWidget>(qPrintable(QString("shortcut-%1").arg(i)));
             ++i) {
            for (QLabel* key : cell->findChildren<QLabel*>()) {
                // A cell holds one label with the shortcut's name, and its other labels are the
                // keys.
                if (key->objectName() == "shortcut-label") continue;
                const QRect at(key->mapTo(view, QPoint(0, 0)), key->size());
                // Since right() is the last pixel inside, a view 400 px wide allows a key to reach
                // pixel 396 at most.
                EXPECT_LE(at.right() + 4, view->width()) << language << " " << i;
                EXPECT_LT(at.right(), bar_left) << language << " " << i;
                // A key narrower than its size hint would have its text cut.
                EXPECT_GE(key->width(), key->sizeHint().width()) << language << " " << i;
                ++keys;
            }
        }
        // Makes sure the loop really measured keys; with no rows found, every check inside it
        // would have been skipped.
        EXPECT_GE(keys, 40) << language;
    }
    l10n::set_ui_language(0);
}

TEST(PictureSheets, AFontRowSetsTheTextFontAndClosesTheSheet) {
    QtRig r;
    // A fixed list given before the sheet opens, so the rows do not depend on the fonts installed
    // on the machine.
    r.editor->sheets_host().keep_font_families(std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"DejaVu Sans", "DejaVu Serif", "Noto Sans"}));
    r.editor->sheets_host().open_font_sheet();
    ASSERT_TRUE(r.dialog());
    EXPECT_EQ(r.dialog()->width(), 420);
    auto* search = r.find<QLineEdit>("font-search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), "Search fonts");
    // The search ignores case. Only "DejaVu Serif" contains the word, and the rows are numbered
    // anew, so it becomes font-0 and there is no font-1.
    QTest::keyClicks(search, "SERIF");
    EXPECT_FALSE(r.find<QWidget>("font-1"));
    QTest::keyClick(search, Qt::Key_Return);  // Enter does nothing
    EXPECT_TRUE(r.editor->sheets_host().shown_sheet());
    // Looked up after the search, since the rows change as the text does.
    auto* row = r.find<QPushButton>("font-0");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "DejaVu Serif");
    EXPECT_EQ(row->font().pixelSize(), 15);
    // Clears any request already waiting, so that the one found below comes from the click.
    r.editor->canvas_tools().drop_text_style_request();
    r.click("font-0");
    EXPECT_EQ(r.editor->tool_settings().text_font, "DejaVu Serif");
    EXPECT_TRUE(r.editor->canvas_tools_part().text_style_pending);
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
}

// The options bar's font button opens the font sheet; the bar's other buttons still reach the
// owner installed before the sheets were.
TEST(PictureSheets, TheBarsFontButtonOpensTheFontSheet) {
    std::vector<std::string> passed_on;
    // Installed before the rig, whose sheet host takes the font button for itself and hands other
    // ids on to the handler it finds here.
    install_tool_bar_buttons(
        [&](const ToolBarParts&, std::string_view id) { passed_on.emplace_back(id); });
    {
        // The inner block ends the editor and its window before the handler is taken out.
        QtRig r;
        r.editor->sheets_host().keep_font_families(std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"Noto Sans"}));
        // Shares ownership of the editor but points at its canvas tools, so the bindings made from
        // it keep the whole editor alive.
        const std::shared_ptr<CanvasTools> tools(r.editor, &r.editor->canvas_tools());
        tasks::action_binding(tools, "font-family")();
        EXPECT_TRUE(dynamic_cast<FontSheet*>(r.editor->sheets_host().shown_sheet().get()));
        EXPECT_TRUE(passed_on.empty());
        // An id the sheets do not handle reaches the earlier handler, and just once.
        tasks::action_binding(tools, "path-fill")();
        EXPECT_EQ(passed_on, (std::vector<std::string>{"path-fill"}));
    }
    // The handler refers to the local list by reference, so it is replaced with an empty one
    // before that list goes.
    install_tool_bar_buttons({});
}

}  // namespace
}  // namespace picture_sheets_test
}  // namespace corvel_app::editor::sheets::qt
