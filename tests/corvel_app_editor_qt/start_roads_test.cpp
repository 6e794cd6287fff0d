// The start screen in the whole window: the three roads to it while pictures are open (the title
// bar's home button, File ▸ Show Start Screen, ctrl-shift-h) keep the tabs and lead back; its
// own keys after a click on its navigation; a recent list cleared elsewhere; the sign of an
// open under way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_ops/fixtures.h"
#include "editor_window.h"
#include "l10n/l10n.h"
#include "shell/home/guides.h"
#include "shell/settings/qt/settings_window.h"
#include "support/file_tasks_fakes.h"
#include "ui/chrome/menu_strip.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/tabs.h"

namespace corvel_app::editor::qt {
namespace start_roads_test {
namespace {

namespace fs = std::filesystem;

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host, QSize(1280, 820)); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    template <class W = QWidget>
    W* find(const QString& id) {
        return window->findChild<W*>(id);
    }
    bool shown(const QString& id) {
        QWidget* w = find(id);
        return w && w->isVisible();
    }
    void picture(const char* name) {
        editor().add_document_tab(ops_test::document(32, 32), std::string(name), std::nullopt);
        settle();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A key as the window delivers it: to the focused control, or to the window without one.
    void key(Qt::Key k, Qt::KeyboardModifiers m) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.data(), k, m);
        settle();
    }
};

QAction* file_menu_action(Window& w, const QString& label, std::unique_ptr<QMenu>& popup) {
    auto* strip = w.view()->frame()->title_bar()->menu_strip();
    if (!strip) return nullptr;
    popup.reset(strip->build_popup());
    QMenu* file = popup->findChild<QMenu*>(QStringLiteral("File"));
    if (!file) return nullptr;
    for (QAction* a : file->actions())
        if (a->text().startsWith(label)) return a;
    return nullptr;
}

TEST(StartRoads, EachRoadShowsTheStartScreenKeepsTheTabsAndTheStripLeadsBack) {
    enum class Road { home_button, file_menu, key };
    for (Road road : {Road::home_button, Road::file_menu, Road::key}) {
        SCOPED_TRACE(int(road));
        Window w;
        w.picture("a.png");
        w.picture("b.png");
        ASSERT_TRUE(w.shown("canvas"));
        ASSERT_FALSE(w.shown("start-screen"));
        shell::home::guide_progress().set_active_guide(
            shell::RunningGuide{{}, "cut-out", "Cut", {}});
        std::unique_ptr<QMenu> popup;
        switch (road) {
            case Road::home_button:
                ASSERT_TRUE(w.shown("home"));
                QTest::mouseClick(w.find("home"), Qt::LeftButton);
                break;
            case Road::file_menu: {
                QAction* a = file_menu_action(w, QStringLiteral("Show Start Screen"), popup);
                ASSERT_TRUE(a);
                a->trigger();
                break;
            }
            case Road::key:
                ASSERT_TRUE(QApplication::focusWidget());
                w.key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
                break;
        }
        w.settle();
        EXPECT_TRUE(w.shown("start-screen"));
        EXPECT_FALSE(w.shown("canvas"));
        EXPECT_EQ(w.editor().tabs.size(), 2u) << "the tabs stay open";
        EXPECT_FALSE(w.editor().active_tab);
        EXPECT_FALSE(shell::home::guide_progress().active_guide_key()) << "the guide ends";
        // The screen has the keys: ctrl-k reaches its search field.
        w.key(Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.find("start-search"));
        // The open pictures stand in the screen's strip; one click goes back to one.
        ASSERT_TRUE(w.shown("start-doc-tabs"));
        const QString first = QStringLiteral("start-doc-tabs-doc-%1").arg(w.editor().tabs[0].id);
        ASSERT_TRUE(w.shown(first));
        EXPECT_TRUE(w.shown(QStringLiteral("start-doc-tabs-doc-%1").arg(w.editor().tabs[1].id)));
        QTest::mouseClick(w.find(first), Qt::LeftButton);
        w.settle();
        EXPECT_EQ(w.editor().active_tab, std::optional<std::size_t>(0));
        EXPECT_TRUE(w.shown("canvas"));
        EXPECT_FALSE(w.shown("start-screen"));
    }
}

TEST(StartRoads, ClosingTheLastTabFromTheStripLeavesTheStripEmptyAndHidden) {
    Window w;
    w.picture("a.png");
    QTest::mouseClick(w.find("home"), Qt::LeftButton);
    w.settle();
    const QString tab = QStringLiteral("start-doc-tabs-doc-%1").arg(w.editor().tabs[0].id);
    ASSERT_TRUE(w.shown(tab));
    QWidget* close = w.find(tab)->findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    w.settle();
    EXPECT_TRUE(w.editor().tabs.empty());
    EXPECT_TRUE(w.shown("start-screen"));
    EXPECT_FALSE(w.shown("start-doc-tabs"));
}

TEST(StartRoads, CtrlKAndCtrlOWorkAfterAClickOnSamplesOrLearn) {
    for (const char* nav : {"nav-Samples", "nav-Learn"}) {
        for (Qt::Key k : {Qt::Key_K, Qt::Key_O}) {
            SCOPED_TRACE(std::string(nav) + (k == Qt::Key_K ? " ctrl-k" : " ctrl-o"));
            Window w;
            ASSERT_TRUE(w.shown(nav));
            QTest::mouseClick(w.find(nav), Qt::LeftButton);
            w.settle();
            w.key(k, Qt::ControlModifier);
            if (k == Qt::Key_K) {
                EXPECT_EQ(QApplication::focusWidget(), w.find("start-search"));
            } else {
                auto* dialog = w.window->findChild<QWidget*>(QStringLiteral("open-files-dialog"));
                ASSERT_TRUE(dialog);
                EXPECT_TRUE(dialog->isVisible());
                dialog->close();
            }
        }
    }
}

// As the running program orders it: the old navigation items are deleted before the queued
// show of the new ones, and the clicked item's successor must hold the keys by then.
TEST(StartRoads, TheClickedNavigationItemKeepsTheKeysWhenTheOldItemsGoFirst) {
    for (const char* nav : {"nav-Home", "nav-Samples", "nav-Learn"}) {
        SCOPED_TRACE(nav);
        Window w;
        ASSERT_TRUE(w.shown(nav));
        QTest::mouseClick(w.find(nav), Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w.settle();
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f) << "the keys went nowhere";
        EXPECT_EQ(f->objectName(), QString::fromLatin1(nav));
        EXPECT_TRUE(f->isVisible());
        // Tab walks on from the item; ctrl-k then reaches the search, and typing fills it.
        w.key(Qt::Key_Tab, Qt::NoModifier);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_NE(QApplication::focusWidget()->objectName(), QString::fromLatin1(nav));
        w.key(Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), w.find("start-search"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sky"));
        EXPECT_EQ(w.find<QLineEdit>("start-search")->text(), QStringLiteral("sky"));
    }
}

// The settings window opened from the start screen, a new language chosen there (which builds
// the screen's parts again behind it) and closed: the screen has its keys again.
TEST(StartRoads, AfterTheSettingsWindowAndANewLanguageTheScreenHasItsKeys) {
    Window w;
    QTest::mouseClick(w.find("nav-Samples"), Qt::LeftButton);
    w.settle();
    ASSERT_TRUE(QApplication::focusWidget());
    shell::settings::qt::open_settings_window();
    QPointer<QWidget> settings = shell::settings::qt::settings_window();
    ASSERT_TRUE(settings);
    QApplication::setActiveWindow(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == settings; }));
    l10n::set_ui_language(1);
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent e(QEvent::LanguageChange);
        QApplication::sendEvent(widget, &e);
    }
    w.settle();
    settings->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings; }));
    w.settle();
    QWidget* f = QApplication::focusWidget();
    l10n::set_ui_language(0);
    ASSERT_TRUE(f) << "the keys went nowhere";
    EXPECT_TRUE(w.find("start-screen")->isAncestorOf(f) || f == w.find("start-screen"));
    w.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.find("start-search"));
}

TEST(StartRoads, RecentFilesClearedElsewhereLeaveTheScreenAtOnce) {
    test_support::qt_app();
    const fs::path dir = fs::temp_directory_path() / "lumara-start-roads-recent";
    fs::create_directories(dir);
    EditorStart start;
    for (const char* n : {"one.png", "two.png"}) {
        std::ofstream(dir / n) << "x";
        start.recent_files.push_back(dir / n);
    }
    auto host = std::make_shared<EditorHost>(std::nullopt, std::move(start));
    QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1280, 820));
    auto settle = [] {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    settle();
    auto count_recent = [&] {
        int n = 0;
        for (QWidget* c : window->findChildren<QWidget*>())
            if (QRegularExpression(QStringLiteral("^recent[0-9]+$"))
                    .match(c->objectName())
                    .hasMatch() &&
                c->isVisible())
                ++n;
        return n;
    };
    auto clear_button = [&] {
        auto* b = window->findChild<QWidget*>(QStringLiteral("clear-recent"));
        return b && b->isVisible();
    };
    ASSERT_GT(count_recent(), 0);
    ASSERT_TRUE(clear_button());
    // The settings window's Clear goes through the shell host.
    shell::qt::shell_host()->clear_recent_files();
    settle();
    EXPECT_EQ(count_recent(), 0);
    EXPECT_FALSE(clear_button());
    delete window.data();
    fs::remove_all(dir);
}

TEST(StartRoads, AnOpenUnderWayShowsTheFileNameTurningOverTheStartScreenAndTheEditor) {
    for (bool with_picture : {false, true}) {
        SCOPED_TRACE(with_picture);
        Window w;
        test_support::HeldReads reads;
        w.editor().files_part().change_file_services([&](FileServices& s) { s.tasks = &reads; });
        if (with_picture) w.picture("a.png");
        EXPECT_FALSE(w.shown("opening-indicator"));
        w.host->open_paths({"/pictures/big river.png"}, w.window);
        // No event loop turn needed: the sign is up as the read starts.
        ASSERT_EQ(reads.reads.size(), 1u);
        EXPECT_TRUE(w.shown("opening-indicator"));
        auto* name = w.find<QLabel>("opening-name");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("Opening big river.png…"));
        QWidget* sign = w.find("opening-indicator");
        const QRect on_window(sign->mapTo(w.window, QPoint(0, 0)), sign->size());
        EXPECT_TRUE(w.window->rect().contains(on_window));
        // It turns: a later frame differs (waited for, as a loaded machine may be slow).
        QWidget* spinner = w.find("opening-spinner");
        ASSERT_TRUE(spinner);
        const QImage before = spinner->grab().toImage();
        bool turned = false;
        for (int i = 0; i < 40 && !turned; ++i) {
            QTest::qWait(50);
            turned = spinner->grab().toImage() != before;
        }
        EXPECT_TRUE(turned);
        // Clicks pass through it: the window stays usable while the read runs.
        EXPECT_TRUE(sign->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A failed read ends the sign as a finished one would.
        picture_io::PictureOpenError error;
        error.kind = picture_io::PictureOpenError::Kind::unsupported;
        reads.reads[0].second(OpenOutcome(common::err(error)));
        w.settle();
        EXPECT_FALSE(w.shown("opening-indicator"));
        w.editor().files_part().change_file_services([&](FileServices& s) { s.tasks = nullptr; });
    }
}

// The command line's paths come as tabs in the order given, also when the second read ends
// first (a big picture ahead of a small one): the window's tab strip reads "big.jpg | small.png".
TEST(StartRoads, CommandLinePathsShowTheirTabsInTheOrderGiven) {
    Window w;
    test_support::HeldReads reads;
    w.editor().files_part().change_file_services([&](FileServices& s) { s.tasks = &reads; });
    // The desktop's own list of recent files stays out of it.
    w.editor().files_part().change_file_services([&](FileServices& s) { s.note_recent = nullptr; });
    w.host->open_paths({"/pictures/big.jpg", "/pictures/small.png"}, w.window);
    ASSERT_EQ(reads.reads.size(), 2u);
    reads.reads[1].second(OpenOutcome(OpenedFile{ops_test::document(16, 16), std::nullopt}));
    w.settle();
    EXPECT_TRUE(w.editor().tabs.empty());
    reads.reads[0].second(OpenOutcome(OpenedFile{ops_test::document(64, 64), std::nullopt}));
    w.settle();
    auto* strip = w.find<ui::components::TabStrip>("doc-tabs");
    ASSERT_TRUE(strip);
    std::vector<std::string> labels;
    for (const auto& t : strip->tabs()) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"big.jpg", "small.png"}));
    EXPECT_EQ(strip->active(), 1u);
    w.editor().files_part().change_file_services([&](FileServices& s) { s.tasks = nullptr; });
}

// A lesson's tool shows in the rail and the options bar the moment its picture opens: the
// Brush of a new editor gives way to Move through the editor's change, as every tool change
// does, so the bars show it before any later event (a key's release, a pointer move) comes.
TEST(StartRoads, ALessonsToolShowsInTheRailAndTheOptionsBarWithoutAPointerEvent) {
    for (const char* lesson : {"collage", "social-post"}) {
        SCOPED_TRACE(lesson);
        Window w;
        ASSERT_EQ(w.editor().tool_state().tool(), Tool::brush);
        QWidget* card = w.find(QStringLiteral("task-") + QLatin1String(lesson));
        ASSERT_TRUE(card && card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton);
        for (bool settled : {false, true}) {
            SCOPED_TRACE(settled ? "after the events" : "at once");
            if (settled) {
                QTest::qWait(50);
                w.settle();
            }
            ASSERT_TRUE(w.shown("canvas"));
            EXPECT_EQ(w.editor().tool_state().tool(), Tool::move);
            QWidget* move = w.find("rail-move");
            QWidget* brush = w.find("rail-brush");
            ASSERT_TRUE(move && brush);
            EXPECT_TRUE(move->property("selected").toBool());
            EXPECT_FALSE(brush->property("selected").toBool());
            auto* title = w.find<QLabel>("options-title");
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text(), QString::fromUtf8(tool_info(Tool::move).name.data()));
            EXPECT_TRUE(w.find("free-transform")) << "Move's own options";
            EXPECT_FALSE(w.find("opacity")) << "no Brush options left";
        }
    }
}

}  // namespace
}  // namespace start_roads_test
}  // namespace corvel_app::editor::qt
