// The sheets on Qt by their ids: each opens over the window at its width, closes on
// "sheet-ok" and "sheet-cancel", and Escape leaves no preview on the canvas and the history
// as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/style_sheet.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "support/widgets_test_app.h"
#include "ui/components/slider.h"
#include "ui/components/swatch_grid.h"

namespace corvel_app::editor::sheets::qt {
namespace {

struct QtRig : SheetRig {
    QApplication& app = test_app();
    std::unique_ptr<QWidget> window = [] {
        auto w = std::make_unique<QWidget>();
        w->resize(1200, 800);
        w->show();
        return w;
    }();
    QtRig() {
        install_sheet_host(window.get(), editor);
        picture();
    }
    SheetDialog* dialog() { return open_sheet_dialog(window.get()); }
    template <class W>
    W* find(const char* id) {
        SheetDialog* d = dialog();
        return d ? d->findChild<W*>(QString::fromLatin1(id)) : nullptr;
    }
    void click(const char* id) {
        auto* b = find<QAbstractButton>(id);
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
    std::function<void(Editor&)> open;
    int width;
};
const Opener openers[] = {
    {"adjustment", [](Editor& e) { e.open_adjustment_sheet(1); }, 420},
    {"filter", [](Editor& e) { e.open_filter_sheet(0); }, 420},
    {"refine edge",
     [](Editor& e) {
         e.current_tab()->selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
         e.open_refine_sheet();
     },
     420},
    {"fill", [](Editor& e) { e.open_fill_sheet(); }, 560},
    {"numeric", [](Editor& e) { e.open_num_sheet(1); }, 440},
    {"layer style", [](Editor& e) { e.open_style_sheet(); }, 440},
};

TEST(SheetDialog, EverySheetOpensAtItsWidthAndClosesOnBothButtons) {
    for (const Opener& o : openers) {
        for (const char* button : {"sheet-ok", "sheet-cancel"}) {
            QtRig r;
            o.open(*r.editor);
            SheetDialog* d = r.dialog();
            ASSERT_TRUE(d) << o.name;
            EXPECT_TRUE(d->isVisible()) << o.name;
            EXPECT_EQ(d->width(), o.width) << o.name;
            EXPECT_EQ(d->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
            r.click(button);
            EXPECT_FALSE(r.editor->sheet) << o.name << " " << button;
            EXPECT_FALSE(r.dialog()) << o.name << " " << button;
        }
    }
}

TEST(SheetDialog, EscapeLeavesNoPreviewAndTheHistoryAsItWas) {
    for (const Opener& o : openers) {
        const std::string_view name = o.name;
        if (name == "fill" || name == "numeric") continue;  // no preview to leave
        QtRig r;
        QWidget* before = new QPushButton(r.window.get());
        before->show();
        r.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(r.window.get()));
        before->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), before);
        o.open(*r.editor);
        r.settle();
        if (auto* refine = r.find<ui::components::Slider>("refine-3")) {
            refine->propose(2);
            r.settle();
            ASSERT_TRUE(r.editor->preview_selection) << o.name;
        } else {
            ASSERT_TRUE(r.editor->preview_document) << o.name << ": the first preview shows";
        }
        SheetDialog* d = r.dialog();
        ASSERT_TRUE(d);
        QTest::keyClick(d, Qt::Key_Escape);
        QApplication::processEvents();
        r.settle();
        QTest::qWait(20);
        EXPECT_FALSE(r.editor->sheet) << o.name;
        EXPECT_FALSE(r.editor->preview_document) << o.name;
        EXPECT_FALSE(r.editor->preview_selection) << o.name;
        EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u) << o.name;
        EXPECT_EQ(r.window->focusWidget(), before) << o.name << ": the focus comes back";
    }
}

TEST(SheetDialog, TheAdjustmentSlidersAndChecksActOnTheSheet) {
    QtRig r;
    r.editor->open_adjustment_sheet(1);  // Levels
    auto* sheet = r.open_sheet<AdjustSheet>();
    ASSERT_TRUE(sheet);
    auto* as_layer = r.find<QCheckBox>("as-layer");
    ASSERT_TRUE(as_layer && as_layer->isChecked());
    QTest::mouseClick(as_layer, Qt::LeftButton, {}, QPoint(6, as_layer->height() / 2));
    EXPECT_FALSE(sheet->as_layer());
    auto* darkest = r.find<ui::components::Slider>("adj-sheet-0");
    ASSERT_TRUE(darkest);
    darkest->propose(100);
    EXPECT_FLOAT_EQ(sheet->rows()[0].value, 100);
    r.settle();
    ASSERT_TRUE(r.editor->preview_document);
    EXPECT_LT(r.shown_red(), 0.2f) << "the preview darkens";
    r.click("sheet-ok");
    r.settle();
    EXPECT_LT(r.tab_red(), 0.2f);
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 2u);
}

TEST(SheetDialog, TheAdjustmentNotesFollowTheKind) {
    QtRig r;
    r.editor->open_adjustment_sheet(10);  // Invert colours: no settings
    EXPECT_TRUE(r.find<QWidget>("adj-sheet-none"));
    EXPECT_FALSE(r.find<QWidget>("adj-sheet-0"));
    r.editor->open_adjustment_sheet(5);  // Hue and saturation: a switch
    EXPECT_FALSE(r.find<QWidget>("adj-sheet-none"));
    EXPECT_TRUE(r.find<QCheckBox>("adj-sheet-t3"));
}

TEST(SheetDialog, TheColourSheetMarksTheCurrentSwatchAndClosesOnDone) {
    QtRig r;
    r.editor->second_colour = {1, 1, 1};
    r.editor->open_color_sheet(false);
    SheetDialog* d = r.dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 380);
    EXPECT_FALSE(r.find<QWidget>("sheet-ok")) << "its own Done instead";
    auto* grid = r.find<ui::components::SwatchGrid>("colour-swatches");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->selected(), std::optional<std::size_t>(1)) << "white";
    r.editor->second_colour = {0.1f, 0.7f, 0.3f};
    d->refresh();
    EXPECT_EQ(grid->selected(), std::nullopt) << "no swatch has the colour: none is marked";
    r.click("colour-done");
    EXPECT_FALSE(r.editor->sheet);
    EXPECT_FALSE(r.dialog());
}

TEST(SheetDialog, TheNumericFieldsKeepAndAnchorActOnTheSheet) {
    QtRig r;
    r.editor->open_num_sheet(0);  // picture size of the 8 x 8 picture, proportions kept
    auto* sheet = r.open_sheet<NumSheet>();
    ASSERT_TRUE(sheet);
    // The field's input carries the field's id.
    auto* width = r.find<QLineEdit>("size-w");
    ASSERT_TRUE(width);
    width->selectAll();
    QTest::keyClicks(width, "20");
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(sheet->values(), (std::vector<double>{20, 20}));
    auto* keep = r.find<QPushButton>("keep");
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->toolTip(), "Proportions kept");
    r.click("keep");
    EXPECT_FALSE(sheet->linked());
    EXPECT_EQ(keep->toolTip(), "Proportions free");
    r.editor->open_num_sheet(1);  // canvas size
    auto* canvas = r.open_sheet<NumSheet>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(r.find<QPushButton>("anchor-4")->isChecked()) << "the centre at opening";
    r.click("anchor-0");
    EXPECT_EQ(canvas->anchor_col(), 0);
    EXPECT_EQ(canvas->anchor_row(), 0);
    EXPECT_TRUE(r.find<QPushButton>("anchor-0")->isChecked());
    EXPECT_FALSE(r.find<QPushButton>("anchor-4")->isChecked());
}

TEST(SheetDialog, TheShadowSwitchTurnsTheEffectOffAndOnWithItsStartingValues) {
    QtRig r;
    r.editor->open_style_sheet();
    auto* sheet = r.open_sheet<StyleSheet>();
    ASSERT_TRUE(sheet);
    auto* opacity = r.find<ui::components::Slider>("fx-shadow-opacity");
    ASSERT_TRUE(opacity);
    opacity->propose(30);
    EXPECT_FLOAT_EQ(sheet->effects().drop_shadow->opacity, 0.3f);
    r.click("fx-shadow");
    EXPECT_FALSE(sheet->effects().drop_shadow);
    EXPECT_FALSE(opacity->isVisibleTo(r.dialog()));
    r.click("fx-shadow");
    ASSERT_TRUE(sheet->effects().drop_shadow);
    EXPECT_FLOAT_EQ(sheet->effects().drop_shadow->opacity, 0.55f);
    EXPECT_EQ(opacity->value(), 55);
}

}  // namespace
}  // namespace corvel_app::editor::sheets::qt
