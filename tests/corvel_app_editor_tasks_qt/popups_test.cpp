// A popup menu under its trigger closes before its entry acts; the tooltip card shows only the
// parts it was given.
#include "corvel_app/editor/tasks/qt/popups.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "corvel_app/editor/chrome/popup_menus.h"
#include "support/widgets_test_app.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"

namespace {

using namespace corvel_app::editor;

TEST(Popups, AnEntryClosesTheMenuThenActsOnce) {
    test_app();
    QWidget window;
    auto* trigger = new QPushButton(QStringLiteral("+"), &window);
    window.resize(300, 200);
    window.show();
    std::vector<shell::keymap::Command> raised;
    // Starts as true so that the later EXPECT_FALSE can pass only if the callback ran and found
    // the menu already hidden.
    bool open_while_acting = true;
    // Declared before the call because the callback captures it by reference. It is read only when
    // the entry is clicked, and by then open_menu has returned and filled it.
    ui::components::Popover* pop = nullptr;
    pop = tasks::qt::open_menu(QStringLiteral("add-layer-menu"), trigger,
                               chrome::add_layer_menu([&](shell::keymap::Command c) {
                                   open_while_acting = pop->isVisible();
                                   raised.push_back(std::move(c));
                               }));
    ASSERT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->objectName(), QStringLiteral("add-layer-menu"));
    auto* menu = dynamic_cast<ui::components::Menu*>(pop->content());
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->width(), ui::components::Menu::min_width);
    QWidget* curves = pop->findChild<QWidget*>(QStringLiteral("curves"));
    ASSERT_TRUE(curves);
    QTest::mouseClick(curves, Qt::LeftButton);
    // An ASSERT, since the next line reads raised[0]. Exactly one command must arrive: none means
    // the click missed the entry, two means it acted twice.
    ASSERT_EQ(raised.size(), 1u);
    // The curves entry tells itself apart by the number its command carries, here 2.
    EXPECT_EQ(raised[0].data, std::optional<std::uint64_t>(2));
    EXPECT_FALSE(open_while_acting);
    EXPECT_FALSE(pop->isVisible());
}

TEST(Popups, TooltipCardShowsWhatItIsGiven) {
    test_app();
    // The card comes back as a plain pointer with no parent passed in, so the test owns it and
    // deletes it through the unique_ptr. Key and description are left empty here, and their
    // widgets must then be absent altogether, not just blank.
    std::unique_ptr<QWidget> bare(tasks::qt::tooltip_card({"Navigator", {}, {}}));
    EXPECT_TRUE(bare->findChild<QWidget*>(QStringLiteral("card-title")));
    EXPECT_FALSE(bare->findChild<QWidget*>(QStringLiteral("card-key")));
    EXPECT_FALSE(bare->findChild<QWidget*>(QStringLiteral("card-description")));
    std::unique_ptr<QWidget> full(
        tasks::qt::tooltip_card({"Export", "Ctrl+Shift+E", "Save a copy for sharing."}));
    EXPECT_TRUE(full->findChild<QWidget*>(QStringLiteral("card-key")));
    EXPECT_TRUE(full->findChild<QWidget*>(QStringLiteral("card-description")));
    EXPECT_EQ(full->maximumWidth(), 280);
}

}  // namespace
