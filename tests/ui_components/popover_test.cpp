// The popover's card as a window: wherever its trigger stands in the window, the card (without
// its shadow) opens whole inside the window, under the trigger when there is room.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace {

using ui::components::Popover;

TEST(PopoverView, TheCardOpensWholeInsideTheWindowWhereverItsTriggerIs) {
    test_app();
    QWidget window;
    window.setGeometry(20, 20, 500, 400);
    window.show();
    struct Case {
        const char* what;
        QPoint trigger;
        QSize card;
        bool under;
    };
    const Case cases[] = {
        {"top left: under", {10, 10}, {200, 150}, true},
        {"bottom: over", {10, 360}, {200, 150}, false},
        {"bottom right: over, moved left", {470, 360}, {200, 150}, false},
        {"middle, too tall for either side", {240, 190}, {200, 300}, false},
    };
    for (const Case& c : cases) {
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(QRect(c.trigger, QSize(24, 24)));
        trigger->show();
        auto* pop = new Popover(QStringLiteral("test-popover"), trigger);
        auto* content = new QWidget;
        // The card is the content and the popover's 12 px padding on each side.
        content->setFixedSize(c.card - QSize(24, 24));
        pop->set_content(content);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open()) << c.what;
        const int s = Popover::shadow_room;
        const QRect card = pop->geometry().adjusted(s, s, -s, -s);
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        EXPECT_EQ(card.size(), c.card) << c.what;
        EXPECT_TRUE(inside.contains(card)) << c.what;
        const QRect at(trigger->mapToGlobal(QPoint(0, 0)), trigger->size());
        if (c.under) {
            EXPECT_GE(card.top(), at.bottom()) << c.what;
        }
        pop->close();
        delete trigger;
    }
}

// A list taller than the window is cut to the window less its margins and scrolls; one that fits
// keeps its natural height and shows no bar. Keys reach its last row, which then shows.
TEST(PopoverView, AListTallerThanTheWindowIsCutToItAndScrolls) {
    test_app();
    QWidget window;
    window.setGeometry(0, 0, 500, 400);
    window.show();
    QApplication::processEvents();
    const QRect seen = QRect(window.mapToGlobal(QPoint(0, 0)), window.size())
                           .intersected(window.screen()->availableGeometry());
    struct Case {
        int rows;
        bool cut;
    };
    for (const Case c : {Case{5, false}, Case{11, false}, Case{12, true}, Case{40, true}}) {
        SCOPED_TRACE(c.rows);
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(10, 150, 24, 24);
        trigger->show();
        auto* pop = new Popover(QStringLiteral("test-popover"), trigger);
        std::vector<ui::MenuEntry> entries;
        int chosen = -1;
        for (int i = 0; i < c.rows; ++i)
            entries.push_back(ui::MenuEntry::item("row-" + std::to_string(i), "Row",
                                                  [&chosen, i] { chosen = i; }));
        auto* menu = new ui::components::Menu(std::move(entries));
        pop->set_content(menu);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        const QRect card(pop->mapToGlobal(pop->card_rect().topLeft()), pop->card_rect().size());
        EXPECT_TRUE(seen.contains(card));
        const int natural = c.rows * ui::components::Menu::row_height + 2 * Popover::padding;
        // 11 rows (376 px) fit the 400 px window with its margins, 12 (408 px) do not.
        const int room = seen.height() - 2 * Popover::window_margin;
        EXPECT_EQ(natural > room, c.cut);
        EXPECT_EQ(card.height(), c.cut ? room : natural);
        if (c.cut) {
            EXPECT_EQ(card.top(), seen.top() + Popover::window_margin) << "a margin above";
            EXPECT_EQ(card.bottom(), seen.bottom() - Popover::window_margin) << "and below";
        }
        auto* bar = pop->findChild<QScrollArea*>()->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.cut);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QWidget* last = menu->findChild<QWidget*>(QString("row-%1").arg(c.rows - 1));
        const QRect at(last->mapToGlobal(QPoint(0, 0)), last->size());
        EXPECT_TRUE(card.contains(at)) << "the last row is scrolled into view";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(chosen, c.rows - 1);
        pop->close();
        delete trigger;
    }
}

// The keys go back to what held them before the card opened, whether Escape or its owner closes
// it: a tool letter typed next must reach the editor, not the card's field.
TEST(PopoverView, ClosingGivesTheKeysBackToWhatHeldThem) {
    test_app();
    for (const bool by_escape : {true, false}) {
        SCOPED_TRACE(by_escape ? "Escape" : "closed by its owner");
        QWidget window;
        window.setGeometry(20, 20, 500, 400);
        auto* field = new QLineEdit(&window);
        field->setGeometry(10, 300, 100, 24);
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(10, 10, 24, 24);
        window.show();
        window.activateWindow();
        field->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);
        auto* pop = new Popover(QStringLiteral("test-popover"), trigger);
        auto* inside = new QLineEdit;
        pop->set_content(inside);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        EXPECT_EQ(QApplication::focusWidget(), inside);
        if (by_escape)
            QTest::keyClick(inside, Qt::Key_Escape);
        else
            pop->close();
        QApplication::processEvents();
        EXPECT_FALSE(pop->is_open());
        EXPECT_EQ(QApplication::focusWidget(), field);
        delete pop;
    }
}

// The card shows through its content where the content draws nothing: in either appearance
// no box of the window's colour stands inside the card.
TEST(PopoverView, TheCardShowsThroughItsContent) {
    test_app();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ui::apply_theme(dark);
        QWidget window;
        window.setGeometry(20, 20, 500, 400);
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(10, 10, 24, 24);
        window.show();
        auto* pop = new Popover(QStringLiteral("test-popover"), trigger);
        auto* content = new QWidget;
        content->setFixedSize(160, 120);
        pop->set_content(content);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        const QImage shot = pop->grab().toImage();
        const QColor card = ui::to_qcolor(ui::current_ui_palette()[ui::pal::raised_surface]);
        EXPECT_EQ(shot.pixelColor(content->mapTo(pop, QPoint(80, 60))), card);
        pop->close();
        delete pop;
    }
    ui::apply_theme(false);
}

// A card keeps 8 px from every edge of the window, so it reads as floating over the window and
// never as part of its frame; triggers flush against each edge of a window of the screen's size.
TEST(PopoverView, TheCardKeepsEightPixelsFromTheWindowsEdges) {
    test_app();
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen);
    window.show();
    const int W = screen.width(), H = screen.height();
    const QPoint triggers[] = {{0, 0}, {W - 24, 0}, {0, H - 24}, {W - 24, H - 24}, {W / 2, 0}};
    for (const QPoint& at : triggers) {
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(QRect(at, QSize(24, 24)));
        trigger->show();
        auto* pop = new Popover(QStringLiteral("edge-popover"), trigger);
        auto* content = new QWidget;
        content->setFixedSize(236, 176);
        pop->set_content(content);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        const int s = Popover::shadow_room;
        const QRect card = pop->geometry().adjusted(s, s, -s, -s);
        const QRect inside = QRect(window.mapToGlobal(QPoint(0, 0)), window.size())
                                 .adjusted(Popover::window_margin, Popover::window_margin,
                                           -Popover::window_margin, -Popover::window_margin);
        EXPECT_TRUE(inside.contains(card))
            << at.x() << "," << at.y() << ": card at " << card.x() << "," << card.y() << " "
            << card.width() << "x" << card.height();
        pop->close();
        delete trigger;
    }
}

// A tooltip of a control at the window's right or bottom edge opens whole on the screen, 8 px
// inside the window's edges as a popover does, its
// title wrapped rather than cut and every line of its text whole: the long French title of the
// layers panel's clip row once ran 9 px past the window, over its own description.
TEST(TooltipView, ATipAtTheEdgeStaysOnTheScreenWithEveryLineWhole) {
    test_app();
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen);
    window.show();
    const ui::Tip tip{"Afficher seulement dans le calque du dessous, sans jamais en sortir",
                      std::string("Le calque n’apparaît que là où le calque du dessous a des "
                                  "pixels. Aussi appelé : masque d’écrêtage."),
                      std::string("ctrl-alt-g"), std::nullopt};
    const QPoint places[] = {{screen.width() - 30, 40},
                             {screen.width() - 30, screen.height() - 30},
                             {0, screen.height() - 30}};
    for (const QPoint& at : places) {
        auto* control = new QWidget(&window);
        control->setGeometry(QRect(at, QSize(30, 30)));
        control->show();
        ui::components::set_tip(control, [tip] { return tip; });
        QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(control, &ask);
        QApplication::processEvents();
        auto* view = static_cast<ui::components::TipView*>(ui::components::shown_tip());
        ASSERT_TRUE(view);
        const QRect card(view->mapToGlobal(view->card_rect().topLeft()), view->card_rect().size());
        EXPECT_LE(card.width(), 300);
        const QRect inside =
            QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).adjusted(8, 8, -8, -8) & screen;
        EXPECT_TRUE(inside.contains(card))
            << at.x() << "," << at.y() << ": " << card.x() << "," << card.y() << " " << card.width()
            << "x" << card.height();
        const QRect control_box(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_FALSE(card.intersects(control_box)) << "the tip covers its own control";
        auto* title = view->findChild<QLabel*>(QStringLiteral("tip-title"));
        auto* description = view->findChild<QLabel*>(QStringLiteral("tip-description"));
        ASSERT_TRUE(title && description);
        // Each label is as tall as its wrapped lines, and the description starts under the
        // title.
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        EXPECT_GT(title->heightForWidth(title->width()), title->fontMetrics().height())
            << "the long title wraps";
        EXPECT_GE(description->y(), title->geometry().bottom());
        EXPECT_LE(description->geometry().bottom(), view->card_rect().bottom());
        view->close();
        QApplication::processEvents();
        delete control;
    }
}

}  // namespace
