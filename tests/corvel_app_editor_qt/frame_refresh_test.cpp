// The frame brings up to date only the pieces that show what changed: a change of each kind,
// announced by the road that makes it, reaches the control that shows it, and a change of one
// kind (a message, the history brush's source, the pointer's place, a save mark, a fold) leaves
// the title bar with the tab strip, the status bar and the inspector's other pages alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/panels/qt/inspector.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "ui/components/fit_label.h"
#include "ui/components/tool_rail.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::qt {
namespace frame_refresh_test {
namespace {

using chrome::qt::EditorFrame;

// Each test builds its own window and editor, so refresh counts and open tabs don't carry over
// from one case to the next. The window is held by a QPointer, which turns null by itself if the
// window is destroyed elsewhere.
struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    // The tab is added once the window exists, and the events left over from that are run here, so
    // a test starts from a settled window.
    Window() {
        window = start_editor_window(host, QSize(1200, 800), false);
        editor().add_document_tab(ops_test::document(64, 48), std::string("p.png"), std::nullopt);
        QApplication::processEvents();
    }
    // The window goes in the destructor's body, before the members are destroyed, so this struct's
    // share in the host outlives it. Deleting a null pointer does nothing, which covers a window
    // that is already gone.
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    // Looked up afresh through the view on each call and dereferenced unchecked, so it needs a
    // window that still holds its "editor" view.
    EditorFrame* frame() {
        return window->findChild<EditorView*>(QStringLiteral("editor"))->frame();
    }
    panels::qt::Inspector* inspector() {
        return window->findChild<panels::qt::Inspector*>(QStringLiteral("inspector-view"));
    }
    template <class W = QWidget>
    W* find(const char* id) {
        return window->findChild<W*>(QLatin1String(id));
    }
};

// How often each piece was brought up to date so far.
struct Counts {
    // Plain copies of the running counters: a Counts taken before a change stays as it was while
    // the frame counts on, and two of them can be compared.
    int title, inspector, colours, status, tool_bars, adjust, layers, history;
    explicit Counts(Window& w)
        : title(w.frame()->refreshes().title),
          inspector(w.frame()->refreshes().inspector),
          colours(w.frame()->refreshes().colours),
          status(w.frame()->refreshes().status),
          tool_bars(w.frame()->refreshes().tool_bars),
          adjust(w.inspector()->page_refreshes("adjust")),
          layers(w.inspector()->page_refreshes("layers")),
          history(w.inspector()->page_refreshes("history")) {}
};

// The values index both piece_names and the array in count_of, so the three lists must keep the
// same order: layers is 6, which gives "Layers page" and c.layers.
enum Piece { title, inspector, colours, status, tool_bars, adjust, layers, history };
constexpr const char* piece_names[] = {"title bar and tab strip",
                                       "inspector",
                                       "colour chips",
                                       "status bar",
                                       "tool bars",
                                       "Adjust page",
                                       "Layers page",
                                       "History page"};

// Turns a Piece into the matching counter, so that a case can name its pieces as data instead of
// reading members by hand.
int count_of(const Counts& c, Piece p) {
    const int all[] = {c.title,     c.inspector, c.colours, c.status,
                       c.tool_bars, c.adjust,    c.layers,  c.history};
    return all[p];
}

// Makes each change under a hold, checks that its control still shows the old state, then lets the
// hold go and checks that the control follows. No events are run in between, so the refresh has to
// happen as the announcement is delivered.
TEST(FrameRefresh, EachKindOfChangeReachesTheControlThatShowsIt) {
    struct Case {
        const char* what;
        ChangeKinds kinds;  // what the road announces
        std::function<void(Window&)> change;
        // Must be false for a fresh window and true once the change is announced. A check that
        // holds from the start fails while the change is still held.
        std::function<bool(Window&)> shown;
    };
    const Case cases[] = {
        {"a step's save mark and undo", ChangeKind::tabs,
         [](Window& w) {
             // A step that lands behind the window's back, announced as the tabs' marks are.
             Editor::Tab& t = *w.editor().current_tab();
             // The step goes straight into the tab, so the window learns of it from the announce
             // below. The step is what makes Undo available and the status end in "edited".
             t.push_step("Brush", t.document().shallow_clone(), {}, {});
             t.note_change(std::nullopt, Instant{});
             w.editor().announce(ChangeKind::tabs);
         },
         [](Window& w) {
             const auto* status = w.find<QWidget>("doc-status");
             return w.find<ui::widgets::IconButton>("undo")->isEnabled() && status &&
                    status->property("state-key").toString().endsWith(QStringLiteral("edited"));
         }},
        {"a message", ChangeKind::status,
         [](Window& w) { w.editor().status_part().show_status_message("Tested"); },
         [](Window& w) {
             return w.find<ui::components::FitLabel>("status-message")->text() ==
                    QStringLiteral("Tested");
         }},
        {"the colours swapped", ChangeKind::colours,
         [](Window& w) { w.editor().canvas_tools().swap_colours(); },
         [](Window& w) { return w.frame()->colour_block()->shown(1) == QColor(Qt::white); }},
        {"the tool", ChangeKind::tool | ChangeKind::overlay,
         [](Window& w) { w.editor().canvas_tools().select_tool(Tool::crop); },
         [](Window& w) {
             return w.find<ui::components::ToolRail>("rail")->active() ==
                    std::string(tool_key(Tool::crop));
         }},
        {"the History tab chosen", ChangeKind::panels,
         [](Window& w) { w.editor().panels_view_part().select_inspector_tab(2); },
         [](Window& w) { return w.find("inspector-page-history")->isVisible(); }},
    };
    for (const Case& c : cases) {
        Window w;
        // The listener joins after the window is set up, so announcements made while the tab was
        // being added are not in the list.
        std::vector<ChangeKinds> heard;
        const ChangeSignal::Token token = w.editor().changes().subscribe(
            [&heard](const Change& ch) { heard.push_back(ch.kinds); });
        {
            // Held, the change is made but not yet announced: nothing shows it.
            const ChangeSignal::Hold hold = w.editor().changes().hold();
            c.change(w);
            EXPECT_FALSE(c.shown(w)) << c.what << ": shown before it was announced";
        }
        // One entry is expected, not merely the right kinds: the tool case must arrive as a single
        // change carrying tool and overlay together, and a second announcement would fail the
        // comparison.
        EXPECT_EQ(heard, std::vector<ChangeKinds>{c.kinds}) << c.what;
        EXPECT_TRUE(c.shown(w)) << c.what;
    }
}

// Compares the counters on either side of one change. Pieces in the first list must have gone up,
// by one or more; those in the second must not have moved.
TEST(FrameRefresh, AChangeOfOneKindRefreshesOnlyThePiecesThatShowIt) {
    struct Case {
        const char* what;
        std::function<void(Window&)> change;
        // A piece in neither list may go either way. The fold case, for example, names the Layers
        // page but leaves the inspector's own counter out of both lists.
        std::vector<Piece> refreshed, untouched;
    };
    const Case cases[] = {
        {"a message in the status bar",
         [](Window& w) { w.editor().status_part().show_status_message("Copied"); },
         {status},
         {title, inspector, colours, tool_bars}},
        {"the history brush's source",
         [](Window& w) {
             handlers::set_history_brush_source(w.editor().history_tab_roads(), nullptr);
         },
         {history},
         {title, status, colours, tool_bars, adjust, layers}},
        {"the folder run's format",
         [](Window& w) {
             w.editor().files_part().set_folder_run_format(picture_io::ExportFormat(2));
         },
         {history},
         {title, status, colours, tool_bars, adjust, layers}},
        {"the pointer's place",
         [](Window& w) { w.editor().canvas_tools().canvas_pointer_move(20, 30, {}); },
         {status},
         {title, inspector, colours}},
        {"the tabs' saved marks",
         [](Window& w) { w.editor().announce(ChangeKind::tabs); },
         {title},
         {inspector, colours, status, tool_bars}},
        {"a group folded",
         [](Window& w) {
             // The fold needs a layer's id and takes the active one, so the fixture's document
             // must have an active layer.
             const Editor::Tab& t = *w.editor().current_tab();
             w.editor().layer_queue().toggle_group_fold(*t.active_layer);
         },
         {layers},
         {title, colours, history}},
        {"everything",
         [](Window& w) { w.editor().announce(Change::everything()); },
         {title, inspector, colours, status, tool_bars, adjust, layers, history},
         {}},
    };
    for (const Case& c : cases) {
        Window w;
        // Away from the start, so that the pointer's move is a move.
        w.editor().canvas_tools().canvas_pointer_move(5, 5, {});
        // Taken after the pointer's first move, so neither that move nor the window's opening
        // counts as part of the change.
        const Counts before(w);
        c.change(w);
        const Counts after(w);
        for (Piece p : c.refreshed)
            EXPECT_GT(count_of(after, p), count_of(before, p))
                << c.what << ": not refreshed: the " << piece_names[p];
        for (Piece p : c.untouched)
            EXPECT_EQ(count_of(after, p), count_of(before, p))
                << c.what << ": refreshed all the same: the " << piece_names[p];
    }
}

// A section added to a page brings a builder, a refresh function and the kinds it listens to. The
// counter shows the refresh function running for those kinds and staying quiet for others.
TEST(FrameRefresh, AnAddedSectionIsRefreshedForItsOwnKinds) {
    Window w;
    int refreshed = 0;
    ASSERT_TRUE(w.inspector()->add_section(
        "history",
        {[](const panels::qt::PanelParts&, QWidget* parent) { return new QWidget(parent); },
         [&refreshed](QWidget*) { ++refreshed; }, ChangeKind::history}));
    // A fold concerns the layers, which this section did not ask for. The zero also shows that
    // adding the section did not run its refresh function.
    w.editor().layer_queue().toggle_group_fold(*w.editor().current_tab()->active_layer);
    EXPECT_EQ(refreshed, 0) << "refreshed for the layers";
    // The format is announced as a history change, so the section is refreshed, and exactly once.
    w.editor().files_part().set_folder_run_format(picture_io::ExportFormat(3));
    EXPECT_EQ(refreshed, 1);
    // A change of everything includes the section's kind, so the count goes from 1 to 2.
    w.editor().announce(Change::everything());
    EXPECT_EQ(refreshed, 2);
}

}  // namespace
}  // namespace frame_refresh_test
}  // namespace corvel_app::editor::qt
