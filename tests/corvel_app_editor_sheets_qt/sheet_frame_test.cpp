// Every sheet stands in the one sheet frame: the card "sheet-frame" holding its title, body and
// buttons, the scrim "sheet-scrim" over the window while it shows (leaving the canvas clear for
// the sheets that preview there), the program's buttons, and, where no compositor blends
// windows (offscreen, like a bare X server), a window cut to the card's round corners; Tab goes
// through a scroller to its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <optional>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"
#include "ui/components/compositing.h"
#include "ui/components/program_style.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::sheets::qt {
namespace sheet_frame_test {
namespace {

struct FrameRig : SheetRig {
    QApplication& app = test_app();
    std::unique_ptr<QWidget> window = [] {
        ui::apply_theme(false);
        auto w = std::make_unique<QWidget>();
        w->resize(1200, 800);
        auto* canvas = new QWidget(w.get());
        canvas->setObjectName(QStringLiteral("canvas"));
        canvas->setGeometry(100, 80, 800, 600);
        w->show();
        return w;
    }();
    FrameRig() {
        install_sheet_host(window.get(), editor->sheets_host());
        picture();
    }
    SheetDialog* dialog() { return open_sheet_dialog(window.get()); }
};

struct Opener {
    const char* name;
    std::function<void(Editor&)> open;
    bool button_row;
    bool canvas_clear;
};
const Opener every_sheet[] = {
    {"colour", [](Editor& e) { e.sheets_host().open_color_sheet(true); }, false, false},
    {"colour range", [](Editor& e) { e.sheets_host().open_colour_range_sheet(); }, true, true},
    {"layer style", [](Editor& e) { e.sheets_host().open_style_sheet(); }, true, true},
    {"adjustment", [](Editor& e) { e.sheets_host().open_adjustment_sheet(1); }, true, true},
    {"export", [](Editor& e) { e.sheets_host().open_export_sheet(); }, true, false},
    {"filter", [](Editor& e) { e.sheets_host().open_filter_sheet(0); }, true, true},
    {"refine edge",
     [](Editor& e) {
         e.current_tab()->selection = ops_test::selection_with({2, 2, 6, 6}, 1.0f);
         e.sheets_host().open_refine_sheet();
     },
     true, true},
    {"palette", [](Editor& e) { e.sheets_host().open_command_palette(); }, false, false},
    {"shortcuts", [](Editor& e) { e.sheets_host().open_shortcut_sheet(); }, false, false},
    {"load selection", [](Editor& e) { e.sheets_host().open_load_selection_sheet(); }, true, false},
    {"new picture", [](Editor& e) { e.sheets_host().open_new_sheet(); }, true, false},
    {"numeric", [](Editor& e) { e.sheets_host().open_num_sheet(1); }, true, false},
    {"fill", [](Editor& e) { e.sheets_host().open_fill_sheet(); }, true, false},
    {"font",
     [](Editor& e) {
         e.sheets_host().keep_font_families(std::make_shared<const std::vector<std::string>>(
             std::vector<std::string>{"DejaVu Sans", "DejaVu Serif"}));
         e.sheets_host().open_font_sheet();
     },
     false, false},
};

QColor pixel(QWidget* w, QPoint at) {
    return w->grab().toImage().pixelColor(at);
}

// The scrollers in `d` that Tab stops on although they hold controls of their own: a stop that
// shows no ring, where Tab should go on to the first control (the scroller follows the focus).
QStringList scrollers_stopping_tab(QWidget* d) {
    QStringList out;
    for (QScrollArea* area : d->findChildren<QScrollArea*>()) {
        if (!(area->focusPolicy() & Qt::TabFocus) || !area->widget()) continue;
        for (QWidget* inside : area->widget()->findChildren<QWidget*>())
            if (inside->focusPolicy() & Qt::TabFocus) {
                out << area->objectName();
                break;
            }
    }
    return out;
}

// The scrollers in `d` that are Tab stops (of text alone, which the arrow keys scroll) but show
// no ring when the keys give them the focus.
QStringList scrollers_without_ring(QWidget* d) {
    QStringList out;
    for (QScrollArea* area : d->findChildren<QScrollArea*>()) {
        if (!(area->focusPolicy() & Qt::TabFocus) || !area->isVisible()) continue;
        d->activateWindow();
        area->clearFocus();
        QTest::keyClick(d, Qt::Key_Shift);  // the last input is a key
        QApplication::processEvents();
        // The scroller and the room round it, where its ring stands.
        const QRect round(area->mapTo(d, QPoint(0, 0)), area->size());
        const QImage plain = d->grab(round.adjusted(-6, -6, 6, 6)).toImage();
        area->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (d->grab(round.adjusted(-6, -6, 6, 6)).toImage() == plain) out << area->objectName();
        area->clearFocus();
    }
    return out;
}

// A sheet stands in the middle of its window unless it would hide most of the picture; then
// it stands beside it where it hides the least, inside the window.
TEST(SheetFrame, ASheetStandsWhereThePictureStaysInSight) {
    const QRect tall(100, 50, 1600, 1000), low(0, 0, 1600, 600);
    const QSize sheet(560, 300);
    struct Case {
        const char* name;
        QRect window, picture;
        QPoint at;
    } cases[] = {
        {"no picture: the middle", tall, {}, {620, 400}},
        {"a picture filling the window: the middle", tall, {150, 120, 1300, 860}, {620, 400}},
        {"half of it hidden at most: the middle", tall, {620, 250, 560, 300}, {620, 400}},
        {"a picture outside the window: the middle", tall, {0, 0, 90, 40}, {620, 400}},
        {"a small picture behind the middle: above it", tall, {750, 450, 300, 200}, {620, 138}},
        {"too high for above: below it", tall, {750, 300, 300, 400}, {620, 712}},
        {"no room above or below: beside it", low, {700, 150, 300, 300}, {128, 150}},
        // The window of a 1920 x 1080 screen at scale 2: no side has room for the whole sheet.
        {"a small window: beside the picture, clear of the window's edge",
         {0, 0, 960, 540},
         {250, 100, 460, 340},
         {12, 120}},
        {"a window not much wider than the sheet: centred across it, below the picture",
         {0, 0, 570, 540},
         {100, 150, 300, 100},
         {5, 228}},
    };
    const int m = ui::components::sheet_edge_margin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = ui::components::sheet_position(c.window, sheet, c.picture);
        EXPECT_EQ(at, c.at);
        EXPECT_TRUE(c.window.contains(QRect(at, sheet))) << "inside the window";
        // Clear of the window's edges wherever the window has room for that.
        const int across =
            std::min(at.x() - c.window.left(), c.window.right() + 1 - at.x() - sheet.width());
        const int down =
            std::min(at.y() - c.window.top(), c.window.bottom() + 1 - at.y() - sheet.height());
        if (c.window.width() >= sheet.width() + 2 * m) {
            EXPECT_GE(across, m);
        }
        if (c.window.height() >= sheet.height() + 2 * m) {
            EXPECT_GE(down, m);
        }
    }
}

TEST(SheetFrame, EverySheetStandsInTheOneFrameWithTheScrimBehindIt) {
    ui::components::set_window_compositing_for_tests(false);
    for (const Opener& o : every_sheet) {
        FrameRig r;
        o.open(*r.editor);
        QApplication::processEvents();
        SheetDialog* d = r.dialog();
        ASSERT_TRUE(d) << o.name;
        auto* frame = d->findChild<QWidget*>(QStringLiteral("sheet-frame"));
        ASSERT_TRUE(frame) << o.name;
        EXPECT_TRUE(ui::components::is_sheet_card(frame)) << o.name;
        EXPECT_EQ(d->frame(), frame) << o.name;
        // Title and body are the card's: nothing of the sheet stands outside it.
        auto* title = d->findChild<QWidget*>(QStringLiteral("sheet-title"));
        ASSERT_TRUE(title) << o.name;
        EXPECT_TRUE(frame->isAncestorOf(title)) << o.name;
        // A sheet without a title (the command search) starts with its body at the card's
        // padding, without a blank title line above it.
        if (static_cast<QLabel*>(title)->text().isEmpty()) {
            EXPECT_FALSE(title->isVisibleTo(d)) << o.name;
            if (d->body()) {
                EXPECT_LE(d->body()->mapTo(frame, QPoint(0, 0)).y(), 24) << o.name;
            }
        }
        if (d->body()) {
            EXPECT_TRUE(frame->isAncestorOf(d->body())) << o.name;
        }
        // Without a compositor the window is the card, cut to its corners.
        EXPECT_FALSE(d->testAttribute(Qt::WA_TranslucentBackground)) << o.name;
        EXPECT_EQ(frame->geometry(), d->rect()) << o.name;
        const QRegion shape = d->mask();
        EXPECT_TRUE(shape.contains(d->rect().center())) << o.name;
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << o.name << ": square corner";
        EXPECT_FALSE(shape.contains(QPoint(d->width() - 1, d->height() - 1))) << o.name;
        EXPECT_TRUE(shape.contains(QPoint(ui::components::sheet_radius, 1))) << o.name;
        // The scrim covers the window under the sheet; a previewing sheet leaves the canvas clear.
        auto* scrim = r.window->findChild<QWidget*>(QStringLiteral("sheet-scrim"));
        ASSERT_TRUE(scrim) << o.name;
        EXPECT_TRUE(scrim->isVisible()) << o.name;
        EXPECT_EQ(scrim->geometry(), r.window->rect()) << o.name;
        const QColor over_chrome = pixel(r.window.get(), QPoint(20, 20));
        const QColor bare = r.window->palette().color(QPalette::Window);
        EXPECT_NE(over_chrome, bare) << o.name << ": the chrome is dimmed";
        if (o.canvas_clear)
            EXPECT_EQ(pixel(r.window.get(), QPoint(150, 120)), bare) << o.name;
        else
            EXPECT_EQ(pixel(r.window.get(), QPoint(150, 120)), over_chrome) << o.name;
        const QStringList stops = scrollers_stopping_tab(d);
        EXPECT_TRUE(stops.isEmpty()) << o.name << ": " << stops.join(", ").toStdString();
        const QStringList ringless = scrollers_without_ring(d);
        EXPECT_TRUE(ringless.isEmpty()) << o.name << ": " << ringless.join(", ").toStdString();
        // The button row: Cancel quiet, the confirm filled in the accent.
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("sheet-ok"));
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("sheet-cancel"));
        if (o.button_row) {
            ASSERT_TRUE(ok && cancel) << o.name;
            EXPECT_EQ(ui::components::button_variant(ok), ui::components::ButtonVariant::Primary);
            EXPECT_EQ(ui::components::button_variant(cancel), ui::components::ButtonVariant::Ghost);
            const QColor fill =
                ok->grab().toImage().pixelColor(ok->rect().center() + QPoint(0, 12));
            EXPECT_EQ(fill, ui::to_qcolor(ui::current_ui_palette()[ui::pal::accent])) << o.name;
        } else {
            EXPECT_FALSE(ok) << o.name;
        }
        // The sheets that close their own way do it on the program's buttons too.
        for (const char* own : {"colour-done", "shortcuts-done"})
            if (auto* b = d->findChild<QWidget*>(QString::fromLatin1(own))) {
                const bool program_button = dynamic_cast<ui::components::Button*>(b) ||
                                            ui::components::button_variant(b).has_value();
                EXPECT_TRUE(program_button) << o.name << " " << own;
            }
        r.editor->sheets_host().close_sheet();
        QApplication::processEvents();
        EXPECT_FALSE(scrim->isVisible()) << o.name << ": the scrim goes with the sheet";
    }
    ui::components::set_window_compositing_for_tests(std::nullopt);
}

// A sheet's scroller (the shortcuts, the fonts, the layer style's effects) stands on the card:
// where its rows draw nothing, the card shows, in the dark appearance as in the light.
TEST(SheetFrame, TheCardShowsThroughTheSheetsScrollers) {
    ui::components::set_window_compositing_for_tests(false);
    int scrollers = 0;
    for (const Opener& o : every_sheet) {
        FrameRig r;
        ui::apply_theme(true);
        o.open(*r.editor);
        QApplication::processEvents();
        SheetDialog* d = r.dialog();
        ASSERT_TRUE(d) << o.name;
        const QImage shot = d->grab().toImage();
        const QColor card =
            shot.pixelColor(d->frame()->mapTo(d, QPoint(6, d->frame()->height() / 2)));
        for (QScrollArea* area : d->findChildren<QScrollArea*>()) {
            QWidget* content = area->widget();
            if (!content || !area->isVisible()) continue;
            // A point of the content that none of its children covers, in view, clear of a
            // focus ring inside the scroller's edge.
            std::optional<QPoint> bare;
            const QRect seen(content->mapFrom(area->viewport(), QPoint(0, 0)),
                             area->viewport()->size());
            for (int y = seen.top() + 8; y < seen.bottom() - 8 && !bare; y += 3)
                for (int x = seen.left() + 8; x < seen.right() - 12 && !bare; x += 3)
                    if (!content->childAt(x, y)) bare = QPoint(x, y);
            if (!bare) continue;
            ++scrollers;
            EXPECT_EQ(shot.pixelColor(content->mapTo(d, *bare)), card)
                << o.name << ": " << area->objectName().toStdString() << " at " << bare->x() << ","
                << bare->y();
        }
        r.editor->sheets_host().close_sheet();
        QApplication::processEvents();
    }
    EXPECT_GE(scrollers, 3);
    ui::apply_theme(false);
    ui::components::set_window_compositing_for_tests(std::nullopt);
}

TEST(SheetFrame, WithACompositorTheCardFloatsWithItsShadowAtTheSameWidth) {
    ui::components::set_window_compositing_for_tests(true);
    FrameRig r;
    r.editor->sheets_host().open_num_sheet(1);
    QApplication::processEvents();
    SheetDialog* d = r.dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(d->mask().isEmpty());
    const QRect card = d->frame()->geometry();
    EXPECT_EQ(card.width(), 440) << "the sheet's own width, the shadow's room around it";
    EXPECT_EQ(card.left(), ui::components::sheet_shadow_room);
    EXPECT_EQ(d->width(), 440 + 2 * ui::components::sheet_shadow_room);
    // Centred over the window all the same.
    const QPoint centre = d->geometry().center();
    const QPoint window = r.window->geometry().center();
    EXPECT_LE((centre - window).manhattanLength(), 2);
    ui::components::set_window_compositing_for_tests(std::nullopt);
}

}  // namespace
}  // namespace sheet_frame_test
}  // namespace corvel_app::editor::sheets::qt
