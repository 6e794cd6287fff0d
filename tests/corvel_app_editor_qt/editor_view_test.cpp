// The editor's view in the real main window, driven by keys as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace editor_view_test {
namespace {

// Sends real key presses and close requests to the main window, then checks the editor's tab list,
// the window's visibility and the question on screen. Every test builds its own Window, whose
// destructor deletes the main window, so tabs do not carry over to the next test. Keys go to
// whichever widget has the focus, so a test sets the focus before each shortcut whose receiver
// matters. The save question does not block: the test goes on while it is open, finds it among the
// top-level widgets and clicks an answer.
struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    QWidget* view() { return window->findChild<QWidget*>(QStringLiteral("editor")); }
    QWidget* canvas() { return window->findChild<QWidget*>(QStringLiteral("canvas")); }
    // With `changed`, the tab gets a step and a noted change, which is what makes closing it ask;
    // without, it closes with no question.
    void picture(bool changed) {
        raster::Document d = ops_test::document(32, 32);
        editor().add_document_tab(std::move(d), std::string("a.png"), std::nullopt);
        if (changed) {
            auto& t = editor().tabs.back();
            t.push_step("Paint", t.document().shallow_clone(), {}, {});
            t.note_change(std::nullopt, Instant{});
        }
    }
    void ctrl(char key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier); }
};

// Only a visible box counts, so one that was answered but not yet deleted is not taken for an open
// question.
QMessageBox* open_prompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(EditorView, CtrlZInATextFieldStaysThere) {
    Window w;
    w.picture(false);
    auto& tab = w.editor().tabs.back();
    // Moves the tab from step 0 to step 1, so an undo that slipped past the text field would show
    // as a 0 below.
    tab.push_step("Paint", tab.document().shallow_clone(), {}, {});
    // A child of the editor's view, so a key the field left unhandled would travel up to the view.
    auto* field = new QLineEdit(w.view());
    field->show();
    field->setFocus();
    QTest::keyClicks(field, "abc");
    w.ctrl('z');
    EXPECT_EQ(tab.current_step, 1u);  // the field undid its typing, the picture kept its step
    EXPECT_EQ(field->text(), QString());
    w.canvas()->setFocus();
    w.ctrl('z');
    EXPECT_EQ(tab.current_step, 0u);
    w.ctrl('y');
    EXPECT_EQ(tab.current_step, 1u);
}

TEST(EditorView, CtrlWClosesACleanTabAtOnceAndAChangedOneAfterTheQuestion) {
    Window w;
    w.picture(false);
    w.view()->setFocus();
    w.ctrl('w');
    EXPECT_TRUE(w.editor().tabs.empty());

    w.picture(true);
    w.view()->setFocus();
    w.ctrl('w');
    QMessageBox* box = open_prompt();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Save the changes to “a.png”?"));
    // Escape gives the same answer as Cancel, so it keeps the tab.
    EXPECT_EQ(box->escapeButton()->objectName(), QStringLiteral("prompt-answer-2"));
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-2")),
                      Qt::LeftButton);  // Cancel
    EXPECT_EQ(w.editor().tabs.size(), 1u);

    w.view()->setFocus();
    w.ctrl('w');
    box = open_prompt();
    ASSERT_TRUE(box);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-1")),
                      Qt::LeftButton);  // Don't Save
    EXPECT_TRUE(w.editor().tabs.empty());
}

TEST(EditorView, CtrlWWithoutADocumentClosesTheWindow) {
    Window w;
    w.view()->setFocus();
    // Checked first, so that the last line proves the key closed the window and not that it never
    // showed.
    ASSERT_TRUE(w.window->isVisible());
    w.ctrl('w');
    EXPECT_FALSE(w.window->isVisible());
}

TEST(EditorView, ClosingTheWindowAsksAboutUnsavedWorkFirst) {
    Window w;
    w.picture(true);
    // The clean tab is added last, so the question can only come from a close that looks beyond
    // the newest tab.
    w.picture(false);
    w.window->close();  // as the window frame's close button does
    ASSERT_TRUE(w.window->isVisible());
    QMessageBox* box = open_prompt();
    ASSERT_TRUE(box);
    w.window->close();  // asked again while the question is open: still one question
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-2")),
                      Qt::LeftButton);  // Cancel: the window stays with its work
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.editor().tabs.size(), 2u);
    // One click left no box open, so the second close() did not stack another question.
    EXPECT_FALSE(open_prompt());

    w.window->close();
    box = open_prompt();
    ASSERT_TRUE(box);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-1")),
                      Qt::LeftButton);  // Don't Save
    EXPECT_FALSE(open_prompt());
    // The window may be hidden or already deleted by now; the QPointer is null in the second case,
    // and both count as closed.
    EXPECT_FALSE(w.window && w.window->isVisible());
}

}  // namespace
}  // namespace editor_view_test
}  // namespace corvel_app::editor::qt
