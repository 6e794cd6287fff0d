// The program's menu and the overflow row as views: rows by id, what a click does, separators,
// and which items step back into the More popover.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/components/fit_label.h"
#include "ui/components/menu.h"
#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"

namespace {

using ui::MenuEntry;
using ui::components::Menu;
using ui::components::OverflowRow;

// One menu holds a row with a shortcut, a disabled row and one too long to fit, with separators at
// both ends and two in a row, so that each edge case is met in a single layout.
TEST(MenuView, RowsSeparatorsAndClicks) {
    test_app();
    std::vector<MenuEntry> none;
    Menu empty(none);
    // With no entries to measure, the menu still keeps a minimum width.
    EXPECT_GE(empty.minimumWidth(), 200);
    int ran = 0, disabled_ran = 0;
    MenuEntry off = MenuEntry::item("off", "Off", [&] { ++disabled_ran; });
    off.disabled = true;
    MenuEntry with_key = MenuEntry::item("key", "With a key", [&] { ++ran; });
    with_key.shortcut = "ctrl-shift-s";
    MenuEntry long_one = MenuEntry::item(
        "long", "A label far too long to fit into the menu at its widest, which is 360 px", [] {});
    Menu menu({MenuEntry::line(), with_key, MenuEntry::line(), MenuEntry::line(), off, long_one,
               MenuEntry::line()});
    // Takes the menu's own preferred size, so the width checked next is the one it asks for.
    menu.resize(menu.sizeHint());
    menu.show();
    EXPECT_LE(menu.width(), 360);
    // Every separator draws its own line: four lines besides the three rows.
    EXPECT_EQ(menu.layout()->count() - 1, 7);
    QWidget* key_row = menu.findChild<QWidget*>(QStringLiteral("key"));
    ASSERT_TRUE(key_row);
    // The row's height is fixed at 32 px, shortcut or not.
    EXPECT_EQ(key_row->height(), 32);
    QTest::mouseClick(key_row, Qt::LeftButton);
    EXPECT_EQ(ran, 1) << "one click, one action";
    // The click is sent straight to the disabled row, which must swallow it without running its
    // action.
    QTest::mouseClick(menu.findChild<QWidget*>(QStringLiteral("off")), Qt::LeftButton);
    EXPECT_EQ(disabled_ran, 0);
    auto* cut = menu.findChild<QWidget*>(QStringLiteral("long"))
                    ->findChild<ui::components::FitLabel*>(QStringLiteral("label"));
    ASSERT_TRUE(cut);
    // The menu stops at 360 px, so the label has to report that its text is cut.
    EXPECT_TRUE(cut->flags().overflowing);
}

// An overflow row in a 400 px window, with the window as its parent and owner. The window is
// declared first because the row's initializer needs its address.
struct Row {
    QWidget window;
    OverflowRow* row = new OverflowRow(QStringLiteral("row"), &window);
    // The indexes of the entries that ran, in order.
    std::vector<int> chosen;

    // Four 60 px items; `menu` says which of them bring a menu entry.
    explicit Row(std::vector<bool> menu) {
        std::vector<ui::components::OverflowItem> items;
        for (int i = 0; i < 4; ++i) {
            auto* w = new QLabel(QStringLiteral("item %1").arg(i));
            w->setObjectName(QStringLiteral("item-%1").arg(i));
            w->setFixedSize(60, 20);
            std::optional<MenuEntry> entry;
            // An item left without an entry has nothing to show in the More menu, so it may not
            // step back unless the row has a rebuild.
            if (menu[std::size_t(i)])
                entry = MenuEntry::item("entry-" + std::to_string(i), "Entry",
                                        [this, i] { chosen.push_back(i); });
            items.push_back({w, entry});
        }
        // Four items and three gaps take 4 * 60 + 3 * 4 = 252 px: they fit in 400 px but not in
        // 200 px.
        row->set_gap(4);
        row->set_items(std::move(items));
        window.resize(400, 40);
        row->setGeometry(0, 0, 400, 40);
        window.show();
    }
    // One character for each item in order, 'x' for hidden: "xx.." means the first two have
    // stepped back.
    std::string hidden() const {
        std::string s;
        for (bool h : row->hidden()) s += h ? 'x' : '.';
        return s;
    }
};

TEST(OverflowRowView, ItemsStepBackInOrderAndComeBack) {
    test_app();
    Row r({true, true, true, true});
    EXPECT_EQ(r.hidden(), "....");
    // Three items would take 188 px and leave 12 px, too little for the More button, so two stay.
    r.row->resize(200, 40);
    EXPECT_EQ(r.hidden(), "xx..") << "packed at the end: the first items go first";
    EXPECT_TRUE(r.row->more_button()->isVisible());
    // Changing the packed side lays the row out again at once, with no resize between.
    r.row->set_pack_start(true);
    EXPECT_EQ(r.hidden(), "..xx");
    r.row->resize(400, 40);
    EXPECT_EQ(r.hidden(), "....");
    EXPECT_FALSE(r.row->more_button()->isVisible());
}

TEST(OverflowRowView, TheMoreMenuClosesThenRunsTheEntry) {
    test_app();
    Row r({false, true, true, true});
    r.row->resize(200, 40);
    // Item 0 has to stay, so 1 and 2 go in its place; 0 and 3 remain beside the button.
    EXPECT_EQ(r.hidden(), ".xx.") << "an item without an entry never steps back";
    r.row->open_more();
    ASSERT_TRUE(r.row->popover() && r.row->popover()->isVisible());
    // Item 3 is still in the row, so its entry must not be offered a second time.
    EXPECT_FALSE(r.row->popover()->findChild<QWidget*>(QStringLiteral("entry-3")));
    QTest::mouseClick(r.row->popover()->findChild<QWidget*>(QStringLiteral("entry-2")),
                      Qt::LeftButton);
    EXPECT_EQ(r.chosen, std::vector<int>{2});
    EXPECT_FALSE(r.row->popover()->isVisible());
}

TEST(OverflowRowView, WithARebuildThePanelShowsCopiesOfTheHiddenOnes) {
    test_app();
    Row r({false, false, false, false});
    // The copies match the items by index, so of the six only copies 2 and 3 stand for hidden
    // items.
    r.row->set_rebuild([] {
        std::vector<QWidget*> out;
        for (int i = 0; i < 6; ++i) {  // two more than there are items: never shown
            auto* w = new QLabel(QStringLiteral("copy %1").arg(i));
            w->setObjectName(QStringLiteral("copy-%1").arg(i));
            out.push_back(w);
        }
        return out;
    });
    r.row->resize(200, 40);
    EXPECT_EQ(r.hidden(), "..xx") << "with a rebuild every item may go, from the last";
    r.row->open_more();
    auto* pop = r.row->popover();
    ASSERT_TRUE(pop);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bool(pop->findChild<QWidget*>(QStringLiteral("copy-%1").arg(i))),
                  i == 2 || i == 3)
            << i;
}

TEST(OverflowRowView, ThePanelWrapsAtItsWidth) {
    test_app();
    Row r({false, false, false, false});
    r.row->set_rebuild([] {
        std::vector<QWidget*> out;
        for (int i = 0; i < 4; ++i) {
            auto* w = new QLabel(QStringLiteral("copy"));
            w->setFixedSize(100, 20);
            out.push_back(w);
        }
        return out;
    });
    // Narrower than a single 60 px item, so all four have to go and the panel gets every copy.
    r.row->resize(20, 40);
    EXPECT_EQ(r.hidden(), "xxxx");
    r.row->open_more();
    QWidget* panel = r.row->popover()->findChild<QWidget*>(QStringLiteral("row-panel"));
    ASSERT_TRUE(panel);
    // A window 400 px wide: the panel is at most 368 px, three copies to a line.
    EXPECT_EQ(panel->maximumWidth(), 368);
    // The layout holds lines and not copies: three on the first, one on the second.
    EXPECT_EQ(panel->layout()->count(), 2);
}

}  // namespace
