#pragma once
// The editor's open documents: the tabs in strip order, the one shown, and the prompts that stand
// between a tab with unsaved changes and its closing. Qt-free; the window, the canvas, the prompt
// and the journal reach it through ports, so every rule here is tested on fakes. UI thread only.
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/actions_part.h"
#include "corvel_app/editor/ai_editing.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/history_tab_roads.h"
#include "corvel_app/editor/journal_book.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/layer_thumbnails_part.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/panels_view_part.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/preferences_part.h"
#include "corvel_app/editor/preview_part.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/shown_tab_reading.h"
#include "corvel_app/editor/step_jobs_editing.h"
#include "corvel_app/editor/subject_search_part.h"
#include "corvel_app/editor/tab_parts.h"
#include "corvel_app/ops/gradient.h"
#include "corvel_app/panels_view/panels_view.h"
#include "raster/tile_pool.h"
#include "records/layer_extra.h"
#include "shell/journal_entries.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

namespace handlers {
struct HandlersState;
}
class CanvasRefresh;

class Editor : public std::enable_shared_from_this<Editor>, public DocumentEditing {
  public:
    struct Tab : DocumentTab {
        Tab(raster::Document document, std::string label)
            : DocumentTab(std::move(document), std::move(label)) {}
        explicit Tab(DocumentTab tab) : DocumentTab(std::move(tab)) {}
        TabRecord record;
        std::optional<std::uint64_t> saved_change_count;  // edit_count at "Don’t Save"

        // None when the tab is at its saved step or "Don’t Save" was chosen at this edit count.
        bool has_unsaved_changes() const;
    };

    // Builds the editor in this order: the preferences read and the tile pool sized from
    // them, the observer of the preferences, the recorded actions loaded, the autosave check
    // started. The newest editor is the one `current_editor` finds. A `redraw` the services
    // bring hears every change but the ants' steps.
    static std::shared_ptr<Editor> create(EditorServices services, EditorStart start = {});
    ~Editor();

    // The hub's own fields: the tabs in strip order, the one shown and the id the next tab gets.
    std::vector<Tab> tabs;
    std::optional<std::size_t> active_tab;  // none: the start screen shows
    std::uint32_t next_tab_id = 1;

    Tab* tab_by_id(std::uint32_t id);
    Tab* current_tab() override { return active_tab ? &tabs[*active_tab] : nullptr; }
    // The same read only, for the canvas's hand-over and the histogram
    // (editor/shown_tab_reading.h).
    const ShownTabReading& shown_tab_reading() const { return *shown_tab_; }

    // A tab for a document whose history starts now (a new or duplicated picture); `name` none
    // gives "Untitled".
    void add_document_tab(raster::Document document, std::optional<std::string> name,
                          std::optional<std::uint8_t> guide_task);
    // Appends a tab built by a caller (the open task, the recovery) and shows it.
    void push_document_tab(Tab tab, std::optional<std::uint8_t> guide_task);
    void activate_document_tab(std::size_t index);
    void show_start_screen();
    void set_active_layer(std::uint32_t layer_id);
    void close_document_tab(std::size_t index);
    void remove_document_tab(std::size_t index);
    // Undo (true) or Redo on the shown tab; silent when there is nothing to move to or a
    // pointer gesture is under way.
    void undo_redo(bool undo, Instant now);

    // The parts' records of each tab, by tab id (editor/tab_parts.h): how the canvas shows it,
    // what the side panels chose and folded in it, what the tools work from in it. A tab's
    // records go with the tab.
    PerTab<TabView>& tab_views() { return tab_views_; }
    const PerTab<TabView>& tab_views() const { return tab_views_; }
    PerTab<TabPanels>& tab_panels() { return tab_panels_; }
    const PerTab<TabPanels>& tab_panels() const { return tab_panels_; }
    PerTab<TabWork>& tab_work() { return tab_work_; }
    const PerTab<TabWork>& tab_work() const { return tab_work_; }
    // The shown tab's records; none: the start screen shows.
    TabView* shown_view() { return active_tab ? &tab_views_.of(tabs[*active_tab].id) : nullptr; }
    TabPanels* shown_panels() {
        return active_tab ? &tab_panels_.of(tabs[*active_tab].id) : nullptr;
    }
    TabWork* shown_work() { return active_tab ? &tab_work_.of(tabs[*active_tab].id) : nullptr; }

    // ---- construction, preferences, timers, recent files, the commit road ----

    // The tiles every tab's document is stored in, sized from the preferences.
    std::shared_ptr<raster::TilePool> tile_pool;
    // The preferences the services hold, as read at the start and after every change.
    shell::Preferences preferences;
    const shell::Preferences& current_preferences() const { return preferences; }
    // The views' changes of the preferences (editor/preferences_part.h).
    PreferencesPart& preferences_part() { return preferences_part_; }
    // The data folder ("actions.json", "recent.json") the editor was started with; none: nothing
    // is read or written.
    std::optional<std::filesystem::path> data_folder;
    // The recorded actions and the recording under way (editor/actions_part.h).
    ActionsPart& actions_part() { return actions_part_; }
    const ActionsPart& actions_part() const { return actions_part_; }
    void add_to_recording(actions::Step step) override;

    // The active tool, the clone source and the working colours (tools/tool_state.h).
    tools::ToolState& tool_state() { return tool_state_; }
    const tools::ToolState& tool_state() const { return tool_state_; }
    // What the options bar shows and the canvas tools work with (tools/tool_settings.h).
    tools::ToolSettings& tool_settings() { return tool_settings_; }
    const tools::ToolSettings& tool_settings() const { return tool_settings_; }
    // What the canvas tools hold between events: the crop frame, the transform, liquify, the
    // corners, the pen path and the preview selection (editor/canvas_tools.h).
    CanvasToolsState& canvas_tools_part() { return canvas_tools_part_.held(); }
    const CanvasToolsState& canvas_tools_part() const { return canvas_tools_part_.held(); }
    // The canvas tools: the active tool's choice and the strokes (editor/canvas_tools.h).
    CanvasTools& canvas_tools() { return canvas_tools_part_; }
    bool gesture_running() const;
    // The tools' previews go (editor/canvas_tools.h: clear_tool_previews).
    void drop_tool_previews();
    // The side panels' view state and its operations (corvel_app/panels_view/panels_view.h).
    PanelsViewPart& panels_view_part() { return panels_view_part_; }
    const PanelsViewPart& panels_view_part() const { return panels_view_part_; }
    // The canvas's view and the View menu's switches (editor/canvas_view_part.h).
    CanvasViewPart& canvas_view() { return canvas_view_part_; }
    // What the program around plugs in after creation: the pen's pressure, the clipboard's
    // encoder, the guide's step report, the preferences' change (editor/editor_parts.h).
    EditorHooks& hooks() { return hooks_; }
    const EditorHooks& hooks() const { return hooks_; }
    void guide_step_done(std::string_view step) override;

    Instant now() const override;
    // The plain commit of an edit on the shown tab: `document` is a changed clone of its
    // current step; the tab takes `after` as its layer and selection, the step goes in with
    // `label`, the change is noted, the previews go and the canvas redraws `changed` (none:
    // everything). Nothing without a shown tab.
    void commit_document(std::string label, raster::Document document, LayerAndSelection after,
                         std::optional<IntRect> changed) override;
    // The same merged with the repeats of `key` (editor/document_editing.h).
    void commit_coalesced(std::uint64_t key, std::string label, raster::Document document) override;
    void commit_layer_control(std::uint64_t key, std::string label,
                              raster::Document document) override;
    void notice(ToastRequest toast) override;
    std::function<void()> progress_notice(std::string text) override;
    const EditorServices& services() const { return services_; }

    // The canvas (editor/refresh.h): what it shows, the render generation and the caches built
    // for it. The canvas area hands in its port and its tile canvas while it lives.
    CanvasShowState& canvas_show() { return *canvas_show_; }
    const CanvasShowState& canvas_show() const { return *canvas_show_; }
    // What the canvas shows besides the hub's own refresh (editor/refresh.h).
    CanvasRefresh& canvas_refresh() { return *canvas_refresh_; }
    canvas::view::TileCanvas* tile_canvas();
    void set_canvas_port(CanvasPort* port) { services_.canvas = port; }
    CanvasPort* canvas_port() const { return services_.canvas; }
    // Every change of what the editor shows is announced here once, after it was made (a
    // worker's result after its commit on the UI thread), saying what changed; the views
    // subscribe (editor/change_signal.h). Each part announces what it changed; a redraw asked
    // for through `services().redraw` is a change of everything.
    ChangeSignal& changes() { return changes_; }
    void announce(const Change& change) override { changes_.announce(change); }
    void announce(ChangeKinds kinds, std::optional<IntRect> picture_rect = std::nullopt) {
        changes_.announce(kinds, picture_rect);
    }
    // The live preview a sheet shows in place of the tab's document (editor/preview_part.h).
    PreviewPart& preview_part() { return preview_part_; }
    const PreviewPart& preview_part() const { return preview_part_; }
    void drop_preview() override { preview_part_.document.reset(); }
    // The document the canvas shows: the preview, else the quick mask overlay, else the active
    // tab's current step; none without a tab.
    const raster::Document* shown_document() const;
    // Hands the canvas a new picture and announces it; `changed` none: the whole picture may
    // have changed.
    void refresh_canvas(std::optional<IntRect> changed) override;
    // The same with `also` announced in the same change (a preview that starts or stops).
    void refresh_canvas(std::optional<IntRect> changed, ChangeKinds also);
    // Hands the canvas a new picture without announcing it: the canvas port's refresh, and the
    // canvas area's own frame when the display settings moved.
    void hand_canvas_picture(std::optional<IntRect> changed);
    // Fits the shown picture with 48 px to spare, animated from `start` (none: at once).
    void fit_on_screen(std::optional<std::chrono::steady_clock::time_point> start);

    // ---- Files, notices and the journal: the parts the file roads keep ----
    // The file roads: opening, saving, placing, exporting, the recovery, the recent files and
    // the unsaved-changes prompts (editor/files.h).
    FilesPart& files_part() { return *files_part_; }
    const FilesPart& files_part() const { return *files_part_; }
    // The status bar's short report (editor/notices.h).
    StatusPart& status_part() { return status_part_; }
    // What the autosave journal holds of each tab (editor/journal_book.h).
    JournalBook& journal_part() { return journal_part_; }
    const JournalBook& journal_part() const { return journal_part_; }

    // ---- The queued layer changes and the shown tab's mask editing
    //      (editor/layer_queue_part.h) ----
    LayerQueuePart& layer_queue() { return *layer_queue_; }
    // Also the tool options', the commands' and the sheets' (editor/layer_queue_part.h).
    bool mask_editing() const { return layer_queue_->mask_editing(); }
    // The sheets' Apply; also the sheets host's (editor/sheet_hosting.h).
    // The selection, the paths and the quick mask (editor/selection_paths_part.h); also the
    // subject search's, the canvas input's and the commands' (a weak handle: the Channels and
    // Paths views' and the tasks').
    SelectionPathsPart& selection_paths() { return *selection_paths_; }
    const SelectionPathsPart& selection_paths() const { return *selection_paths_; }
    std::weak_ptr<SelectionPathsPart> selection_paths_handle() { return selection_paths_; }

    // ---- The layers panel's row pictures (editor/layer_thumbnails_part.h) ----
    LayerThumbnailsPart& layer_thumbnails() { return *layer_thumbnails_; }

    // ---- Modal sheets: the one open sheet and its previews (editor/sheets) ----
    // The sheet on show and its operations (editor/sheet_hosting.h); it reaches the hub's
    // previews and roads through its `SheetHosting` (editor/editor_sheets.cpp). The preview
    // override of a sheet is `preview_part()`; the selection it shows in place of the tab's is
    // the canvas tools' `preview_selection`.
    SheetsHost& sheets_host() { return *sheets_host_; }
    ExecutorPort* executor() const { return services_.executor; }
    std::shared_ptr<raster::TilePool> picture_tiles() const { return tile_pool; }
    // The commands' roads the sheets' Apply shares (editor/sheet_roads.cpp).
    void add_new_picture(raster::Document document, std::string name);
    void fill_selected_area(FillSource content, float opacity);
    // ---- History tab: the history rows and the recorded actions
    //      (editor/handlers/history_handlers.cpp) ----
    // The navigator drag, the History tab's rename and batch format, and the play jobs
    // (editor/handlers/handlers_state.h), made by the handlers at their first use.
    std::shared_ptr<handlers::HandlersState>& handlers_part() { return handlers_part_; }
    // The History tab's roads to the shown tab's history and the recorded actions
    // (editor/history_tab_roads.h).
    HistoryTabRoads& history_tab_roads() { return *history_tab_roads_; }

    // ---- The commands' roles: each mutator announces what it changed
    //      (editor/command_roles.cpp) ----
    void dismiss_preview();

    // ---- The sheets' and the subject search's roads (editor/command_roles.cpp) ----
    std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const;
    // The filter Repeat Filter runs again and the commands' step jobs
    // (editor/commands/commands_state.h).
    commands::CommandsState& commands_keeping() { return commands_state_; }
    // The subject searches (editor/subject_search_part.h); also the commands'.
    SubjectSearchPart& subject_editing() { return *subject_search_; }
    // The assistants' road (editor/ai_editing.h); it holds the editor while it is held.
    std::shared_ptr<AiEditing> ai_editing();

    // The snapping to the guides and the grid, and the canvas's zoom (editor/guides_snapping.h).
    const GuideSnapping& guide_snapping() const { return guide_snapping_; }

    // ---- The sheets' roads the menus' commands share (editor/editor_roads.cpp) ----
    const tools::ToolState& active_tool_state() const;
    void fit_picture_from(std::optional<Instant> start);
    std::weak_ptr<StepJobsEditing> step_jobs_handle();
    // The menus' commands' road (editor/command_roads.h).
    CommandRoads& command_roads() { return *command_roads_; }

  private:
    explicit Editor(EditorServices services);
    void keep_view_of_active_tab();
    void redraw() { changes_.announce(Change::everything()); }

    // Declared first of the parts so they go last, after the parts' jobs and the services.
    PreviewPart preview_part_;
    ActionsPart actions_part_;
    std::shared_ptr<CanvasShowState> canvas_show_;
    EditorHooks hooks_;
    commands::CommandsState commands_state_;
    EditorServices services_;
    tools::ToolSettings tool_settings_;
    tools::ToolState tool_state_;
    CanvasTools canvas_tools_part_;
    PreferencesPart preferences_part_;
    PanelsViewPart panels_view_part_;
    CanvasViewPart canvas_view_part_;
    std::shared_ptr<FilesPart> files_part_;
    StatusPart status_part_;
    JournalBook journal_part_;
    PerTab<TabView> tab_views_;
    PerTab<TabPanels> tab_panels_;
    PerTab<TabWork> tab_work_;
    ChangeSignal changes_;
    ChangeSignal::Token host_redraw_;  // the redraw the services brought, as a listener
    Subscription preferences_subscription_;
    TimerHandle autosave_timer_;
    std::unique_ptr<SheetHosting> sheet_hosting_;  // the sheets host's road to the hub
    std::shared_ptr<SheetsHost> sheets_host_;
    std::shared_ptr<LayerQueuePart> layer_queue_;  // made by `create` over the selection part
    std::shared_ptr<handlers::HandlersState> handlers_part_;
    GuideSnapping guide_snapping_;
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
    std::unique_ptr<HistoryTabRoads> history_tab_roads_;     // made by `create`
    // Made by `create` with the hub's roads; declared last, so it goes first.
    std::shared_ptr<SelectionPathsPart> selection_paths_;
};

// The live editor of the main window, or none when there is none or it has been released.
std::shared_ptr<Editor> current_editor();

}  // namespace corvel_app::editor
