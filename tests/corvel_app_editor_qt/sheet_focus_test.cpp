// A sheet opened from the window's menu gives the keys back to the canvas when it closes, by
// Escape or by its button: the click on the menu never took them from the canvas. A text field
// that had the focus before a sheet opened by key gets it back, as does a sheet's control after
// the settings window opened over it closes. While a sheet is open its keys reach it, also
// after a click on the window beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "common/qt/qstring.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/menu_texts.h"
#include "shell/settings/qt/settings_window.h"

namespace corvel_app::editor::qt {
namespace sheet_focus_test {
namespace {

using common::qt::qs;

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() {
        window = start_editor_window(host);
        editor().add_document_tab(ops_test::document(32, 32), std::string("a.png"), std::nullopt);
        view()->refresh();
        canvas()->setFocus();
        QApplication::processEvents();
    }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    QWidget* canvas() { return window->findChild<QWidget*>(QStringLiteral("canvas")); }
    sheets::qt::SheetDialog* sheet() { return sheets::qt::open_sheet_dialog(view()); }

    // Clicks the menu button of the title bar (the compact one or the named menu's), then
    // chooses Image ▸ Picture Size… in the menu that opens, as the menu does: it closes first.
    void choose_picture_size() {
        QWidget* button = window->findChild<QWidget*>(QStringLiteral("app-menu"));
        if (!button) button = window->findChild<QWidget*>(QStringLiteral("app-menu1"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* popup = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("app-menu-popup") && w->isVisible())
                    popup = static_cast<QMenu*>(w);
            return popup != nullptr;
        }));
        QMenu* menu = popup->findChild<QMenu*>(qs(l10n::menu().image));
        if (!menu) menu = popup;  // the named menu's own drop-down
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(qs(l10n::menu().picture_size))) item = a;
        ASSERT_TRUE(item);
        popup->close();  // deleted later, after the item has run
        item->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() && sheet()->isVisible(); }));
    }
};

enum class Close { escape, ok, cancel };

TEST(SheetFocus, AfterASheetFromTheMenuTheCanvasTakesTheKeys) {
    for (const Close how : {Close::escape, Close::ok, Close::cancel}) {
        Window w;
        w.editor().canvas_tools().select_tool(Tool::move);
        ASSERT_EQ(QApplication::focusWidget(), w.canvas());
        w.choose_picture_size();
        switch (how) {
            case Close::escape:
                QTest::keyClick(w.sheet(), Qt::Key_Escape);
                break;
            case Close::ok:
            case Close::cancel:
                QTest::mouseClick(w.sheet()->findChild<QPushButton*>(
                                      how == Close::ok ? "sheet-ok" : "sheet-cancel"),
                                  Qt::LeftButton);
                break;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !w.sheet() && !w.editor().sheets_host().shown_sheet(); }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.canvas()) << "close " << int(how);
        // The canvas's own keys, the tool letters.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        EXPECT_EQ(w.editor().tool_state().tool(), Tool::brush) << "close " << int(how);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V);
        EXPECT_EQ(w.editor().tool_state().tool(), Tool::move) << "close " << int(how);
    }
}

TEST(SheetFocus, AClickOnTheMenuKeepsATextFieldsFocusAndItComesBack) {
    Window w;
    w.editor().canvas_tools().select_tool(Tool::move);
    auto* field = new QLineEdit(w.view());
    field->show();
    field->setFocus();
    QApplication::processEvents();
    w.choose_picture_size();
    QTest::keyClick(w.sheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sheet(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), "vb");
    EXPECT_EQ(field->text(), QStringLiteral("vb"));
    EXPECT_EQ(w.editor().tool_state().tool(), Tool::move)
        << "letters typed into a field choose no tool";
}

// The settings window opened over a sheet (ctrl-, from a sheet's control) and closed again
// gives the keys back to that control: Escape then reaches the sheet, the arrow keys its slider.
TEST(SheetFocus, SettingsOpenedOverASheetGiveTheKeysBackToItWhenTheyClose) {
    Window w;
    w.editor().sheets_host().open_adjustment_sheet(1);  // Levels
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
    sheets::qt::SheetDialog* sheet = w.sheet();
    QApplication::setActiveWindow(sheet);
    auto* slider = sheet->findChild<QWidget*>(QStringLiteral("adj-sheet-0"));
    ASSERT_TRUE(slider);
    QWidget* track = nullptr;
    for (QWidget* c : slider->findChildren<QWidget*>())
        if (c->focusPolicy() & Qt::TabFocus) track = c;
    ASSERT_TRUE(track);
    track->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), track);

    shell::settings::qt::open_settings_window();
    QPointer<QWidget> settings = shell::settings::qt::settings_window();
    ASSERT_TRUE(settings && settings->isVisible());
    // The window manager (or Qt without one) makes the new window the active one.
    QApplication::setActiveWindow(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == settings; }));
    settings->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings; }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    EXPECT_EQ(QApplication::focusWidget(), track);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                    Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.editor().sheets_host().shown_sheet(); }))
        << "Escape did not reach the sheet";
}

// A click on the canvas beside an open sheet makes the window system activate the main window
// (an X server does, with a window manager or without), though the sheet blocks it. The keys
// still reach the sheet: Escape closes it, Return applies it, Tab walks its controls.
TEST(SheetFocus, AfterAClickBesideTheSheetItsKeysStillReachIt) {
    enum class Then { closed, applied, walked };
    struct Case {
        Qt::Key opens;  // with ctrl: M Curves, L Levels
        Qt::Key key;
        Then then;
    };
    for (const Case& c : {Case{Qt::Key_M, Qt::Key_Escape, Then::closed},
                          Case{Qt::Key_L, Qt::Key_Return, Then::applied},
                          Case{Qt::Key_M, Qt::Key_Tab, Then::walked}}) {
        SCOPED_TRACE(int(c.key));
        Window w;
        QTest::keyClick(w.window->windowHandle(), c.opens, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.sheet() && w.sheet()->isVisible(); }));
        QPointer<sheets::qt::SheetDialog> sheet = w.sheet();
        QApplication::setActiveWindow(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }));
        QWidget* held = QApplication::focusWidget();
        const std::size_t steps = w.editor().tabs.back().steps.size();

        const QPoint beside = w.canvas()->mapTo(w.window, QPoint(20, w.canvas()->height() / 2));
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, beside);
        w.window->activateWindow();  // what the window system does on that click
        QTest::qWait(50);
        QApplication::processEvents();
        ASSERT_TRUE(QGuiApplication::focusWindow());
        QTest::keyClick(QGuiApplication::focusWindow(), c.key);
        QApplication::processEvents();

        switch (c.then) {
            case Then::closed:
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return !w.editor().sheets_host().shown_sheet(); }));
                EXPECT_EQ(w.editor().tabs.back().steps.size(), steps);
                break;
            case Then::applied:
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return !w.editor().sheets_host().shown_sheet(); }));
                EXPECT_EQ(w.editor().tabs.back().steps.size(), steps + 1);
                break;
            case Then::walked:
                EXPECT_TRUE(w.editor().sheets_host().shown_sheet());
                ASSERT_TRUE(sheet);
                EXPECT_NE(QApplication::focusWidget(), held);
                EXPECT_TRUE(QApplication::focusWidget() &&
                            sheet->isAncestorOf(QApplication::focusWidget()));
                break;
        }
    }
}

}  // namespace
}  // namespace sheet_focus_test
}  // namespace corvel_app::editor::qt
