// The editor's side of the settings window: quitting with the save questions, the recent-files
// queries and the Canvas and Performance pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "corvel_app/editor/chrome/settings_pages.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace settings_host_test {
namespace {

// These tests run a real editor host, mostly with its main window, and check what is left after a
// quit, after the recent files are cleared and when settings pages are built. Window owns the host
// and the main window together; the quit tests add documents through the host's editor, ask to
// quit, then pump the event loop and look among the application's top-level widgets for a
// question. The settings test builds a host without a window and holds each page's rows against a
// list of ids in order. The interface language is shared by the whole process, so that test sets
// it first and puts it back last.
struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    // Reads null once the window is destroyed, by whatever route, so a test may delete the window
    // early and the destructor then deletes null, which does nothing.
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    // The pushed step and the noted change are what set this document apart from a freshly added
    // one, which the quit cases below expect to close without a question.
    void changed_picture(const std::string& name) {
        editor().add_document_tab(ops_test::document(16, 16), name, std::nullopt);
        auto& t = editor().tabs.back();
        t.push_step("Paint", t.document().shallow_clone(), {}, {});
        t.note_change(std::nullopt, Instant{});
    }
};

// Finds a question by its visibility, so a box already answered but not yet deleted is passed
// over. Null means that no question is up.
QMessageBox* open_prompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(EditorSettingsHost, QuitAsksForEachUnsavedDocumentThenCloses) {
    Window w;
    w.changed_picture("a.png");
    w.changed_picture("b.png");
    w.host->request_quit();
    int questions = 0;
    // request_quit has returned with the question still up, so the answers are given from here.
    // Each click and round of events brings the next box: a.png and b.png give two, then null ends
    // the loop.
    while (QMessageBox* box = open_prompt()) {
        ++questions;
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-1")),
                          Qt::LeftButton);  // Don't Save
        QCoreApplication::processEvents();
        // Bounds the loop: a question that kept coming back would stop the test at the third
        // instead of hanging it.
        ASSERT_LE(questions, 2);
    }
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(w.window && w.window->isVisible());
}

// Quitting with a sheet open, by ctrl-q (in the sheet), as SIGTERM asks or by the window's close
// button: the sheet goes as
// any dismissal takes it, without its handler; the questions come as they do without it, and
// the window closes and goes cleanly.
TEST(EditorSettingsHost, QuitWithASheetOpenDismissesItAsksAsWithoutItAndCloses) {
    enum class Road { ctrl_q, signal, close_button };
    struct Case {
        const char* what;
        bool unsaved;
        Road road;
    };
    const Case cases[] = {
        {"ctrl-q", false, Road::ctrl_q},
        {"ctrl-q, unsaved", true, Road::ctrl_q},
        {"signal", false, Road::signal},
        {"signal, unsaved", true, Road::signal},
        {"the window's close button, unsaved", true, Road::close_button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        if (c.unsaved)
            w.changed_picture("a.png");
        else
            w.editor().add_document_tab(ops_test::document(16, 16), std::string("a.png"),
                                        std::nullopt);
        auto* view = w.window->findChild<EditorView*>(QStringLiteral("editor"));
        ASSERT_TRUE(view);
        view->refresh();
        // Counted after the setup, so a step pushed by changed_picture is already included and
        // only the sheet could add another.
        const std::size_t steps = w.editor().tabs.back().steps.size();
        w.editor().sheets_host().open_adjustment_sheet(1);  // Levels, previewing on the canvas
        // Guarded because the dialog may be destroyed during the quit; the checks below rely on it
        // turning null.
        QPointer<sheets::qt::SheetDialog> sheet;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            sheet = sheets::qt::open_sheet_dialog(view);
            return sheet && sheet->isVisible();
        }));
        QApplication::setActiveWindow(sheet);
        switch (c.road) {
            case Road::ctrl_q:
                QTest::keyClick(sheet->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
                break;
            case Road::signal:
                w.host->request_quit();
                break;
            case Road::close_button:
                // Blocked for the pointer while the sheet is up; the button's own close.
                w.window->findChild<QAbstractButton*>(QStringLiteral("close"))->click();
                break;
        }
        QCoreApplication::processEvents();
        if (c.unsaved) {
            QMessageBox* box = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (box = open_prompt()) != nullptr; }));
            // The editor's record of the sheet must be gone by now, while the dialog object may
            // still exist, hidden.
            EXPECT_FALSE(w.editor().sheets_host().shown_sheet())
                << "the sheet goes before the question";
            EXPECT_FALSE(sheet && sheet->isVisible());
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-1")),
                              Qt::LeftButton);  // Don't Save
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window || !w.window->isVisible(); }));
        EXPECT_FALSE(open_prompt());
        EXPECT_FALSE(w.editor().sheets_host().shown_sheet());
        EXPECT_EQ(w.editor().tabs.back().steps.size(), steps) << "the sheet's Apply did not run";
        delete w.window.data();
        // processEvents does not reliably carry out deleteLater requests, so they are delivered
        // here before the dialog is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(sheet) << "the sheet's window went with the main window";
    }
}

TEST(EditorSettingsHost, QuitWithoutAWindowAsksNothing) {
    Window w;
    w.changed_picture("a.png");
    // The host outlives its window through the shared pointer, so it can still be asked to quit
    // with a changed document.
    delete w.window.data();
    w.host->request_quit();
    // Gives a question that was merely queued the chance to appear, so that finding none means
    // something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(open_prompt());
}

TEST(EditorSettingsHost, RecentFilesAreReportedAndCleared) {
    Window w;
    EXPECT_FALSE(w.host->has_recent_files());
    w.editor().files_part().set_recent_files({"/p/a.png", "/p/b.psd"});
    EXPECT_TRUE(w.host->has_recent_files());
    w.host->clear_recent_files();
    EXPECT_FALSE(w.host->has_recent_files());
    EXPECT_TRUE(w.host->recent_files().empty());
}

TEST(EditorSettingsHost, PagesAndTheirRows) {
    test_support::qt_app();
    l10n::set_ui_language(0);
    EditorHost host(std::nullopt);
    auto pages = host.extra_settings_pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].id, "Canvas");
    EXPECT_EQ(pages[0].icon, "icons/frame.svg");
    EXPECT_EQ(pages[1].title(), "Performance");
    struct Case {
        std::string page;
        std::vector<std::string> ids;
    };
    for (const Case& c :
         {Case{"Canvas",
               {"brush-outline", "pixel-grid", "smooth-zoom", "grid-size", "hints", "backup"}},
          Case{"Performance", {"memory"}}, Case{"Elsewhere", {}}}) {
        SCOPED_TRACE(c.page);
        QWidget parent;
        // Each row is a child of the local parent widget, which deletes them all at the end of the
        // round.
        auto rows = host.render_extra_settings_page(c.page, &parent);
        ASSERT_EQ(rows.size(), c.ids.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->parentWidget(), &parent);
            // findChild looks only below the row, so the id belongs to a widget inside it, not to
            // the row itself.
            EXPECT_TRUE(rows[i]->findChild<QWidget*>(QString::fromStdString(c.ids[i]))) << c.ids[i];
        }
    }
    // Index 3 is the grid-size row, by the order checked above.
    const auto grid = chrome::editor_settings_rows("Canvas")[3];
    EXPECT_EQ(grid.options, (std::vector<std::uint32_t>{10, 20, 25, 50, 100, 200}));
    EXPECT_EQ(grid.option_text(25), "25 px");
    l10n::set_ui_language(2);
    // The rows are fetched anew after the switch. Only EXPECT checks follow it, so a failed one
    // still reaches the reset below.
    EXPECT_EQ(chrome::editor_settings_rows("Performance")[0].option_text(8), "8 Go");
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace settings_host_test
}  // namespace corvel_app::editor::qt
