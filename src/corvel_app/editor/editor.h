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

#include "corvel_app/actions/steps.h"
#include "corvel_app/actions/store.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/panels/view/panels_view.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/tools/tool_settings.h"
#include "corvel_app/editor/tools/tool_state.h"
#include "corvel_app/ops/gradient.h"
#include "raster/tile_pool.h"
#include "records/layer_extra.h"
#include "shell/journal_entries.h"

namespace corvel_app::editor {

namespace handlers {
struct HandlersState;
}
namespace sheets {
struct SheetsState;
}
namespace tasks {
struct LayerOpQueue;
}

class Editor : public std::enable_shared_from_this<Editor> {
  public:
    struct Tab : DocumentTab {
        Tab(raster::Document document, std::string label)
            : DocumentTab(std::move(document), std::move(label)) {}
        TabRecord record;
        std::optional<std::uint64_t> saved_change_count;  // edit_count at "Don’t Save"
        std::optional<std::any> saved_view;
        raster::Document history_source;  // what the history brush paints back to
        bool mask_editing = false;
        // The autosave journal's bookkeeping; the schedule itself is editor/tasks/autosave.h.
        std::optional<Instant> last_write_time;  // the start of the latest journal write
        std::chrono::milliseconds autosave_delay{30'000};
        std::chrono::milliseconds autosave_quiet{1'000};
        bool autosave_running = false;  // a background journal write of this tab is under way
        // The change_count of the state the journal holds: "Kept safe" while it is the tab's.
        std::optional<std::uint64_t> journaled_change_count;

        // None when the tab is at its saved step or "Don’t Save" was chosen at this edit count.
        bool has_unsaved_changes() const;

        // The canvas's view of this tab: fitted once when first shown, the channel shown alone
        // (none: all), and the red quick mask over what is not selected.
        bool fitted = false;
        std::optional<unsigned> viewed_channel;
        bool quick_mask = false;
        // The saved path the path tools work on; none, or one past the list: the work path.
        std::optional<std::size_t> selected_path;

        // The layers panel's view of this tab (not part of the history): the groups folded in
        // its list, and its row pictures with the edit_count they were made at (0: none yet).
        std::set<std::uint32_t> folded_groups;
        std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>> layer_thumbnails;
        std::uint64_t layer_thumbnails_edit_count = 0;
        bool thumbnails_pending = false;

        // A Select Subject or Remove Background search of this tab is under way.
        bool subject_job_running = false;

        // The saved selection chosen in the Channels list (kept per tab, so another tab's
        // buttons never act on this picture's list); viewing a channel clears it.
        std::optional<std::size_t> selected_saved_channel;
    };

    // Builds the editor in this order: the preferences read and the tile pool sized from
    // them, the observer of the preferences, the recorded actions loaded, the autosave check
    // started. The newest editor is the one `current_editor` finds. A `redraw` the services
    // bring hears every change but the ants' steps.
    static std::shared_ptr<Editor> create(EditorServices services, EditorStart start = {});
    ~Editor();

    std::vector<Tab> tabs;
    std::optional<std::size_t> active_tab;  // none: the start screen shows
    std::uint32_t next_tab_id = 1;
    std::optional<raster::Document> preview_document;

    Tab* tab_by_id(std::uint32_t id);
    Tab* current_tab() { return active_tab ? &tabs[*active_tab] : nullptr; }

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
    // Asks whether to save the tab; `then` runs once it was saved or the user chose not to.
    void prompt_save_changes(std::uint32_t tab_id, std::function<void()> then);
    // Asks for every tab with unsaved changes in turn, then runs `then` (the close or the quit).
    // "Don’t Save" answers take effect only when the walk completes: a walk cancelled at a later
    // prompt leaves every tab as it was, its changes and its recovery entry kept.
    void prompt_unsaved_on_quit(std::function<void()> then);
    // Undo (true) or Redo on the shown tab; silent when there is nothing to move to or a
    // pointer gesture is under way.
    void undo_redo(bool undo, Instant now);

    // A press-drag-release on the canvas is under way (set by the canvas tools).
    bool gesture_active = false;

    // ---- construction, preferences, timers, recent files, the commit road ----

    std::shared_ptr<raster::TilePool> tile_pool;
    shell::Preferences preferences;  // as read at the start and after every change
    std::optional<std::filesystem::path> data_folder;
    std::optional<actions::ActionsStore> actions_store;
    std::vector<actions::Action> actions;
    std::optional<std::vector<actions::Step>> recording;  // none: not recording

    // The active tool, the clone source and the working colours (editor/tools/tool_state.h).
    tools::ToolState& tool_state() { return tool_state_; }
    const tools::ToolState& tool_state() const { return tool_state_; }
    // What the options bar shows and the canvas tools work with (editor/tools/tool_settings.h).
    tools::ToolSettings& tool_settings() { return tool_settings_; }
    const tools::ToolSettings& tool_settings() const { return tool_settings_; }
    // What the canvas tools hold between events: the crop frame, the transform, liquify, the
    // corners, the pen path and the preview selection (editor/canvas_tools.h).
    CanvasToolsState& canvas_tools_part() { return canvas_tools_part_; }
    const CanvasToolsState& canvas_tools_part() const { return canvas_tools_part_; }
    std::optional<std::pair<double, double>> pointer_position;  // picture coordinates
    std::uint32_t ants_phase = 0;
    // The side panels' view state (editor/panels/view/panels_view.h).
    panels::PanelsView& panels_view() { return panels_view_; }
    const panels::PanelsView& panels_view() const { return panels_view_; }
    // The pressure (0 to 1) of the newest pen sample that touched since the last call, none
    // without one; unset when the window has no pen hook, and painting then takes 1.0.
    std::function<std::optional<float>()> latest_pen_pressure{};

    Instant now() const;
    // After every change of the preferences: the menus rebuilt (the language may have
    // changed), the preferences read again, the tile budget set from memory_gb with memory
    // above it given back, the whole canvas refreshed and the editor redrawn.
    void on_preferences_changed();
    // The window turned light or dark: the canvas backdrop follows the theme.
    void on_window_appearance_changed();
    // One tick of the selection outline's dashes (the canvas area's timer, every
    // `ants_period` while it shows an outline): only while the shown tab has a selection and
    // animations are on, announced as `ants` alone. True when the dashes moved.
    bool advance_ants_phase();
    // The plain commit of an edit on the shown tab: `document` is a changed clone of its
    // current step; the tab takes `after` as its layer and selection, the step goes in with
    // `label`, the change is noted, the previews go and the canvas redraws `changed` (none:
    // everything). Nothing without a shown tab.
    void commit_document(std::string label, raster::Document document, LayerAndSelection after,
                         std::optional<IntRect> changed);
    // Turns the whole picture of the shown tab (0 clockwise, 1 counter-clockwise, 2 half,
    // 3 mirror left to right, 4 top to bottom) as the step "Turn": the selection goes (undo
    // brings it back) and layers lose their text and shape descriptions, which no longer
    // match. Recorded first when an action is being recorded, with or without a picture.
    void turn_picture(std::uint8_t kind);
    void show_toast(ToastRequest toast);
    const EditorServices& services() const { return services_; }

    // The canvas (editor/refresh.h): what it shows, the render generation and the caches built
    // for it. The canvas area hands in its port and its tile canvas while it lives.
    std::shared_ptr<CanvasShowState> canvas_show;
    void set_canvas_port(CanvasPort* port) { services_.canvas = port; }
    CanvasPort* canvas_port() const { return services_.canvas; }
    // Every change of what the editor shows is announced here once, after it was made (a
    // worker's result after its commit on the UI thread), saying what changed; the views
    // subscribe (editor/change_signal.h). `services().redraw` and `refresh_window` announce a
    // change of everything.
    ChangeSignal& changes() { return changes_; }
    void announce(const Change& change) { changes_.announce(change); }
    void announce(ChangeKinds kinds, std::optional<IntRect> picture_rect = std::nullopt) {
        changes_.announce(kinds, picture_rect);
    }
    // The document the canvas shows: the preview, else the quick mask overlay, else the active
    // tab's current step; none without a tab.
    const raster::Document* shown_document() const;
    // Hands the canvas a new picture and announces it; `changed` none: the whole picture may
    // have changed.
    void refresh_canvas(std::optional<IntRect> changed);
    // The same with `also` announced in the same change (a preview that starts or stops).
    void refresh_canvas(std::optional<IntRect> changed, ChangeKinds also);
    // Hands the canvas a new picture without announcing it: the canvas port's refresh, and the
    // canvas area's own frame when the display settings moved.
    void hand_canvas_picture(std::optional<IntRect> changed);
    // Fits the shown picture with 48 px to spare, animated from `start` (none: at once).
    void fit_on_screen(std::optional<std::chrono::steady_clock::time_point> start);

    // ---- Files: opening and saving pictures (editor/files.cpp) ----
    // The reads, writes, dialogs and notices they go through; set once after create().
    FileServices file_services;
    // Brings the window up to date with the editor (a finished background job, a notice).
    void refresh_window() { redraw(); }
    // Runs once the file is shown, or once it was saved; dropped unrun on failure or cancel.
    using FileCallback = std::function<void(Editor&)>;
    // "Opening photo.jpg…" while a read runs; the latest open's text, cleared by any open's end.
    std::optional<std::string> status_text;
    // A path a tab already shows activates that tab; otherwise the file is read in the
    // background and, once decoded, becomes a new active tab.
    void open_document_file(const std::filesystem::path& path,
                            std::optional<std::uint8_t> guide_task = std::nullopt,
                            FileCallback opened = {});
    // The Open dialog's choice: paths with an openable extension open, each other one shows
    // "This kind of file cannot be opened here."
    void open_chosen_files(const std::vector<std::filesystem::path>& paths);
    void open_files_dialog();
    // Save writes in place when the tab has a PSD or PSB file; otherwise, and for Save As, the
    // save dialog asks for one.
    void save_document(std::uint32_t tab_id, bool save_as, FileCallback saved = {});
    // Writes the tab's current state to `target` in the background.
    void spawn_save_task(std::uint32_t tab_id, std::filesystem::path target, FileCallback saved);
    // Each chosen file in order becomes a placed layer above the active layer of the shown tab,
    // one step "Place picture" each; every failure shows its own notice.
    void place_files_dialog();
    void place_chosen_files(const std::vector<std::filesystem::path>& paths);
    void place_picture_file(const std::filesystem::path& path);
    void place_picture(raster::SharedBytes bytes, std::string name);
    // The work earlier instances kept for recovery: entries whose journal is a "*.journal"
    // folder are offered in one prompt (Open, Discard, Later); others stay on disk unoffered.
    void offer_recovery(std::vector<shell::RecoveryEntry> entries);
    // Asks "Go back to the saved file?" for the tab, then gives it a fresh history from its file.
    void revert_document(std::uint32_t tab_id);
    // Exports the shown picture through the save dialog; `reply` answers the assistant that
    // asked for it, if one did.
    void export_document(ExportOptions options, std::shared_ptr<ExportReply> reply = nullptr);
    // Recently opened or saved files, newest first: Open Recent and the start screen show them.
    std::vector<std::filesystem::path> recent_files;
    void note_recent_document(const std::filesystem::path& path);
    void clear_recent_files();
    void forget_recent_file(const std::filesystem::path& path);
    // Opens the entry at `index`; an index past the list (it changed after the menu was built)
    // does nothing.
    void open_recent(std::uint64_t index);
    // What folder runs save their results as.
    picture_io::ExportFormat folder_run_format = picture_io::ExportFormat::png;
    // Asks for a folder of pictures and one for the results, then applies the steps to every
    // picture in the background; needs no open picture.
    void run_steps_on_folder(std::vector<actions::Step> steps);

    // ---- Canvas tools: gestures, strokes, selections, move, crop, transform, guides ----
    // (editor/canvas_tools.cpp, paint_stroke.cpp, selection_tools.cpp, gesture_commits.cpp,
    // commands/canvas_press.cpp, handlers/canvas_pointer.cpp)
    std::optional<PointerGesture> gesture;  // none: no drag is under way
    // A pan by the middle button, the Hand tool or a held space bar; the origin is the last
    // pointer position in canvas pixels.
    bool middle_pan = false;
    std::pair<double, double> middle_pan_origin{0, 0};
    bool space_held = false;
    bool canvas_focus = false;
    // Paint strokes: the press starts one (or refuses with a toast), the moves advance it, the
    // release commits one step labelled by the tool.
    void begin_stroke(PicturePoint at, bool alt);
    void quick_mask_stroke_start(PicturePoint at, bool alt);
    void refresh_stroke_area(BrushStroke& stroke);
    void finish_stroke(BrushStroke stroke);
    void paint_selection_dab(PicturePoint at);
    void commit_painted_selection(BrushStroke stroke);
    void set_layer_opacity(std::string label, std::uint32_t layer_id, float opacity);
    // The refusal of an edit as a sticky toast.
    void show_refusal(std::string_view message);
    // ---- Text layers: the text properties panel's controls and the Text tool's style
    //      (editor/handlers/text_handlers.cpp, editor/tasks/text_style_update.cpp) ----
    // The panel's text box while it edits layer `layer_id`: made from the layer's text, then
    // the source of the text until it is dropped (a history move, another layer), when the next
    // render makes it again from the layer.
    struct TextInput {
        std::uint32_t layer_id = 0;
        std::string text;
    };
    std::optional<TextInput> text_input;
    // Asks the panel to give the text box keyboard focus on its next render (one shot): with
    // its whole text selected, so the first key typed replaces it (a new layer's placeholder),
    // or with the caret after its last character, so a layer's own text is kept.
    enum class TextBoxFocus : std::uint8_t { none, select_all, caret_at_end };
    TextBoxFocus focus_text_box = TextBoxFocus::none;

    // ---- Layer editing: copy and cut, fills, automatic corrections (editor/layer_edit_ops.cpp),
    // and the layer changes the panels queue (editor/tasks/layer_ops.cpp) ----
    // The clipboard picture's PNG bytes; none when it cannot be encoded. Set by the program
    // (editor/handlers); unset, copying writes nothing.
    std::function<std::optional<std::vector<std::uint8_t>>(const raster::Document&)>
        encode_clipboard_png{};
    // Reports a step a running guide watches ("tone"); unset, nothing is reported.
    std::function<void(std::string_view step)> guide_step_done{};
    // Copy (false, false), Cut (true, false), Copy Merged (false, true) of the selected pixels
    // of the shown tab; Cut then clears them on the active layer as the step "Cut".
    void copy_selection(bool cut, bool merged);
    // Fills the selection (the whole layer without one) of the active layer, or of its mask
    // while the mask is edited, as the step "Fill"; source 5 fills from the surroundings.
    void fill_selection(FillSource source, float opacity);
    // Adds the correction's adjustment layers above the active layer in one step, with a toast
    // whose "Undo" takes the step back.
    void auto_adjust(AutoCorrection correction);
    // The layer changes the panels queue and the rows their adjustment toggles read
    // (editor/tasks/layer_ops.h), made by the tasks at their first use.
    std::shared_ptr<tasks::LayerOpQueue>& layer_ops_part() { return layer_ops_part_; }
    const std::shared_ptr<tasks::LayerOpQueue>& layer_ops_part() const { return layer_ops_part_; }
    // The refusal's text as a sticky toast, then a redraw.
    void show_refusal(EditRefusal refusal);
    // ---- Status bar and sample pictures (editor/status_message.cpp, editor/open_sample.cpp) ----
    // A short report of what an operation just did, shown in the status bar for
    // `status_message_for` or until another replaces it; the read in progress
    // (`status_text`) shows in its place meanwhile.
    static constexpr std::chrono::seconds status_message_for{4};
    std::optional<std::string> status_message;
    Instant status_message_until{};
    void show_status_message(std::string text);
    // The message while its time runs, else none (an expired one is dropped).
    std::optional<std::string> current_status_message();
    // Opens the sample picture `key` for a guide's "Show me": an earlier copy in the samples
    // folder (the sample's stem alone, or with a space and a number) opens again, else a new
    // copy is written there first; the built-in file itself is never opened. An unknown key,
    // no samples folder or a failed copy opens nothing. `opened` runs once the picture shows.
    void open_sample(std::string_view key, FileCallback opened = {});
    // The filter applied last (set by the filter sheet and the assistants' tool); Repeat Filter
    // runs it again.
    std::optional<actions::AnyFilter> last_filter;
    // The step jobs the commands start, made at their first use (editor/commands).
    std::shared_ptr<void> command_jobs;
    // Changes the application's preferences (the window fills it); unset, the view switches do
    // nothing.
    std::function<void(const std::function<void(shell::Preferences&)>&)> change_preferences{};

    // ---- Canvas tools: fills, the colour picker, the repair drags and the paths
    //      (editor/fill_tools.cpp, editor/paths.cpp) ----
    // Shows a refusal as a sticky toast.
    void refuse_edit(ops::EditRefusal refusal);
    void remove_red_eye(std::string label, IntRect box, std::uint32_t layer_id);
    // A new fill layer above the active layer from the working colours, one step named as the
    // layer: 0 solid colour, 1 gradient, 2 pattern (the checkerboard).
    void new_fill_layer(std::uint8_t kind);
    // ---- Modal sheets: the one open sheet and its previews (editor/sheets) ----
    // The sheet on show, its host's hook and its jobs (editor/sheets/open_sheet.h), made by the
    // sheets at their first use.
    std::shared_ptr<sheets::SheetsState>& sheets_part() { return sheets_part_; }
    const std::shared_ptr<sheets::SheetsState>& sheets_part() const { return sheets_part_; }
    // The preview override of a sheet is `preview_document`; the selection it shows in place of
    // the tab's is the canvas tools' `preview_selection`.
    // ---- Navigator: the canvas area's small whole picture
    //      (editor/handlers/navigator_handlers.cpp) ----
    // The navigator picture's width and height in window pixels while the canvas area shows
    // one; none: no navigator picture (not drawn yet, or the navigator is off).
    std::optional<std::pair<double, double>> navigator_picture_size;
    // ---- History tab: the history rows and the recorded actions
    //      (editor/handlers/history_handlers.cpp) ----
    // The navigator drag, the History tab's rename and batch format, and the play jobs
    // (editor/handlers/handlers_state.h), made by the handlers at their first use.
    std::shared_ptr<handlers::HandlersState>& handlers_part() { return handlers_part_; }
    const std::shared_ptr<handlers::HandlersState>& handlers_part() const { return handlers_part_; }

  private:
    void finish_open(OpenOutcome outcome, const std::filesystem::path& path,
                     std::optional<std::uint8_t> guide_task, FileCallback opened);
    void save_to_chosen_path(std::uint32_t tab_id, const std::filesystem::path& chosen,
                             FileCallback saved);
    void finish_save(SaveOutcome outcome, const std::filesystem::path& path, std::uint32_t tab_id,
                     std::uint64_t edit_count, std::uint64_t step_serial, FileCallback saved);
    void notice(std::string text, bool sticky = true);
    void finish_place(std::uint32_t tab_id, PlaceOutcome outcome);
    void answer_recovery(std::optional<std::size_t> answer,
                         std::vector<shell::RecoveryEntry> entries);
    void finish_recovery(const shell::RecoveryEntry& entry, RecoveryOutcome outcome);
    void finish_revert(std::uint32_t tab_id, const std::filesystem::path& path,
                       OpenOutcome outcome);
    void start_export(raster::Document document, const std::filesystem::path& target,
                      ExportOptions options, std::shared_ptr<ExportReply> reply);
    void report_export(ExportOutcome outcome, const std::filesystem::path& path,
                       std::shared_ptr<ExportReply> reply);
    Tab tab_from_file(OpenedFile file, const std::filesystem::path& path) const;
    Instant file_clock() const;

  private:
    explicit Editor(EditorServices services);
    void keep_view_of_active_tab();
    void ask_save(std::uint32_t tab_id, std::function<void(bool dont_save)> answered);
    void quit_walk(std::set<std::uint32_t> asked, std::vector<std::uint32_t> dont_save,
                   std::function<void()> then);
    void dont_save(Tab& tab);
    void redraw() { changes_.announce(Change::everything()); }

    EditorServices services_;
    tools::ToolSettings tool_settings_;
    tools::ToolState tool_state_;
    CanvasToolsState canvas_tools_part_;
    panels::PanelsView panels_view_;
    ChangeSignal changes_;
    ChangeSignal::Token host_redraw_;  // the redraw the services brought, as a listener
    Subscription preferences_subscription_;
    TimerHandle autosave_timer_;
    std::shared_ptr<sheets::SheetsState> sheets_part_;
    std::shared_ptr<tasks::LayerOpQueue> layer_ops_part_;
    std::shared_ptr<handlers::HandlersState> handlers_part_;
};

// The live editor of the main window, or none when there is none or it has been released.
std::shared_ptr<Editor> current_editor();

}  // namespace corvel_app::editor
