// The title bar's pieces on their own: the menu strip's two forms and its popup rules, the
// caption buttons, the document title and the title bar's options.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/chrome/caption_buttons.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/menu_strip.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/fit_label.h"

namespace {

using shell::keymap::command;
using ui::AppMenuItem;

// Both menus are called "Tools", so only their position tells them apart. The first holds the
// entries a popup has to tidy: a leading separator, two separators in a row, a system menu between
// groups, a checked action and a submenu. The second is empty.
ui::AppMenus two_menus_of_one_name() {
    return {
        ui::AppMenu{"Tools",
                    {AppMenuItem::separator(), AppMenuItem::action("A", command("x::A")),
                     AppMenuItem::separator(), AppMenuItem::separator(), AppMenuItem::system_menu(),
                     AppMenuItem::action("B", command("x::B"), true),
                     AppMenuItem::submenu("More", {AppMenuItem::action("C", command("x::C"))})}},
        ui::AppMenu{"Tools", {}}};
}

// Flattens a popup to one string per entry, so a whole menu compares at once: "-" for a separator,
// brackets round a submenu, plain text for an action. It does not go into submenus, so "More"
// gives "[More]" without its "C".
QStringList entries_of(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? QStringLiteral("[%1]").arg(a->text())
                                 : a->text());
    return out;
}

TEST(MenuStrip, FullFormHasAButtonPerMenuWithItsPosition) {
    test_app();
    // Published menus are global and outlive a test, so they are cleared before the strip is built
    // and again at the end. Menus left over from another test would break the empty-row check.
    ui::publish_app_menus({});
    QWidget window;
    auto* strip = new ui::chrome::MenuStrip(false, &window);
    EXPECT_TRUE(strip->findChildren<QWidget*>().isEmpty()) << "no menus: an empty row";
    ui::publish_app_menus(two_menus_of_one_name());
    QApplication::processEvents();  // the buttons follow after the publishing event
    EXPECT_TRUE(strip->findChild<QWidget*>(QStringLiteral("app-menu0")));
    EXPECT_TRUE(strip->findChild<QWidget*>(QStringLiteral("app-menu1")));
    // The popup is the caller's to delete. It is declared after the window, so it goes first.
    std::unique_ptr<QMenu> first(strip->build_popup(0));
    // No leading separator, one between groups, the system entry gone, the check kept.
    EXPECT_EQ(entries_of(first.get()), (QStringList{"A", "-", "B", "[More]"}));
    // Separators count as actions: A is 0, the separator 1, B 2 and the submenu 3.
    EXPECT_TRUE(first->actions()[2]->isChecked());
    // A was given no check state, so it must not be checkable at all, which is more than being
    // unchecked.
    EXPECT_FALSE(first->actions()[0]->isCheckable());
    ui::publish_app_menus({});
}

TEST(MenuStrip, CompactFormListsEveryMenuAsASubmenu) {
    test_app();
    ui::publish_app_menus({});
    QWidget window;
    // The small height is what brings the popup's height limit into play at the end.
    window.resize(400, 100);
    auto* strip = new ui::chrome::MenuStrip(true, &window);
    ASSERT_TRUE(strip->findChild<QWidget*>(QStringLiteral("app-menu")));
    std::unique_ptr<QMenu> empty(strip->build_popup());
    EXPECT_TRUE(empty->actions().isEmpty());
    ui::publish_app_menus(two_menus_of_one_name());
    // The popup reads the menus when it is built, so it needs no event processing after
    // publishing, unlike the full form's buttons.
    std::unique_ptr<QMenu> all(strip->build_popup());
    // The second menu has no entries, yet it keeps its place in the list.
    EXPECT_EQ(entries_of(all.get()), (QStringList{"[Tools]", "[Tools]"}));
    // A window 100 px high still gets a menu of three rows, scrolling.
    EXPECT_EQ(all->maximumHeight(), 96);
    ui::publish_app_menus({});
}

TEST(CaptionButtons, MaximiseShowsRestoreWhileMaximised) {
    test_app();
    QWidget window;
    window.resize(600, 300);
    auto* caption = new ui::chrome::CaptionButtons(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* max = caption->findChild<ui::chrome::CaptionButton*>(QStringLiteral("maximize"));
    ASSERT_TRUE(max);
    EXPECT_EQ(max->icon_path(), QStringLiteral("icons/square.svg"));
    window.showMaximized();
    QApplication::processEvents();
    // The window system may not grant the maximise, so the restore look is checked only when it
    // took effect.
    if (window.isMaximized()) {
        EXPECT_EQ(max->icon_path(), QStringLiteral("icons/copy.svg"));
        // The id stays "maximize" while the icon changes, so lookups by id work in both states.
        EXPECT_EQ(max->objectName(), QStringLiteral("maximize"));
    }
    for (const char* id : {"minimize", "maximize", "close"})
        EXPECT_EQ(caption->findChild<QWidget*>(QLatin1String(id))->width(), 46) << id;
    // Closing hides the window without deleting it, as Qt::WA_DeleteOnClose is not set, so the
    // stack object is still valid for the check below.
    QTest::mouseClick(caption->findChild<QWidget*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible()) << "close asks the window to close";
}

TEST(DocTitle, NameStatusAndTheirRoom) {
    test_app();
    ui::chrome::DocTitle title;
    title.set_name(
        QStringLiteral("A very long document name that cannot fit in two hundred and "
                       "sixty pixels of title"));
    title.set_status(QStringLiteral("Edited"), QStringLiteral("save-state: edited"));
    // No layout or parent sizes this title, so the test gives it the size it asks for before
    // measuring the name.
    title.resize(title.sizeHint());
    auto* name = title.findChild<ui::components::FitLabel*>(QStringLiteral("doc-title"));
    ASSERT_TRUE(name);
    EXPECT_LE(name->width(), 260);
    EXPECT_TRUE(name->flags().overflowing);
    auto* status = title.findChild<QLabel*>(QStringLiteral("doc-status"));
    // The title is never shown, so isVisible() would be false either way; isHidden() tells whether
    // the label itself was hidden.
    EXPECT_FALSE(status->isHidden());
    title.set_status(std::nullopt);
    EXPECT_TRUE(status->isHidden());
}

TEST(TitleBar, OptionsDecideWhatItHolds) {
    test_app();
    // With default options there is no strip at all, so menu_strip() is null.
    ui::chrome::TitleBar plain({});
    EXPECT_FALSE(plain.menu_strip());
    EXPECT_FALSE(plain.findChild<QWidget*>(QStringLiteral("app-menu")));
    EXPECT_EQ(plain.height(), 40);
    ui::chrome::TitleBar editor({.show_menus = true, .compact_menus = true});
    EXPECT_TRUE(editor.findChild<QWidget*>(QStringLiteral("app-menu")));
    // The leading group keeps its presses; the drag area behind it does not see them.
    EXPECT_TRUE(editor.leading_group()->testAttribute(Qt::WA_NoMousePropagation));
    EXPECT_FALSE(editor.drag_area()->testAttribute(Qt::WA_NoMousePropagation));
    // The label starts without a parent; set_title puts it under the drag area, so the title bar
    // then owns and deletes it.
    auto* title = new QLabel(QStringLiteral("Settings"));
    plain.set_title(title);
    EXPECT_TRUE(plain.drag_area()->isAncestorOf(title));
    EXPECT_FALSE(plain.leading_group()->isAncestorOf(title)) << "a title drags the window";
}

}  // namespace
