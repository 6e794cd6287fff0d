// The sheets on Qt by their ids: each opens over the window at its width, closes on
// "sheet-ok" and "sheet-cancel", and Escape leaves no preview on the canvas and the history
// as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/curve_editor.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app/editor/sheets/style_sheet.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "l10n/l10n.h"
#include "shell/keymap/command.h"
#include "shell/qt/commands.h"
#include "support/canvas_tools_testing.h"
#include "support/widgets_test_app.h"
#include "ui/color/color_picker.h"
#include "ui/color/custom_color.h"
#include "ui/components/popover.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/swatch_grid.h"
#include "ui/components/tooltip.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::sheets::qt {
namespace sheet_dialog_test {
namespace {

// Tests the sheets through their real Qt dialogs. A test makes a rig, opens a sheet through the
// editor's sheet host, finds its controls by object name and sends them clicks and keys. It then
// compares two sides: the sheet object from open_sheet, which holds the values, and the widgets,
// which must show them. Previews and applied pictures are read after settle(). A sheet that
// applies adds one step to the tab's single opening step, so the length of steps tells an applied
// sheet from a cancelled one.
struct QtRig : SheetRig {
    // Stands before the window because members are initialised in the order they are declared, and
    // Qt allows no QWidget before the QApplication exists.
    QApplication& app = test_app();
    // Shown at once, so that a sheet has a visible parent and the focus and visibility checks
    // work. As a member of the derived rig it is destroyed before the base part that holds the
    // editor.
    std::unique_ptr<QWidget> window = [] {
        auto w = std::make_unique<QWidget>();
        w->resize(1200, 800);
        w->show();
        return w;
    }();
    // The base part is built by now, so the editor exists. The host is installed before a test can
    // open a sheet, and picture() gives the tab that the sheets act on.
    QtRig() {
        install_sheet_host(window.get(), editor->sheets_host());
        picture();
    }
    // Looked up on each call and not kept, since a sheet can close or be replaced by another. Null
    // means that no sheet is open.
    SheetDialog* dialog() { return open_sheet_dialog(window.get()); }
    // Null when no dialog is open, when no child has the name, or when the child with that name is
    // of another class. Some tests use the last case to show which kind of widget stands behind an
    // id.
    template <class W>
    W* find(const char* id) {
        SheetDialog* d = dialog();
        return d ? d->findChild<W*>(QString::fromLatin1(id)) : nullptr;
    }
    // The event goes straight to the widget, so the window need not be active. A failed ASSERT
    // returns from this helper only and the calling test goes on, which is why the id is put in
    // the message.
    void click(const char* id) {
        auto* b = find<QWidget>(id);
        ASSERT_TRUE(b) << id;
        // A check box takes clicks on its box and label only, at its left.
        const QPoint at =
            qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }
};

// The openers of the sheets this library builds, with their widths.
struct Opener {
    const char* name;
    // Takes the editor as an argument, so that one row of the table can open its sheet in a new
    // rig on each pass.
    std::function<void(Editor&)> open;
    int width;
};
// The numbers choose the kind within a family: adjustment 1 is Levels, filter 0 is Blur and
// numeric 1 is the canvas size, as the tests further down use them.
const Opener openers[] = {
    {"adjustment", [](Editor& e) { e.sheets_host().open_adjustment_sheet(1); }, 420},
    {"filter", [](Editor& e) { e.sheets_host().open_filter_sheet(0); }, 420},
    {"refine edge",
     [](Editor& e) {
         // Put on the tab before the sheet opens, as refining works on a selection. The rectangle
         // gives left, top, right and bottom with the last two exclusive, so {2, 2, 6, 6} covers
         // pixels 2 to 5 both ways.
         e.current_tab()->selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
         e.sheets_host().open_refine_sheet();
     },
     420},
    {"fill", [](Editor& e) { e.sheets_host().open_fill_sheet(); }, 560},
    {"numeric", [](Editor& e) { e.sheets_host().open_num_sheet(1); }, 440},
    {"layer style", [](Editor& e) { e.sheets_host().open_style_sheet(); }, 440},
};

// Closing ends a sheet, so each button gets its own rig: six sheets and two buttons make twelve
// runs.
TEST(SheetDialog, EverySheetOpensAtItsWidthAndClosesOnBothButtons) {
    for (const Opener& o : openers) {
        for (const char* button : {"sheet-ok", "sheet-cancel"}) {
            QtRig r;
            o.open(*r.editor);
            SheetDialog* d = r.dialog();
            ASSERT_TRUE(d) << o.name;
            EXPECT_TRUE(d->isVisible()) << o.name;
            EXPECT_EQ(d->width(), o.width) << o.name;
            // Window modality holds back input to the windows the sheet belongs to and leaves
            // unrelated top-level windows usable. Without the system frame the dialog has to show
            // its title itself.
            EXPECT_EQ(d->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
            r.click(button);
            EXPECT_FALSE(r.editor->sheets_host().shown_sheet()) << o.name << " " << button;
            // Asks for the dialog again instead of using d, which must not be touched once the
            // sheet has closed.
            EXPECT_FALSE(r.dialog()) << o.name << " " << button;
        }
    }
}

// Sets up three things that Escape must put right: a focused button in the window, a preview that
// is proven to be there, and a history of one step. Without the check that the preview shows, its
// absence afterwards would prove nothing.
TEST(SheetDialog, EscapeLeavesNoPreviewAndTheHistoryAsItWas) {
    for (const Opener& o : openers) {
        const std::string_view name = o.name;
        if (name == "fill" || name == "numeric") continue;  // no preview to leave
        QtRig r;
        // Owned by the window through Qt's parent link, so it needs no delete and stays valid
        // until the rig goes.
        QWidget* before = new QPushButton(r.window.get());
        before->show();
        r.window->activateWindow();
        // Activation arrives through the event loop. Before that, setFocus is only remembered by
        // the window, and QApplication::focusWidget() would not return the button.
        ASSERT_TRUE(QTest::qWaitForWindowActive(r.window.get()));
        before->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), before);
        o.open(*r.editor);
        r.settle();
        // Only refine edge has this slider, so the lookup also picks the case. Its preview is a
        // selection held by the canvas tools, shown here after a change of 2, while the other
        // sheets preview a whole document as soon as they have opened.
        if (auto* refine = r.find<ui::components::Slider>("refine-3")) {
            refine->propose(2);
            r.settle();
            ASSERT_TRUE(r.editor->canvas_tools_part().preview_selection) << o.name;
        } else {
            ASSERT_TRUE(r.editor->preview_part().document())
                << o.name << ": the first preview shows";
        }
        SheetDialog* d = r.dialog();
        ASSERT_TRUE(d);
        QTest::keyClick(d, Qt::Key_Escape);
        QApplication::processEvents();
        r.settle();
        // Runs the event loop a little longer, so that a preview or a change of focus that arrives
        // late, after the sheet has closed, is caught by the checks below.
        QTest::qWait(20);
        EXPECT_FALSE(r.editor->sheets_host().shown_sheet()) << o.name;
        EXPECT_FALSE(r.editor->preview_part().document()) << o.name;
        EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection) << o.name;
        EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u) << o.name;
        // Asks the window and not the application: a window remembers its focus widget even while
        // it is not the active one, so the check does not depend on the window being active again.
        EXPECT_EQ(r.window->focusWidget(), before) << o.name << ": the focus comes back";
    }
}

// What a sheet reads: the words of its labels and buttons, sorted (a body built again comes
// after the buttons among the dialog's children).
QStringList sheet_words(const SheetDialog* d) {
    QStringList out;
    for (const QWidget* w : d->findChildren<QWidget*>()) {
        // Hidden parts stay among the children, such as the settings of an effect that is off.
        // Their words are left out because the user can't read them.
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<const QLabel*>(w))
            out << l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            out << b->text();
    }
    // Duplicates are kept, so two lists are equal only if each text also occurs equally often.
    out.sort();
    return out;
}

// The controls of the sheet's body that take the focus, in the order they were made.
std::vector<QWidget*> body_stops(const SheetDialog* d) {
    std::vector<QWidget*> out;
    // Tests one bit, so StrongFocus and WheelFocus count as well because they contain TabFocus,
    // while ClickFocus and NoFocus do not.
    for (QWidget* w : d->body()->findChildren<QWidget*>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) out.push_back(w);
    return out;
}

// A language chosen while a sheet is open (in the settings window over it) turns the whole
// sheet, title, body and buttons, into that language at once, as if it had opened in it, and
// the keys stay on the control that had them.
TEST(SheetDialog, AnOpenSheetTakesANewLanguageAtOnceAndKeepsTheKeysWhereTheyWere) {
    // A copy, so that the two sheets added here stay out of the tests that loop over the shared
    // table.
    std::vector<Opener> all(std::begin(openers), std::end(openers));
    all.push_back({"export", [](Editor& e) { e.sheets_host().open_export_sheet(); }, 520});
    all.push_back({"new picture", [](Editor& e) { e.sheets_host().open_new_sheet(); }, 560});
    for (const Opener& o : all) {
        SCOPED_TRACE(o.name);
        // The language is global and outlives a rig, so each pass starts from 0, English, and sets
        // it back at its end for the tests that compare English texts.
        l10n::set_ui_language(0);
        QStringList german;
        {
            // The reference: a sheet opened with German already chosen. The block destroys this
            // rig before the one under test is made, so the loop over all widgets below does not
            // meet its window.
            QtRig r;
            l10n::set_ui_language(1);
            o.open(*r.editor);
            r.settle();
            ASSERT_TRUE(r.dialog());
            german = sheet_words(r.dialog());
            l10n::set_ui_language(0);
        }
        QtRig r;
        o.open(*r.editor);
        r.settle();
        SheetDialog* d = r.dialog();
        ASSERT_TRUE(d && d->body());
        const QStringList english = sheet_words(d);
        // If both languages gave the same words, the comparison after the switch would pass
        // without anything having been translated.
        ASSERT_NE(english, german) << "the case shows no change";
        const std::vector<QWidget*> stops = body_stops(d);
        ASSERT_FALSE(stops.empty());
        // Takes the second control where there is one. A sheet that lost the focus and merely fell
        // back to its first control would then be noticed.
        const std::size_t held = stops.size() > 1 ? 1 : 0;
        stops[held]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(d->focusWidget(), stops[held]);

        l10n::set_ui_language(1);
        // Gives each widget the event that Qt sends when a translation changes, since the language
        // is set here through l10n and not by installing a translator.
        for (QWidget* w : QApplication::allWidgets()) {
            QEvent e(QEvent::LanguageChange);
            QApplication::sendEvent(w, &e);
        }
        QApplication::processEvents();
        // processEvents does not carry out deleteLater at this level. Without this call, controls
        // that were replaced could still be children of the dialog and be counted among its words
        // and stops.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        r.settle();
        EXPECT_EQ(sheet_words(d).join(QLatin1Char('|')).toStdString(),
                  german.join(QLatin1Char('|')).toStdString());
        // The controls may have been built again, so the pointers in stops can be stale and only
        // its size is used. The position in the order identifies the control that must hold the
        // focus.
        const std::vector<QWidget*> now = body_stops(d);
        ASSERT_EQ(now.size(), stops.size());
        EXPECT_EQ(d->focusWidget(), now[held]);
        l10n::set_ui_language(0);
    }
}

TEST(SheetDialog, TheAdjustmentSlidersAndChecksActOnTheSheet) {
    QtRig r;
    r.editor->sheets_host().open_adjustment_sheet(1);  // Levels
    auto* sheet = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(sheet);
    // The program's check row, as in the panels, not the toolkit's stock check box.
    EXPECT_FALSE(r.find<QCheckBox>("as-layer"));
    auto* as_layer = r.find<panels::qt::CheckRow>("as-layer");
    ASSERT_TRUE(as_layer && as_layer->on);
    EXPECT_TRUE(ui::components::has_tip(as_layer));
    // A click near the left edge, halfway down, where the row has its box.
    QTest::mouseClick(as_layer, Qt::LeftButton, {}, QPoint(6, as_layer->height() / 2));
    EXPECT_FALSE(sheet->as_layer());
    EXPECT_FALSE(as_layer->on) << "the row shows the sheet's state";
    auto* darkest = r.find<ui::components::Slider>("adj-sheet-0");
    ASSERT_TRUE(darkest);
    // Enters through the slider, so the check on the sheet's row shows that the two are wired
    // together.
    darkest->propose(100);
    EXPECT_FLOAT_EQ(sheet->rows()[0].value, 100);
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document());
    // The picture starts with a red of 0.2, so a lower value can only come from the raised darkest
    // input.
    EXPECT_LT(r.shown_red(), 0.2f) << "the preview darkens";
    r.click("sheet-ok");
    r.settle();
    EXPECT_LT(r.tab_red(), 0.2f);
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 2u);
}

TEST(SheetDialog, TheAdjustmentNotesFollowTheKind) {
    QtRig r;
    r.editor->sheets_host().open_adjustment_sheet(10);  // Invert colours: no settings
    EXPECT_TRUE(r.find<QWidget>("adj-sheet-none"));
    EXPECT_FALSE(r.find<QWidget>("adj-sheet-0"));
    // Opened without closing the sheet before it. The new one takes its place, and the lookups
    // that follow search the new body.
    r.editor->sheets_host().open_adjustment_sheet(5);  // Hue and saturation: a switch
    EXPECT_FALSE(r.find<QWidget>("adj-sheet-none"));
    auto* colourize = r.find<panels::qt::CheckRow>("adj-sheet-t3");
    ASSERT_TRUE(colourize);
    EXPECT_FALSE(colourize->on);
    // Calls the handler directly. The row must still end up on, so its state has to come back from
    // the sheet and not from the mouse handling.
    colourize->on_click();
    EXPECT_TRUE(colourize->on);
}

TEST(SheetDialog, TheColourSheetMarksTheCurrentSwatchAndClosesOnDone) {
    QtRig r;
    CanvasToolsTesting::tool_state(*r.editor).set_second_colour({1, 1, 1});
    // With false the sheet edits the second colour, the one set to white above and changed again
    // below.
    r.editor->sheets_host().open_color_sheet(false);
    SheetDialog* d = r.dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 380);
    EXPECT_FALSE(r.find<QWidget>("sheet-ok")) << "its own Done instead";
    auto* grid = r.find<ui::components::SwatchGrid>("colour-swatches");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->selected(), std::optional<std::size_t>(1)) << "white";
    CanvasToolsTesting::tool_state(*r.editor).set_second_colour({0.1f, 0.7f, 0.3f});
    // The colour was changed past the sheet, so the sheet is told to read it again. The grid must
    // survive this, as the same pointer is read afterwards.
    d->refresh();
    EXPECT_EQ(grid->selected(), std::nullopt) << "no swatch has the colour: none is marked";
    r.click("colour-done");
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    EXPECT_FALSE(r.dialog());
}

TEST(SheetDialog, TheNumericFieldsKeepAndAnchorActOnTheSheet) {
    QtRig r;
    r.editor->sheets_host().open_num_sheet(
        0);  // picture size of the 8 x 8 picture, proportions kept
    auto* sheet = r.open_sheet<NumSheet>();
    ASSERT_TRUE(sheet);
    // The field's input carries the field's id.
    auto* width = r.find<QLineEdit>("size-w");
    ASSERT_TRUE(width);
    r.dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.dialog()));
    width->setFocus();
    // Selects the old number so that the keys replace it; otherwise the digits would be added to
    // the 8 already there.
    width->selectAll();
    QTest::keyClicks(width, "20");
    // Tab commits and leaves the sheet open (Return would apply it).
    QTest::keyClick(width, Qt::Key_Tab);
    // Only the width was typed. With a picture of 8 x 8 the kept ratio is 1, so 20 gives a height
    // of 20 too.
    EXPECT_EQ(sheet->values(), (std::vector<double>{20, 20}));
    // The program's icon button, pressed in while the proportions are kept; its tip says which.
    EXPECT_FALSE(r.find<QPushButton>("keep"));
    auto* keep = r.find<ui::widgets::IconButton>("keep");
    ASSERT_TRUE(keep);
    // Asks for the tip as a resting pointer would and returns its title, or an empty text when no
    // tip comes up.
    const auto tip_title = [keep] {
        // The pointer leaves and comes back: a button keeps its tip away after a press.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(keep, &leave);
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), keep->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(keep, &ask);
        QWidget* tip = ui::components::shown_tip();
        auto* title = tip ? tip->findChild<QLabel*>(QStringLiteral("tip-title")) : nullptr;
        const QString text = title ? title->text() : QString();
        // The title label belongs to the tip, so its text is copied before this. Removing the tip
        // makes sure that the next call can't read an old one; deleting null does nothing.
        delete tip;
        return text;
    };
    EXPECT_TRUE(keep->selected());
    EXPECT_EQ(tip_title(), "Proportions kept");
    r.click("keep");
    EXPECT_FALSE(sheet->linked());
    EXPECT_FALSE(keep->selected());
    EXPECT_EQ(tip_title(), "Proportions free");
    r.editor->sheets_host().open_num_sheet(1);  // canvas size
    auto* canvas = r.open_sheet<NumSheet>();
    ASSERT_TRUE(canvas);
    // The anchors are numbered along the rows of a grid of three by three: 4 is column 1, row 1,
    // and 0 is column 0, row 0.
    EXPECT_TRUE(r.find<QPushButton>("anchor-4")->isChecked()) << "the centre at opening";
    r.click("anchor-0");
    EXPECT_EQ(canvas->anchor_col(), 0);
    EXPECT_EQ(canvas->anchor_row(), 0);
    EXPECT_TRUE(r.find<QPushButton>("anchor-0")->isChecked());
    EXPECT_FALSE(r.find<QPushButton>("anchor-4")->isChecked());
}

TEST(SheetDialog, TheShadowSwitchTurnsTheEffectOffAndOnWithItsStartingValues) {
    QtRig r;
    r.editor->sheets_host().open_style_sheet();
    auto* sheet = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(sheet);
    auto* opacity = r.find<ui::components::Slider>("fx-shadow-opacity");
    ASSERT_TRUE(opacity);
    // The slider counts in percent and the effect in fractions, so 30 becomes 0.3.
    opacity->propose(30);
    EXPECT_FLOAT_EQ(sheet->effects().drop_shadow->opacity, 0.3f);
    r.click("fx-shadow");
    EXPECT_FALSE(sheet->effects().drop_shadow);
    // Switching the effect off hides the slider but keeps the widget, so the same pointer can be
    // read again at the end. isVisibleTo asks about hiding below the dialog only, whatever the
    // state of the windows above.
    EXPECT_FALSE(opacity->isVisibleTo(r.dialog()));
    r.click("fx-shadow");
    ASSERT_TRUE(sheet->effects().drop_shadow);
    // The 0.3 set before is not remembered: switching on again starts from 0.55, and the slider
    // must follow to 55.
    EXPECT_FLOAT_EQ(sheet->effects().drop_shadow->opacity, 0.55f);
    EXPECT_EQ(opacity->value(), 55);
}

// Types `typed` into the number field `id` and leaves it with Tab, which commits it and leaves
// the sheet open (Return would apply the sheet too).
void type_into(QtRig& r, const char* id, const char* typed) {
    auto* field = r.find<QLineEdit>(id);
    ASSERT_TRUE(field) << id;
    r.dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.dialog()));
    // The keys of a sheet closed just before may still be on their way back to the window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Asks for the focus again on each poll, because a single request could be undone by focus
        // events that are still queued.
        field->setFocus();
        return field->hasFocus();
    })) << id;
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    // Tab must have moved on. If the field still had the focus, the number might not be committed
    // and the caller would read the old value.
    ASSERT_FALSE(field->hasFocus()) << id;
}

TEST(SheetDialog, TheOutlineSheetOpensFromItsCommandAndPaintsOnApply) {
    QtRig r;
    Editor::Tab& tab = *r.editor->current_tab();
    tab.selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1, 0, 0});
    // Edit ▸ Outline the selection… raises the command the host routes to the sheet.
    shell::qt::CommandDispatcher::instance().dispatch(
        shell::keymap::command(commands::names::Stroke), r.window.get());
    auto* sheet = r.open_sheet<NumSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->command(), NumCommand::stroke);
    EXPECT_EQ(r.find<QLabel>("sheet-title")->text(), "Outline the selection");
    type_into(r, "stroke-width", "2");
    EXPECT_EQ(sheet->values(), std::vector<double>{2});
    type_into(r, "stroke-width", "5000");
    EXPECT_EQ(sheet->values(), std::vector<double>{1000}) << "held to 1000 px";
    // Back to 1 px after the test of the limit, so that the pixel checks at the end can tell the
    // painted column from its neighbours.
    type_into(r, "stroke-width", "1");
    auto* position = r.find<ui::components::SegmentedControl>("stroke-pos");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->count(), 3u);
    EXPECT_EQ(position->selected(), 1u) << "centred at opening";
    // Segment 0 puts the line inside the selection, as the pixels below show.
    QTest::mouseClick(position->segment(0), Qt::LeftButton);
    EXPECT_EQ(sheet->choice(), 0u);
    r.click("sheet-ok");
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Outline");
    // The selection covers columns 2 to 5. A line of 1 px inside it paints column 2 with the main
    // colour, red 1, while column 3 further in and column 1 outside keep the picture's 0.2.
    EXPECT_FLOAT_EQ(r.tab_red(2, 3), 1.0f) << "a 1 px band just inside the edge";
    EXPECT_FLOAT_EQ(r.tab_red(3, 3), 0.2f);
    EXPECT_FLOAT_EQ(r.tab_red(1, 3), 0.2f);
}

TEST(SheetDialog, TheMoveAndTurnSheetKeepsItsPercentagesTogether) {
    QtRig r;
    Editor::Tab& tab = *r.editor->current_tab();
    shell::qt::CommandDispatcher::instance().dispatch(
        shell::keymap::command(commands::names::NumericTransform), r.window.get());
    auto* sheet = r.open_sheet<NumSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->command(), NumCommand::numeric_transform);
    for (const char* id : {"num-x", "num-y", "num-w", "num-h", "num-r", "keep"})
        EXPECT_TRUE(r.find<QWidget>(id)) << id;
    // The values are x, y, width and height in percent, and the turn. With the proportions kept,
    // 50 typed for the width sets the height to 50 as well.
    type_into(r, "num-w", "50");
    EXPECT_EQ(sheet->values(), (std::vector<double>{0, 0, 50, 50, 0})) << "kept together";
    r.click("keep");
    type_into(r, "num-h", "0");
    EXPECT_EQ(sheet->values(), (std::vector<double>{0, 0, 50, 0.1, 0}))
        << "free now, and never a scale of nothing";
    type_into(r, "num-r", "1000");
    type_into(r, "num-x", "-999999");
    // Both numbers were typed out of range and are held to the nearest limit: 1000 becomes 360 and
    // -999999 becomes -300000. The other values stay as they were.
    EXPECT_EQ(sheet->values(), (std::vector<double>{-300'000, 0, 50, 0.1, 360}));
    r.click("sheet-cancel");
    r.settle();
    EXPECT_EQ(tab.steps.size(), 1u) << "Cancel changes nothing";
    // Opens the same sheet by number instead of by command. Only x is typed, so the result below
    // depends on the cancelled values not coming back.
    r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::numeric_transform));
    type_into(r, "num-x", "2");
    r.click("sheet-ok");
    r.settle();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Transform");
    // Column 1 now lies left of the moved layer and is empty. Column 2 shows what was column 0,
    // with its red of 0.2.
    EXPECT_FLOAT_EQ(r.tab_red(1, 0), 0.0f) << "moved 2 px to the right";
    EXPECT_FLOAT_EQ(r.tab_red(2, 0), 0.2f);
}

TEST(SheetDialog, TheShadowColourChipOpensThePickerAndItsColourIsApplied) {
    QtRig r;
    r.editor->sheets_host().open_style_sheet();
    auto* sheet = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(sheet);
    auto* control = r.find<ui::color::CustomColor>("fx-shadow-colour-control");
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->isVisibleTo(r.dialog()));
    EXPECT_EQ(control->trigger()->color(), std::optional(ui::Rgb{0, 0, 0}));
    // The control for the glow exists from the start and is only hidden, so it can be found while
    // the effect is off.
    EXPECT_FALSE(r.find<QWidget>("fx-glow-colour")->isVisibleTo(r.dialog())) << "glow is off";
    EXPECT_TRUE(r.find<QScrollArea>("style-body"));
    r.click("fx-shadow-colour");
    ASSERT_TRUE(control->popover()->isVisible()) << "the chip opens the picker";
    control->picker()->model().set_rgb({0x20, 0x40, 0xE0});
    control->picker()->apply();
    ASSERT_TRUE(sheet->effects().drop_shadow);
    // The picker works in bytes and the effect in fractions. Blue is the third channel: 0xE0 is
    // 224, and 224 / 255 is about 0.878.
    EXPECT_FLOAT_EQ(sheet->effects().drop_shadow->colour[2], 0xE0 / 255.0f);
    EXPECT_EQ(control->trigger()->color(), std::optional(ui::Rgb{0x20, 0x40, 0xE0}));
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document()) << "the new colour is previewed";
    r.click("fx-glow");
    EXPECT_TRUE(r.find<QWidget>("fx-glow-colour")->isVisibleTo(r.dialog()));
    // Switched off again before applying, so only the shadow remains to be applied.
    r.click("fx-glow");
    r.click("sheet-ok");
    r.settle();
    Editor::Tab& tab = *r.editor->current_tab();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Layer style");
}

TEST(SheetDialog, TheCurvesSheetShowsTheCurveEditorAndItsDragsReachTheAdjustment) {
    QtRig r;
    r.editor->sheets_host().open_adjustment_sheet(2);  // Curves
    auto* sheet = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(sheet);
    auto* curve = r.find<panels::qt::CurveEditor>("sheet-curve");
    ASSERT_TRUE(curve);
    EXPECT_FALSE(r.find<QWidget>("adj-sheet-none")) << "the curve is its setting";
    EXPECT_EQ(curve->points().size(), 2u) << "the straight line";
    // Press in the middle (adds a point), drag it up, let go.
    const QPointF mid = curve->to_widget({0.5f, 0.5f});
    // The curve's own coordinates run from 0 to 1, and to_widget turns them into widget positions,
    // so the test does not depend on the editor's size.
    const QPointF up = curve->to_widget({0.5f, 0.75f});
    QTest::mousePress(curve, Qt::LeftButton, {}, mid.toPoint());
    // Built by hand so that it states what a drag looks like: no button changes during the move,
    // but the left one is held. Without the held button it would be a plain hover.
    QMouseEvent move(QEvent::MouseMove, up, curve->mapToGlobal(up), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(curve, &move);
    QTest::mouseRelease(curve, Qt::LeftButton, {}, up.toPoint());
    const auto points = sheet->curve_points();
    // The press added one point to the two ends, and the points are in order of x, so the new one
    // has index 1.
    ASSERT_EQ(points.size(), 3u);
    // The tolerance covers the rounding of the positions to whole pixels.
    EXPECT_NEAR(points[1].x, 0.5f, 0.02f);
    EXPECT_NEAR(points[1].y, 0.75f, 0.02f);
    r.settle();
    ASSERT_TRUE(r.editor->preview_part().document());
    // Switches off the separate layer, so the preview is made anew before its brightness is read.
    r.click("as-layer");
    r.settle();
    EXPECT_GT(r.shown_red(), 0.2f) << "the raised curve brightens the preview";
    r.click("sheet-ok");
    r.settle();
    EXPECT_GT(r.tab_red(), 0.2f);
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 2u);
    r.editor->sheets_host().open_adjustment_sheet(1);  // Levels has no curve
    EXPECT_FALSE(r.find<QWidget>("sheet-curve"));
}

// Opens a slider's value field by a click, types `typed` and confirms it with Return.
void type_into_slider(ui::components::Slider* s, const char* typed) {
    ASSERT_TRUE(s);
    QTest::mouseClick(s->field(), Qt::LeftButton);
    // The input belongs to the opened field, so it is fetched after the click and not used once
    // Return has closed the field.
    QLineEdit* box = s->field()->input();
    ASSERT_TRUE(box) << "the value field opens";
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(s->field()->is_open());
}

TEST(SheetDialog, ARadiusTypedIntoTheBlurSheetIsTakenOrHeldToTheRange) {
    QtRig r;
    r.editor->sheets_host().open_filter_sheet(0);  // Blur, 0 to 100 px, default 4
    auto* sheet = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(sheet);
    auto* radius = r.find<ui::components::Slider>("filter-0");
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->value(), 4);
    // What is typed, the value the sheet keeps and the text the slider shows. Typing 150 is held
    // to 100, -3 to 0, and 2.54 is rounded to the one decimal shown, 2.5.
    struct Row {
        const char* typed;
        double kept;
        const char* shown;
    } rows[] = {{"10", 10, "10 px"},    {"6", 6, "6 px"},        {"10.0", 10, "10 px"},
                {"150", 100, "100 px"}, {"2.54", 2.5, "2.5 px"}, {"-3", 0, "0 px"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        type_into_slider(radius, row.typed);
        EXPECT_FLOAT_EQ(sheet->value(0), float(row.kept));
        // The sheet stores a float, so the expected number takes the same way through float before
        // it is compared as a double.
        EXPECT_DOUBLE_EQ(radius->value(), double(float(row.kept))) << "the slider shows it";
        EXPECT_EQ(radius->display_text().toStdString(), row.shown);
    }
    // Keys move it by the shown decimal and the slider follows them too.
    radius->track()->setFocus();
    // Starts from the 0 that the last row left behind, so one step gives 0.1. A row added after
    // "-3" would change this result.
    QTest::keyClick(radius->track(), Qt::Key_Right);
    EXPECT_FLOAT_EQ(sheet->value(0), 0.1f);
    EXPECT_EQ(radius->display_text().toStdString(), "0.1 px");
}

// A number typed into "Shrink or grow" stays on the slider whether Return or Tab ends it, the
// outline follows it, and Apply grows the selection by it.
TEST(SheetDialog, AShrinkOrGrowTypedIntoRefineEdgeStaysAndApplies) {
    struct Row {
        const char* name;
        Qt::Key key;
        const char* typed;
        const char* shown;
        // The bounds of the selection after Apply, starting from {6, 6, 10, 10}. Growing by 3
        // moves each edge out to {3, 3, 13, 13}; shrinking by 2 leaves {8, 8, 8, 8}, which is
        // empty; 80 is held to 50 and covers the whole picture of 16 x 16.
        IntRect applied;
    } rows[] = {{"Return grows", Qt::Key_Return, "3", "3 px", {3, 3, 13, 13}},
                {"Tab grows", Qt::Key_Tab, "3", "3 px", {3, 3, 13, 13}},
                {"Return shrinks", Qt::Key_Return, "-2", "-2 px", {8, 8, 8, 8}},
                {"Return past the range", Qt::Key_Return, "80", "50 px", {0, 0, 16, 16}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QtRig r;
        // A larger picture than the rig's 8 x 8, so that growing by 3 does not reach the border
        // and the result shows the exact amount.
        r.picture(16).selection = ops_test::selection_with({6, 6, 10, 10}, 1.0f);
        r.editor->sheets_host().open_refine_sheet();
        auto* sheet = r.open_sheet<RefineSheet>();
        ASSERT_TRUE(sheet);
        r.dialog()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(r.dialog()));
        auto* shift = r.find<ui::components::Slider>("refine-3");
        ASSERT_TRUE(shift);
        QTest::mouseClick(shift->field(), Qt::LeftButton);
        QLineEdit* box = shift->field()->input();
        ASSERT_TRUE(box) << "the value field opens";
        box->selectAll();
        QTest::keyClicks(box, row.typed);
        QTest::keyClick(box, row.key);
        QApplication::processEvents();
        EXPECT_FALSE(shift->field()->is_open());
        EXPECT_EQ(shift->display_text().toStdString(), row.shown) << "the slider keeps it";
        // The outline is computed after the number is committed. The second look at the text makes
        // sure that its arrival does not set the slider back.
        r.settle();
        EXPECT_EQ(shift->display_text().toStdString(), row.shown) << "and after the outline";
        r.click("sheet-ok");
        r.settle();
        const auto& applied = r.editor->current_tab()->selection;
        if (row.applied.empty()) {
            // A selection shrunk to nothing may be dropped altogether or kept without content;
            // both count as empty.
            EXPECT_TRUE(!applied || applied->content_bounds().empty());
        } else {
            ASSERT_TRUE(applied);
            EXPECT_EQ(applied->content_bounds(), row.applied);
        }
    }
}

TEST(SheetDialog, LevelsMidtonesTakeATyped13AndResetToOne) {
    QtRig r;
    r.editor->sheets_host().open_adjustment_sheet(1);  // Levels
    auto* sheet = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(sheet);
    auto* mid = r.find<ui::components::Slider>("adj-sheet-1");
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->display_text().toStdString(), "1");
    type_into_slider(mid, "1.3");
    EXPECT_FLOAT_EQ(sheet->rows()[1].value, 1.3f);
    EXPECT_EQ(mid->display_text().toStdString(), "1.3");
    // Midtones keep two decimals, unlike the blur radius, so 2.05 must not be rounded to 2.1 or 2.
    type_into_slider(mid, "2.05");
    EXPECT_FLOAT_EQ(sheet->rows()[1].value, 2.05f);
    auto* reset = mid->findChild<QAbstractButton*>("reset");
    ASSERT_TRUE(reset);
    ASSERT_TRUE(reset->isVisibleTo(mid)) << "away from the default";
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(sheet->rows()[1].value, 1.0f);
    EXPECT_EQ(mid->display_text().toStdString(), "1");
}

// Tab out of a linked field commits it, and the partner it enters shows the number that gave
// it, selected so that typing replaces it.
TEST(SheetDialog, TabOutOfALinkedFieldUpdatesItsPartner) {
    QtRig r;
    // Twice as wide as high, so that a partner computed from the ratio differs from a plain copy
    // of the typed number.
    raster::Document d = ops_test::document(16, 8);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 16, 8}, {0.2f, 0.4f, 0.6f, 1}));
    // The new tab becomes the current one, so the sheet reads 16 x 8 and not the rig's picture.
    r.editor->add_document_tab(std::move(d), std::string("wide"), std::nullopt);
    r.editor->sheets_host().open_num_sheet(0);  // picture size, proportions kept: 16 x 8
    auto* sheet = r.open_sheet<NumSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(r.dialog());
    r.dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.dialog()));
    auto* width = r.find<QLineEdit>("size-w");
    auto* height = r.find<QLineEdit>("size-h");
    ASSERT_TRUE(width && height);
    width->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(width->hasFocus());
    width->selectAll();
    QTest::keyClicks(width, "40");
    QTest::keyClick(width, Qt::Key_Tab);
    // The height follows from the picture's ratio: 40 x 8 / 16 is 20.
    EXPECT_EQ(sheet->values(), (std::vector<double>{40, 20}));
    ASSERT_TRUE(height->hasFocus()) << "Tab goes on to the height";
    EXPECT_EQ(height->text().toStdString(), "20");
    EXPECT_EQ(height->selectedText().toStdString(), "20");
    // Typed without selecting first. It gives 30 only because entering the field by Tab selected
    // the 20.
    QTest::keyClicks(height, "30");
    QTest::keyClick(height, Qt::Key_Backtab);
    // The link works the other way too: 30 x 16 / 8 is 60.
    EXPECT_EQ(sheet->values(), (std::vector<double>{60, 30}));
    ASSERT_TRUE(width->hasFocus());
    EXPECT_EQ(width->text().toStdString(), "60");
    // Leaving by a click on the partner commits as well.
    width->selectAll();
    QTest::keyClicks(width, "8");
    QTest::mouseClick(height, Qt::LeftButton);
    // 8 in the width gives 8 x 8 / 16, which is 4, and the clicked height field must show it
    // although it now has the focus.
    EXPECT_EQ(sheet->values(), (std::vector<double>{8, 4}));
    EXPECT_EQ(height->text().toStdString(), "4");
    // Typing in the partner is never overwritten by a value coming in.
    height->selectAll();
    QTest::keyClicks(height, "7");
    // A width of 12 would give a height of 6, but the 7 is typed and not yet committed, so the
    // field keeps its text.
    sheet->set_value(0, 12);
    EXPECT_EQ(height->text().toStdString(), "7");
}

}  // namespace
}  // namespace sheet_dialog_test
}  // namespace corvel_app::editor::sheets::qt
