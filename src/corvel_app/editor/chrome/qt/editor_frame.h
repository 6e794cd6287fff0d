#pragma once
// The editor window's frame around the slots other views fill: the title bar with the
// document's controls and the application menu, then either the start screen (with the help
// panel beside it) or the workspace: tab strip, rail, context bar, canvas, status bar, and the
// inspector or the help panel on the right. An empty slot carries its id until its view comes.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/refresh.h"

class QStackedWidget;
class QLabel;
class QTimer;

namespace ui::chrome {
class TitleBar;
class DocTitle;
}  // namespace ui::chrome
namespace ui::components {
class OverflowRow;
class FitLabel;
class SegmentedControl;
class Tour;
class ToolRail;
class TabStrip;
}  // namespace ui::components
namespace corvel_app::editor::panels::qt {
class Inspector;
}
namespace ui::widgets {
class IconButton;
}

namespace corvel_app::editor::chrome::qt {

// Builds the menu bar for the current language, preferences, appearance and recent files and
// publishes it to the title bar's menu strip.
void rebuild_menu_bar();

// Local paths among dropped URLs, in order: file URLs only, remote ones dropped.
std::vector<std::string> local_drop_paths(const QList<QUrl>& urls);

// The tool options bar's building blocks: a 1 x 20 px divider that never shrinks, and a caption
// in the small secondary type.
QWidget* options_bar_separator(QWidget* parent = nullptr);
QWidget* options_bar_caption(const QString& text, QWidget* parent = nullptr);

// The main and the second colour as two overlapping chips ("fg-chip" over "bg-chip") in a
// 40 px block ("colours"); a click names the chip's colour (1 main, 0 second).
class ColourBlock : public QWidget {
  public:
    explicit ColourBlock(QWidget* parent = nullptr);
    // Channels in 0..1; values outside are clamped.
    void set_colours(std::array<float, 3> main, std::array<float, 3> second);
    void set_on_click(std::function<void(int which)> f) { on_click_ = std::move(f); }
    // The tool state whose main and second colour the chips show at each refresh.
    void set_tool_state(std::weak_ptr<const CanvasTools> tools) { tools_ = std::move(tools); }
    void refresh();
    // The colour a chip shows (1 main, 0 second), for tests and the scripts' checks.
    QColor shown(int which) const;

  private:
    std::function<void(int)> on_click_;
    std::weak_ptr<const CanvasTools> tools_;
};

// What the AI Connect chip shows: none while there is no session or it is off.
struct AiConnectState {
    std::vector<std::optional<std::string>> clients;
    bool call_in_progress = false;
};

// The AI Connect session as the menus and every frame's chip read it, set once at start: whether
// it is on (none: there is no session), and what the chip shows (none: nothing).
void set_ai_connect_globals(std::function<std::optional<bool>()> on,
                            std::function<std::optional<AiConnectState>()> chip);
class OptionsBarView;

// What the frame shows and calls, handed in by the window that owns the editor: the parts of
// one editor, and the two roads that stay with the hub (closing a tab, which may ask about
// unsaved changes, and the inspector, which its own view builds).
struct FrameParts {
    // The canvas tools as the options bar, the rail and the colours write them, held: the
    // editor whose part it is lives while the frame does (the handle shares its life), and the
    // bars' and the rail's late callbacks hold it weakly.
    std::shared_ptr<CanvasTools> tools;
    // The open tabs (shown, chosen), the "Opening…" text and the samples of "Show me".
    FilesPart& files;
    PanelsViewPart& panels;
    // The pointer position the status bar and the brush outline read, kept on every move.
    CanvasTools& canvas_tools;
    const CanvasShowState& canvas_show;
    const JournalBook& journal;
    const PreviewPart& preview;
    const StatusPart& status;
    ChangeSignal& changes;
    std::function<Instant()> now;
    std::function<void(std::size_t index)> close_tab;
    std::function<panels::qt::Inspector*(QWidget* parent)> make_inspector;
};

// The kinds of change each piece of the frame shows; a change of none of them leaves the piece
// as it is. Each piece follows the shown document (`document_change_kinds`); another tab shown
// is a change of everything.
// Start screen or workspace, the title bar (the document's name, its save state, undo and
// redo), the window title, the tab strip, the help panel and which panels show.
inline constexpr ChangeKinds frame_title_kinds =
    document_change_kinds | ChangeKind::tabs | ChangeKind::panels;
// The inspector's width, its tab row and its pages (each page follows its own kinds).
inline constexpr ChangeKinds frame_inspector_kinds =
    document_change_kinds | ChangeKind::panels | ChangeKind::panel_width | ChangeKind::layers |
    ChangeKind::history | ChangeKind::tool | ChangeKind::colours;
inline constexpr ChangeKinds frame_colour_kinds = document_change_kinds | ChangeKind::colours;
// The zoom chip, the picture's size and mode, the pointer, the active layer, the message.
inline constexpr ChangeKinds frame_status_kinds =
    document_change_kinds | ChangeKind::status | ChangeKind::view | ChangeKind::layers;
// The rail's active tool and the options bar: the tool's settings, the frames and the path it
// edits, the mask painted.
inline constexpr ChangeKinds frame_tool_bar_kinds = document_change_kinds | ChangeKind::tool |
                                                    ChangeKind::overlay | ChangeKind::layers |
                                                    ChangeKind::colours;

// How often each piece of the frame was brought up to date, for the tests that a change leaves
// the pieces it does not touch alone.
struct FrameRefreshes {
    int title = 0;  // the title bar, the tab strip and the body around them
    int inspector = 0;
    int colours = 0;
    int status = 0;
    int tool_bars = 0;
};

class EditorFrame : public QWidget {
  public:
    // `canvas` and `start` are the editor view's slots; the frame places them.
    EditorFrame(FrameParts parts, QWidget* canvas, QWidget* start, QWidget* parent = nullptr);

    // Brings everything up to date with the editor: which body shows, the title bar's
    // controls, the undo and redo tips, the window title, the status items.
    void refresh() { refresh(ChangeKinds::all()); }
    // Brings up to date the pieces that show a change of `kinds` (see the kinds above).
    void refresh(ChangeKinds kinds);
    const FrameRefreshes& refreshes() const { return refreshes_; }

    ui::chrome::TitleBar* title_bar() const { return title_bar_; }
    // The inspector's width alone, for a change of nothing else (its edge dragged).
    void refresh_panel_width();
    bool help_open() const { return parts_.panels.learn_panel_open(); }
    void toggle_help();
    bool panels_visible() const { return panels_visible_; }
    void toggle_panels();

    // Where dropped files go. Until the editor's own open is wired, the hand-off is logged.
    using DropHandler = std::function<void(const std::vector<std::string>& paths)>;
    void set_open_dropped_paths(DropHandler f) { open_dropped_ = std::move(f); }
    // The canvas's zoom, for the zoom chip (1 = 100 %).
    void set_zoom_source(std::function<double()> f) { zoom_ = std::move(f); }
    // A message of the window's own, shown while neither a read in progress nor the editor's
    // latest report is.
    void set_status_message(std::optional<std::string> m);
    ColourBlock* colour_block() const { return colours_; }
    // The AI Connect session as the chip sees it; asked at every refresh.
    void set_ai_connect_source(std::function<std::optional<AiConnectState>()> f) {
        ai_ = std::move(f);
        refresh();
    }

  protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The canvas's pointer moves and repaints: the pointer readout and the zoom chip follow.
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QWidget* build_workspace(QWidget* canvas);
    // Which body shows, the title bar, the window title, the tab strip and the help panel.
    void refresh_title(DocumentTab* tab, const TabRecord* record);
    void rebuild_title_items();
    DocumentInfoInput status_input() const;
    std::vector<QWidget*> status_items() const;
    std::optional<std::string> status_message() const;
    void refresh_status();
    // Refreshes the status bar from the event loop, once however often it is asked, and only
    // when what it shows has changed.
    void schedule_status();
    // The tool rail and the tool options bar (tool_bars.cpp).
    QWidget* build_tool_rail(QWidget* parent);
    QWidget* build_options_bar(QWidget* parent);
    void refresh_tool_bars();
    ui::components::ToolRail* tool_rail_ = nullptr;
    int rail_key_ = -1;  // the mode, theme and language the rail's entries were given for
    OptionsBarView* options_bar_ = nullptr;

    // The shown tab and its index in the strip; none: the start screen shows.
    DocumentTab* shown_tab() const { return parts_.files.open_tabs().current_tab(); }
    std::optional<std::size_t> shown_index(const std::vector<std::uint32_t>& ids) const;

    FrameParts parts_;
    ui::chrome::TitleBar* title_bar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* start_page_ = nullptr;
    QWidget* workspace_ = nullptr;
    QWidget* start_help_ = nullptr;
    QWidget* tabs_ = nullptr;
    QWidget* rail_ = nullptr;
    QWidget* rail_holder_ = nullptr;
    ColourBlock* colours_ = nullptr;
    QWidget* inspector_ = nullptr;
    // The document tabs, and the inspector (its Layers tab the layers panel) in its place.
    ui::components::TabStrip* doc_tabs_ = nullptr;
    panels::qt::Inspector* inspector_view_ = nullptr;
    QWidget* help_panel_ = nullptr;
    // The window's tour layer: the coach marks of the Learn guides' "Show me".
    ui::components::Tour* tour_layer_ = nullptr;
    // ---- Learn: the running guide's checklist over the canvas.
    QPointer<class GuideChecklist> guide_checklist_;
    // ---- end Learn
    ui::components::OverflowRow* status_ = nullptr;
    ui::components::FitLabel* status_layer_ = nullptr;
    ui::components::FitLabel* status_message_ = nullptr;
    // The title bar's controls, rebuilt when a document comes or goes.
    QPointer<ui::chrome::DocTitle> doc_title_;
    QPointer<ui::widgets::IconButton> undo_, redo_, help_;
    QPointer<ui::components::SegmentedControl> mode_;
    bool had_document_ = false;
    bool built_ = false;
    bool retext_queued_ = false;
    bool panels_visible_ = true;
    std::optional<std::string> status_message_text_;
    QPointer<QWidget> canvas_;
    bool status_pending_ = false;
    std::vector<StatusItem> shown_items_;
    mutable SelectionBoundsCache selection_bounds_;
    std::optional<std::string> shown_message_;
    QTimer* message_timer_ = nullptr;
    DropHandler open_dropped_;
    std::function<double()> zoom_;
    std::function<std::optional<AiConnectState>()> ai_;
    std::optional<std::string> ai_key_;  // the chip's label and state last shown
    FrameRefreshes refreshes_;
};

}  // namespace corvel_app::editor::chrome::qt
