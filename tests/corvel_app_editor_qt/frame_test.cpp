// The editor window's frame in the real main window: the title bar's controls found by their
// ids and driven as a user would, drops, the application menu, and the close questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "shell/qt/commands.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "shell_qt/qt_app.h"
#include "support/qt_pool_held.h"
#include "ui/chrome/menu_strip.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/appearance.h"
#include "ui/components/fit_label.h"
#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
namespace frame_test {
namespace {

using chrome::qt::EditorFrame;

// A main window with the editor in it and no picture yet; tests add theirs with picture(), so they
// can also set sizes or language first. The QPointer lets a test see whether the window was
// destroyed.
struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    EditorFrame* frame() { return view()->frame(); }
    template <class W = QWidget>
    W* find(const char* id) {
        return window->findChild<W*>(QLatin1String(id));
    }
    // Adds a 32 by 32 picture under the given name. With changed set, it also gets a history step
    // and a noted change, which makes it unsaved work. Both are written straight into the tab, so
    // the view is refreshed by hand at the end.
    void picture(const char* name, bool changed) {
        editor().add_document_tab(ops_test::document(32, 32), std::string(name), std::nullopt);
        if (changed) {
            auto& t = editor().tabs.back();
            t.push_step("Brush", t.document().shallow_clone(), {}, {});
            t.note_change(std::nullopt, Instant{});
        }
        view()->refresh();
    }
};

// Finds the first visible message box among the application's top-level widgets, or null if none
// is open. It relies on the question not blocking: the click that raises it returns while the box
// is still up.
QMessageBox* open_prompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Counts the window moves begun by a press on the title and then by a press on the bare strip.
TEST(EditorFrame, OnlyTheStripsFreeSpaceMovesTheWindow) {
    Window w;
    w.picture("a.png", false);
    auto* drag = w.find<ui::chrome::DragArea>("title-bar-drag");
    ASSERT_TRUE(drag);
    QWidget* title = w.find("doc-title");
    ASSERT_TRUE(title && title->isVisible());
    // Qt passes a mouse press that a child ignores on to its parent, so a press on the title could
    // still reach the strip below; the count of 0 shows that it starts no move.
    QTest::mousePress(title, Qt::LeftButton);
    QTest::mouseRelease(title, Qt::LeftButton);
    EXPECT_EQ(drag->moves_started(), 0) << "the document title lies in the leading group";
    // The strip's own padding, past the window's 6 px resize zone.
    QTest::mousePress(drag, Qt::LeftButton, {}, QPoint(7, 20));
    QTest::mouseRelease(drag, Qt::LeftButton, {}, QPoint(7, 20));
    EXPECT_EQ(drag->moves_started(), 1);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("a.png — Orvane Lumara"));
}

// The buttons are looked up once and read again after the refresh, so the test also relies on a
// refresh updating these widgets in place rather than building new ones.
TEST(EditorFrame, UndoAndRedoFollowTheHistory) {
    Window w;
    w.picture("a.png", false);
    QWidget* undo = w.find("undo");
    QWidget* redo = w.find("redo");
    ASSERT_TRUE(undo && redo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->accessibleName(), QStringLiteral("Undo"));
    EXPECT_EQ(redo->accessibleName(), QStringLiteral("Redo"));
    auto& t = w.editor().tabs.back();
    // A step alone is enough here, with no noted change: it enables Undo, lends its name to the
    // button's accessible name and turns the save state to "edited".
    t.push_step("Brush", t.document().shallow_clone(), {}, {});
    w.view()->refresh();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->accessibleName(), QStringLiteral("Undo Brush"));
    QWidget* state = w.find("doc-status");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->property("state-key").toString(), QStringLiteral("save-state: edited"));
}

// The Undo button after the document's status stays where it is while the status goes from
// "Edited" to "Kept safe" and "Saved", in every language.
TEST(EditorFrame, UndoStaysPutWhileTheSaveStateChanges) {
    // The status words differ in length from one language to the next, so a place that holds in
    // one could still shift in another.
    for (int language = 0; language < l10n::language_count; ++language) {
        // Set before the window is built, so its texts are in this language from the first layout.
        l10n::set_ui_language(std::uint8_t(language));
        Window w;
        w.window->resize(1280, 720);
        w.window->show();
        w.picture("a.png", true);
        QWidget* undo = w.find("undo");
        QWidget* state = w.find("doc-status");
        ASSERT_TRUE(undo && state);
        auto& t = w.editor().tabs.back();
        // Gives Undo's left edge in window coordinates. The states below are set by writing fields
        // directly, so each reading refreshes the view first and then lets the event loop run for
        // about 60 ms.
        auto x_of_undo = [&] {
            w.view()->refresh();
            for (int i = 0; i < 3; ++i) QTest::qWait(20);  // the title bar's layout settles
            return undo->mapTo(w.window, QPoint(0, 0)).x();
        };
        x_of_undo();  // the window's first layout
        const int edited = x_of_undo();
        ASSERT_EQ(state->property("state-key").toString(), QStringLiteral("save-state: edited"));
        // Once the journal has recorded as many changes as the tab has counted, the state goes
        // from edited to autosaved. The state key is compared rather than the label, because the
        // key reads the same in every language.
        w.editor().journal_part().of(t.id).journaled_change_count = t.change_count;
        const int kept = x_of_undo();
        ASSERT_EQ(state->property("state-key").toString(), QStringLiteral("save-state: autosaved"));
        // With the saved step equal to the current one, the tab counts as saved.
        t.saved_step = t.current_step;
        const int saved = x_of_undo();
        EXPECT_EQ(kept, edited) << language;
        EXPECT_EQ(saved, edited) << language;
    }
    // The language belongs to the whole process, so it is put back for the tests that follow.
    l10n::set_ui_language(0);
}

// Narrows the window until the trailing controls fold away, uses one from the More menu, then
// widens it again and uses the real button.
TEST(EditorFrame, ANarrowWindowOffersModeSearchAndHelpInTheMoreMenu) {
    Window w;
    w.picture("a.png", false);
    auto* row = w.find<ui::components::OverflowRow>("title-bar-trailing");
    ASSERT_TRUE(row);
    // Qt keeps a resize within the widget's minimum size, so the minimum is lifted first;
    // otherwise the window might not get down to 520.
    w.window->setMinimumSize(0, 0);
    w.window->resize(1200, 700);
    QApplication::processEvents();
    // One flag for each item in the row, in order: mode switch, search, help, export. True means
    // the item has been folded away.
    EXPECT_EQ(row->hidden(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(row->more_button()->isVisible());
    w.window->resize(520, 700);
    QApplication::processEvents();
    // The export button has no menu entry and stays.
    EXPECT_EQ(row->hidden(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(row->more_button()->isVisible());
    EXPECT_FALSE(w.find("mode-switch")->isVisible());

    EXPECT_FALSE(w.frame()->help_open());
    // The popover is there to search once the menu has been opened. Choosing an entry hides it
    // without destroying it, which is why it can still be asked about its visibility after the
    // click.
    row->open_more();
    ASSERT_TRUE(row->popover());
    for (const char* id : {"mode-switch-menu", "search-menu"})
        EXPECT_TRUE(row->popover()->findChild<QWidget*>(QLatin1String(id))) << id;
    QWidget* help = row->popover()->findChild<QWidget*>(QStringLiteral("help-menu"));
    ASSERT_TRUE(help);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_TRUE(w.frame()->help_open());
    EXPECT_FALSE(row->popover()->isVisible()) << "choosing an entry closes the popover first";
    EXPECT_TRUE(w.find("help-panel")->isVisible());
    // The help button shows selected exactly while the panel is open, and closes it again.
    w.window->resize(1200, 700);
    QApplication::processEvents();
    // At 1200 wide the help button is back in the strip and can be clicked directly. The panel was
    // opened from the menu entry, so this click shows that both work on the same open state.
    auto* button = w.find("help");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(w.frame()->help_open());
    EXPECT_FALSE(w.find("help-panel")->isVisible());
}

// Sends drops with mixed and with unsuitable files, and watches which paths are handed over and
// whether the user is told.
TEST(EditorFrame, DropsHandOverLocalPicturesOnly) {
    Window w;
    std::vector<std::string> handed;
    w.frame()->set_open_dropped_paths([&](const std::vector<std::string>& p) { handed = p; });
    // Sends the enter and then the drop to the frame. Both events merely point to the mime data,
    // which lives in this function; sendEvent returns after delivery, so the data lasts long
    // enough.
    auto drop = [&](QList<QUrl> urls) {
        QMimeData data;
        data.setUrls(urls);
        // As from the file manager: the enter makes the frame the drop's target.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.frame(), &enter);
        QDropEvent e(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.frame(), &e);
    };
    drop({QUrl::fromLocalFile("/pics/a.png"), QUrl("http://example.com/b.png"),
          QUrl::fromLocalFile("/pics/c d.PNG")});
    // The web address is left out without a message, because other files in the drop could be
    // used. The second path shows that a space and an upper-case extension are accepted.
    EXPECT_EQ(handed, (std::vector<std::string>{"/pics/a.png", "/pics/c d.PNG"}));
    EXPECT_FALSE(ui::components::toasts().current());
    // Emptied first, so that paths from the earlier drop can't pass for a result of this one.
    handed.clear();
    drop({QUrl::fromLocalFile("/notes/readme.txt")});
    EXPECT_TRUE(handed.empty());
    // When nothing in the drop can be opened, a toast says so and no path is handed over.
    ASSERT_TRUE(ui::components::toasts().current());
    EXPECT_EQ(ui::components::toasts().current()->text, "This kind of file cannot be opened here.");
}

// Builds the menu's popup without showing it, triggers the entry and checks that the command
// arrives at a handler on the frame.
TEST(EditorFrame, ViewFitOnScreenFromTheApplicationMenu) {
    Window w;
    w.picture("a.png", false);
    std::vector<std::string> raised;
    shell::qt::CommandDispatcher::instance().on_widget(
        w.frame(), "corvel::FitScreen",
        [&](const shell::qt::Command& c) { raised.push_back(c.name); });
    auto* strip = w.frame()->title_bar()->menu_strip();
    ASSERT_TRUE(strip);
    // The caller owns the popup that is built, so the unique_ptr frees it when the test ends, also
    // when an assertion stops it early.
    std::unique_ptr<QMenu> popup(strip->build_popup());
    QMenu* view = popup->findChild<QMenu*>(QStringLiteral("View"));
    ASSERT_TRUE(view);
    QAction* fit = nullptr;
    // The start of the text is compared, so whatever follows the label, such as a key, does not
    // matter.
    for (QAction* a : view->actions())
        if (a->text().startsWith(QStringLiteral("Fit on Screen"))) fit = a;
    ASSERT_TRUE(fit);
    fit->trigger();
    EXPECT_EQ(raised, std::vector<std::string>{"corvel::FitScreen"});
    // The popup may be as high as the window less 56 px, but the limit never drops below 96: a
    // window 800 high allows 744, while one 120 high would leave 64 and so gets 96.
    EXPECT_LE(popup->maximumHeight(), std::max(96, w.window->height() - 56));
}

// The picture has an unsaved change, which is what makes the close button ask instead of closing
// the window.
TEST(EditorFrame, TheCloseButtonAsksAndCancelKeepsTheWindow) {
    Window w;
    w.picture("a.png", true);
    QTest::mouseClick(w.find("close"), Qt::LeftButton);
    QMessageBox* box = open_prompt();
    ASSERT_TRUE(box);
    // Answers are numbered from 0 in their ids, so this is the third button.
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("prompt-answer-2")),
                      Qt::LeftButton);  // Cancel
    QApplication::processEvents();
    // The QPointer would be null if the window had been deleted while the events ran, so this is
    // checked before the window is used.
    ASSERT_TRUE(w.window);
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.editor().tabs.size(), 1u);
}

// Follows the chip from no source, through connected and working, to a session that has ended.
TEST(EditorFrame, TheAiConnectChipComesFirstAndOpensItsSettings) {
    Window w;
    w.picture("a.png", false);
    EXPECT_FALSE(w.find("ai-connect-chip"));
    // The source below captures this by reference, so the test can alter the session and have the
    // next refresh read the new state.
    std::optional<chrome::qt::AiConnectState> session =
        chrome::qt::AiConnectState{{"Claude"}, false};
    // Setting the source makes the chip appear at once, without a refresh by the test.
    w.frame()->set_ai_connect_source([&] { return session; });
    auto* chip = w.find("ai-connect-chip");
    ASSERT_TRUE(chip);
    auto* label = w.find<ui::components::FitLabel>("ai-connect-label");
    EXPECT_EQ(label->text(), QStringLiteral("Claude connected"));
    // The trailing row now reports five items: the four usual ones and the chip.
    EXPECT_EQ(w.find<ui::components::OverflowRow>("title-bar-trailing")->hidden().size(), 5u);
    std::vector<std::string> raised;
    shell::qt::CommandDispatcher::instance().on_widget(
        w.frame(), "shell::AiConnectSettings",
        [&](const shell::qt::Command& c) { raised.push_back(c.name); });
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(raised.size(), 1u);
    // The chip lies in the title bar, so its click must raise the command without also starting a
    // window move.
    EXPECT_EQ(w.find<ui::chrome::DragArea>("title-bar-drag")->moves_started(), 0);
    session->call_in_progress = true;
    w.view()->refresh();
    // The label is looked up again instead of reusing the earlier pointer, so the check holds even
    // if the refresh rebuilt the chip.
    EXPECT_EQ(w.find<ui::components::FitLabel>("ai-connect-label")->text(),
              QStringLiteral("Claude is working"));
    // With no session the source returns an empty optional, and the next refresh takes the chip
    // away.
    session.reset();
    w.view()->refresh();
    EXPECT_FALSE(w.find("ai-connect-chip"));
}

// Checks which chip answers at two points, then that the chips disappear and return with the
// panels.
TEST(EditorFrame, ColourChipsOverlapAndTheMainOneIsOnTop) {
    Window w;
    w.picture("a.png", false);
    auto* block = w.frame()->colour_block();
    ASSERT_TRUE(block && block->isVisible());
    std::vector<int> clicked;
    block->set_on_click([&](int which) { clicked.push_back(which); });
    block->set_colours({1, 1, 1}, {0, 0, 0});
    // (20, 20) lies on both chips: the main colour's is drawn and hit on top.
    QWidget* hit = block->childAt(20, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->objectName(), QStringLiteral("fg-chip"));
    QTest::mouseClick(hit, Qt::LeftButton);
    // (36, 36) lies on the second chip alone. The block reports 1 for the main colour and 0 for
    // the second, hence the expected order 1, 0.
    QTest::mouseClick(block->childAt(36, 36), Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    // View ▸ Show or Hide Panels, as the menu raises it.
    shell::qt::CommandDispatcher::instance().dispatch(
        shell::keymap::command("corvel::TogglePanels"), w.find("canvas"));
    EXPECT_FALSE(block->isVisible()) << "the rail and its colours go with the panels";
    EXPECT_FALSE(w.find("inspector")->isVisible());
    // The command above and this direct call flip the same switch, so calling it once brings the
    // panels back.
    w.frame()->toggle_panels();
    EXPECT_TRUE(block->isVisible());
}

// Switches to German and back in an open window, reading the menus, an accessible name and the
// save state.
TEST(EditorFrame, ALanguageChangeReTextsTheMenusAndTheControls) {
    Window w;
    w.picture("a.png", false);
    // An assertion, because the lines below index into the list and an empty one would be read out
    // of bounds.
    ASSERT_FALSE(ui::app_menus().empty());
    EXPECT_EQ(ui::app_menus()[0].name, "File");
    l10n::set_ui_language(1);
    // Setting the language is followed by a redraw of all windows, which is when the open window's
    // menus and controls are given their new texts.
    shell::qt::redraw_all_windows();
    QApplication::processEvents();
    EXPECT_EQ(ui::app_menus()[0].name, "Datei");
    EXPECT_EQ(ui::app_menus()[7].items.back().label, "Über Orvane Lumara");
    EXPECT_EQ(w.find("undo")->accessibleName(), QStringLiteral("Rückgängig"));
    // The state key stays in English whatever the language, while the label is translated. It says
    // "new" because the picture has had no step since it was added.
    EXPECT_EQ(w.find("doc-status")->property("state-key").toString(),
              QStringLiteral("save-state: new"));
    EXPECT_EQ(static_cast<QLabel*>(w.find("doc-status"))->text(), QStringLiteral("Neu"));
    // Puts the shared language back and redraws again, which also shows that the menus return to
    // English.
    l10n::set_ui_language(0);
    shell::qt::redraw_all_windows();
    QApplication::processEvents();
    EXPECT_EQ(ui::app_menus()[0].name, "File");
}

// Asks the window which edges a point would resize, at both sides of the zone's border.
TEST(EditorFrame, TheWindowResizesFromSixPixelsAlongItsEdges) {
    Window w;
    // A maximized window has no resize zone, as the end of this test checks, so it is brought to
    // its normal state before it gets a known size.
    w.window->showNormal();
    w.window->resize(1000, 700);
    QApplication::processEvents();
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    // At 1000 by 700 the zone covers x 0 to 5 and 994 to 999, and y 694 to 699 at the bottom. So x
    // 5 and 994 count, 6 and 993 do not, and 1000 is already outside the window. A point in two
    // zones gives both edges, as a corner.
    const Case cases[] = {
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
        {{5, 300}, Qt::LeftEdge},
        {{6, 300}, {}},
        {{500, 699}, Qt::BottomEdge},
        {{994, 694}, Qt::RightEdge | Qt::BottomEdge},
        {{993, 300}, {}},
        {{1000, 300}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.window->resize_edges_at(c.at), c.edges) << c.at.x() << "," << c.at.y();
    w.window->showMaximized();
    QApplication::processEvents();
    // Maximizing is a request that the window system may not grant, so the last check is made only
    // if it was.
    if (w.window->isMaximized()) {
        EXPECT_EQ(w.window->resize_edges_at({0, 0}), Qt::Edges{});
    }
}

// The zoom chip, a translucent pill repainted with the status bar, paints on the window's own
// thread: with Qt's thread pool held, its paint does not wait, and the pill is drawn.
TEST(EditorFrame, TheZoomChipPaintsWithoutWaitingForQtsThreadPool) {
    Window w;
    w.window->resize(1280, 800);
    w.picture("a.png", false);
    QCoreApplication::processEvents();
    QWidget* chip = w.find("zoom-chip");
    // isVisibleTo asks whether the chip would show once the window does, so the window need not be
    // on the screen.
    ASSERT_TRUE(chip && chip->isVisibleTo(w.window));
    // A known opaque colour laid under the chip: a pixel that still has it afterwards was not
    // painted.
    const QColor under(10, 200, 30);
    QImage shot(chip->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(under);
    {
        ::test_support::QtPoolHeld held;
        // DrawChildren without DrawWindowBackground leaves the window's background out, so the
        // area around the pill keeps the colour underneath. The question about waiting is asked
        // while the pool is still held.
        chip->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(held.nothing_waited()) << "the chip's paint waited for Qt's thread pool";
    }
    // Inside the round end, before the text.
    EXPECT_NE(shot.pixelColor(4, chip->height() / 2), under);
    EXPECT_EQ(shot.pixelColor(0, 0), under) << "the corner is outside the pill";
}

// Moves the pointer over known pixels and reads the status bar's texts, then checks which message
// wins and that a timed one goes away.
TEST(EditorFrame, TheStatusBarReadsThePointerAndShowsAReportUntilItsTimeIsUp) {
    Window w;
    // Wide enough for every status item: the test's screen is narrower than the window's
    // usual least width, which the window now yields to it.
    w.window->resize(1280, 800);
    ui::Appearance::instance().advanced().set(true);
    raster::Document doc = ops_test::document(32, 32);
    // The layer fills the left 16 of the 32 columns with orange. The right half stays transparent,
    // which gives the cases a place inside the picture without colour.
    ops_test::add_pixel_layer(
        doc, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 16, 32}, {1, 0.5f, 0, 1}));
    w.editor().add_document_tab(std::move(doc), "a.png", std::nullopt);
    w.view()->refresh();
    QWidget* canvas = w.find("canvas");
    ASSERT_TRUE(canvas);
    // The canvas is set up as the event loop runs. Its bounds must be there before move_to can
    // turn picture points into view points.
    QTRY_VERIFY(w.editor().canvas_show().canvas && *w.editor().canvas_show().canvas->bounds);
    // Reads a label of either type by its id. A missing label and a hidden one both give "(none)",
    // so the cases can compare text in every situation.
    auto text = [&](const char* id) -> QString {
        if (auto* f = dynamic_cast<ui::components::FitLabel*>(w.find(id)))
            return f->isVisibleTo(w.window) ? f->text() : QStringLiteral("(none)");
        auto* l = w.find<QLabel>(id);
        return l && l->isVisibleTo(w.window) ? l->text() : QStringLiteral("(none)");
    };
    // Takes picture coordinates, converts them to the canvas's own and sends a move without
    // buttons straight to the canvas, so the real cursor plays no part.
    auto move_to = [&](double x, double y) {
        const auto at = w.editor().canvas_show().canvas->picture_to_view_point(x, y);
        QMouseEvent e(QEvent::MouseMove, QPointF(at.x, at.y),
                      canvas->mapToGlobal(QPointF(at.x, at.y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
        QCoreApplication::processEvents();
    };
    struct Case {
        double x, y;
        const char* pointer;
        const char* colour;  // none: outside the picture
    };
    // Coordinates are rounded down, not towards zero: 20.2 gives 20 and -0.5 gives -1. The last
    // column is 31, so 32.0 is outside; the place is still shown there, but no colour. A channel
    // of 0.5 is 127.5 of 255 and reads 128, hence the 80 in the hex form.
    const Case cases[] = {
        {10.5, 20.5, "X 10  Y 20", "R 255 G 128 B 0  #FF8000"},
        {20.2, 3.9, "X 20  Y 3", "R 0 G 0 B 0  #000000"},  // transparent
        {-0.5, 3.2, "X -1  Y 3", nullptr},
        {32.0, 0.0, "X 32  Y 0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        move_to(c.x, c.y);
        EXPECT_EQ(text("status-pointer"), QString::fromUtf8(c.pointer));
        EXPECT_EQ(text("status-colour-text"),
                  c.colour ? QString::fromUtf8(c.colour) : QStringLiteral("(none)"));
    }
    // The last case ended outside the picture, so the pointer goes back to an orange pixel before
    // the swatch is read.
    move_to(10.5, 20.5);
    auto* swatch = w.find("status-swatch");
    ASSERT_TRUE(swatch);
    QImage shot = swatch->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(255, 128, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("status-pointer"), QStringLiteral("(none)")) << "off the canvas";

    // A report shows at once, a read in progress goes before it, and it leaves on its own.
    w.editor().status_part().show_status_message("Copied");
    w.view()->refresh();
    EXPECT_EQ(text("status-message"), QStringLiteral("Copied"));
    // The earlier message has not been cleared; the opening status simply goes before it while a
    // file is being read.
    w.editor().files_part().set_opening_status("Opening b.png…");
    w.view()->refresh();
    EXPECT_EQ(text("status-message"), QStringLiteral("Opening b.png…"));
    w.editor().files_part().set_opening_status(std::nullopt);
    // The same text again, now with a time of 150 ms, so the wait below is short and does not
    // depend on the usual duration.
    w.editor().status_part().show_status_message("Copied", std::chrono::milliseconds(150));
    w.view()->refresh();
    EXPECT_EQ(text("status-message"), QStringLiteral("Copied"));
    // Polls until the label is gone. The test calls no refresh here, so the status bar has to drop
    // the message by itself.
    QTRY_COMPARE(text("status-message"), QStringLiteral("(none)"));
    // This setting is shared by the whole process, so it is turned off again for later tests.
    ui::Appearance::instance().advanced().set(false);
}

}  // namespace
}  // namespace frame_test
}  // namespace corvel_app::editor::qt
