#pragma once
// The parts the hub builds and keeps for its whole life, declared in the order they must go: the
// last declared goes first, so a part goes before the parts, the services and the change signal it
// was made with. Each is reached by its accessor; only the hub, which builds them, writes the
// fields. Qt-free.
#include <memory>
#include <optional>
#include <utility>

#include "corvel_app/editor/actions_part.h"
#include "corvel_app/editor/ai_editing.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/handlers_part.h"
#include "corvel_app/editor/history_browsing.h"
#include "corvel_app/editor/journal_book.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/layer_thumbnails_part.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/panels_view_part.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/preferences_part.h"
#include "corvel_app/editor/preview_part.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/shown_tab_reading.h"
#include "corvel_app/editor/step_jobs_editing.h"
#include "corvel_app/editor/subject_search_part.h"
#include "corvel_app/editor/tab_parts.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

class CanvasRefresh;

class EditorParts {
  public:
    // What the editor asks of the program around it (editor/editor_parts.h).
    const EditorServices& services() const { return services_; }
    void set_canvas_port(CanvasPort* port) { services_.canvas = port; }
    CanvasPort* canvas_port() const { return services_.canvas; }
    ExecutorPort* executor() const { return services_.executor; }
    // What the program around plugs in after creation: the pen's pressure, the clipboard's
    // encoder, the guide's step report, the preferences' change (editor/editor_parts.h), for
    // the parts to read. Plugging one in is the window's (or a test's) through its setter; an
    // empty one takes it out. Nothing is announced: no view shows them.
    const EditorHooks& hooks() const { return hooks_; }
    void set_pen_pressure(decltype(EditorHooks::latest_pen_pressure) latest) {
        hooks_.latest_pen_pressure = std::move(latest);
    }
    void set_clipboard_encoder(decltype(EditorHooks::encode_clipboard_png) encode) {
        hooks_.encode_clipboard_png = std::move(encode);
    }
    void set_guide_step_report(decltype(EditorHooks::guide_step_done) report) {
        hooks_.guide_step_done = std::move(report);
    }
    void set_preferences_change(decltype(EditorHooks::change_preferences) change) {
        hooks_.change_preferences = std::move(change);
    }

    // The views' changes of the preferences (editor/preferences_part.h).
    PreferencesPart& preferences_part() { return *preferences_part_; }
    // The recorded actions, the recording under way and the rename (editor/actions_part.h).
    ActionsPart& actions_part() { return *actions_part_; }
    const ActionsPart& actions_part() const { return *actions_part_; }

    // The active tool, the clone source and the working colours (tools/tool_state.h), and what
    // the options bar shows and the canvas tools work with (tools/tool_settings.h): the canvas
    // tools' own, for reading; only their setters write them.
    const tools::ToolState& tool_state() const { return canvas_tools_part_->tool_state(); }
    const tools::ToolSettings& tool_settings() const { return canvas_tools_part_->tool_settings(); }
    // What the canvas tools hold between events, for reading: the crop frame, the transform,
    // liquify, the corners, the pen path and the preview selection (editor/canvas_tools.h). Only
    // the part's operations write it.
    const CanvasToolsState& canvas_tools_part() const { return canvas_tools_part_->held(); }
    // The canvas tools: the active tool's choice and the strokes (editor/canvas_tools.h).
    CanvasTools& canvas_tools() { return *canvas_tools_part_; }
    // The side panels' view state and its operations (corvel_app/panels_view/panels_view.h).
    PanelsViewPart& panels_view_part() { return *panels_view_part_; }
    const PanelsViewPart& panels_view_part() const { return *panels_view_part_; }
    // The canvas's view, the View menu's switches and each tab's view of the canvas
    // (editor/canvas_view_part.h).
    CanvasViewPart& canvas_view() { return *canvas_view_part_; }
    const CanvasViewPart& canvas_view() const { return *canvas_view_part_; }

    // The canvas (editor/refresh.h): what it shows, the render generation and the caches built
    // for it, for the tests and the benchmarks to look inside. The program reads it through the
    // canvas refresh's `show()`; only that part's operations (and those of the parts built over
    // it) write it, a benchmark's baseline roads too (`CanvasRefresh::set_roads`). Nothing
    // under src/ calls this (configure_checks.sh).
    const CanvasShowState& canvas_show() const { return *canvas_show_; }
    // What the canvas shows besides the hub's own refresh (editor/refresh.h).
    CanvasRefresh& canvas_refresh() { return *canvas_refresh_; }
    // The live preview a sheet shows in place of the tab's document (editor/preview_part.h).
    PreviewPart& preview_part() { return preview_part_; }
    const PreviewPart& preview_part() const { return preview_part_; }

    // The file roads: opening, saving, placing, exporting, the recovery, the recent files and
    // the unsaved-changes prompts (editor/files.h).
    FilesPart& files_part() { return *files_part_; }
    const FilesPart& files_part() const { return *files_part_; }
    // The status bar's short report (editor/notices.h).
    StatusPart& status_part() { return status_part_; }
    // What the autosave journal holds of each tab (editor/journal_book.h).
    JournalBook& journal_part() { return journal_part_; }
    const JournalBook& journal_part() const { return journal_part_; }

    // The queued layer changes and the shown tab's mask editing (editor/layer_queue_part.h).
    LayerQueuePart& layer_queue() { return *layer_queue_; }
    // Also the tool options', the commands' and the sheets' (editor/layer_queue_part.h).
    bool mask_editing() const { return layer_queue_->mask_editing(); }
    // The selection, the paths and the quick mask (editor/selection_paths_part.h); also the
    // subject search's, the canvas input's and the commands' (a weak handle: the Channels and
    // Paths views' and the tasks').
    SelectionPathsPart& selection_paths() { return *selection_paths_; }
    const SelectionPathsPart& selection_paths() const { return *selection_paths_; }
    std::weak_ptr<SelectionPathsPart> selection_paths_handle() { return selection_paths_; }
    // The layers panel's row pictures (editor/layer_thumbnails_part.h).
    LayerThumbnailsPart& layer_thumbnails() { return *layer_thumbnails_; }

    // The sheet on show and its operations (editor/sheet_hosting.h); it reaches the hub's
    // previews and roads through its `SheetHosting` (editor/editor_sheets.cpp). The preview
    // override of a sheet is `preview_part()`; the selection it shows in place of the tab's is
    // the canvas tools' `preview_selection`.
    SheetsHost& sheets_host() { return *sheets_host_; }
    // The navigator drag and the play jobs (editor/handlers_part.h).
    HandlersPart& handlers_part() { return handlers_part_; }
    const HandlersPart& handlers_part() const { return handlers_part_; }
    // The History tab's road to the shown tab's history (editor/history_browsing.h).
    HistoryBrowsing& history_tab_roads() { return *history_tab_roads_; }
    // The filter Repeat Filter runs again and the commands' step jobs
    // (editor/commands/commands_state.h).
    commands::CommandsState& commands_keeping() { return commands_state_; }
    // The subject searches (editor/subject_search_part.h); also the commands'.
    SubjectSearchPart& subject_editing() { return *subject_search_; }
    // The snapping to the guides and the grid, and the canvas's zoom (editor/guides_snapping.h).
    const GuideSnapping& guide_snapping() const { return *guide_snapping_; }
    // The menus' commands' road (editor/command_roads.h).
    CommandRoads& command_roads() { return *command_roads_; }
    // The step jobs' road, held weakly by a job that may end after the hub went.
    std::weak_ptr<StepJobsEditing> step_jobs_handle() { return step_jobs_; }

  protected:
    // The parts that need the hub itself are made by it once it stands (editor.cpp, `create`);
    // the others here.
    explicit EditorParts(EditorServices services);
    ~EditorParts();

    // Declared first of the parts so they go last, after the parts' jobs and the services.
    PreviewPart preview_part_;
    // The canvas refresh's (the parts that draw over the canvas are built over it too); kept
    // here so that it goes after every one of them.
    std::shared_ptr<CanvasShowState> canvas_show_;
    EditorHooks hooks_;
    commands::CommandsState commands_state_;
    EditorServices services_;
    std::optional<PreferencesPart> preferences_part_;
    std::optional<PanelsViewPart> panels_view_part_;
    // Each tab's view of the canvas, read by the parts declared after it.
    std::optional<CanvasViewPart> canvas_view_part_;
    std::optional<CanvasTools> canvas_tools_part_;
    std::shared_ptr<FilesPart> files_part_;
    StatusPart status_part_;
    JournalBook journal_part_;
    // The hub's change signal: the parts below listen to it, so it goes after them.
    ChangeSignal changes_;
    ChangeSignal::Token host_redraw_;  // the redraw the services brought, as a listener
    Subscription preferences_subscription_;
    TimerHandle autosave_timer_;
    std::unique_ptr<SheetHosting> sheet_hosting_;  // the sheets host's road to the hub
    std::shared_ptr<SheetsHost> sheets_host_;
    std::shared_ptr<LayerQueuePart> layer_queue_;  // made by `create` over the selection part
    HandlersPart handlers_part_;
    std::optional<GuideSnapping> guide_snapping_;
    std::unique_ptr<ShownTabReading> shown_tab_;  // the shown tab, read only
    std::shared_ptr<CanvasRefresh> canvas_refresh_;
    // The commands' and the assistants' roads, made by `create`.
    std::unique_ptr<CommandRoads> command_roads_;
    std::unique_ptr<AiEditing> ai_editing_;
    // The step jobs' road to the tabs and a finished job's ends (construction.cpp), made by
    // `create`; a job holds it weakly, so one ending after the hub went finds nothing.
    std::shared_ptr<StepJobsEditing> step_jobs_;
    std::shared_ptr<LayerThumbnailsPart> layer_thumbnails_;  // made by `create`
    std::shared_ptr<SubjectSearchPart> subject_search_;      // made by `create`
    std::unique_ptr<HistoryBrowsing> history_tab_roads_;     // made by `create`
    // Made by `create` over the data folder's store, the toasts and the change signal.
    std::optional<ActionsPart> actions_part_;
    // Made by `create` with the hub's roads; declared last, so it goes first.
    std::shared_ptr<SelectionPathsPart> selection_paths_;
};

}  // namespace corvel_app::editor
