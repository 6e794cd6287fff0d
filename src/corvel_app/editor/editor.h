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
#include "corvel_app/editor/editor_part_store.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/history.h"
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

class CanvasRefresh;

class Editor : public std::enable_shared_from_this<Editor>,
               public DocumentEditing,
               public EditorParts {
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

    // ---- construction, preferences, timers, recent files, the commit road ----

    // The tiles every tab's document is stored in, sized from the preferences.
    std::shared_ptr<raster::TilePool> tile_pool;
    // The preferences the services hold, as read at the start and after every change.
    shell::Preferences preferences;
    const shell::Preferences& current_preferences() const { return preferences; }
    // The data folder ("actions.json", "recent.json") the editor was started with; none: nothing
    // is read or written.
    std::optional<std::filesystem::path> data_folder;
    void add_to_recording(actions::Step step) override;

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

    // Every change of what the editor shows is announced here once, after it was made (a
    // worker's result after its commit on the UI thread), saying what changed; the views
    // subscribe (editor/change_signal.h). Each part announces what it changed; a redraw asked
    // for through `services().redraw` is a change of everything.
    ChangeSignal& changes() { return changes_; }
    void announce(const Change& change) override { changes_.announce(change); }
    void announce(ChangeKinds kinds, std::optional<IntRect> picture_rect = std::nullopt) {
        changes_.announce(kinds, picture_rect);
    }
    void drop_preview() override { preview_part_.drop(); }
    // The commit road's refresh (editor/refresh.h: CanvasRefresh::refresh_canvas).
    void refresh_canvas(std::optional<IntRect> changed) override;

    // The sheets' tile pool.
    std::shared_ptr<raster::TilePool> picture_tiles() const { return tile_pool; }

  private:
    friend std::shared_ptr<AiEditing> ai_editing(Editor& editor);
    explicit Editor(EditorServices services);
    void keep_view_of_active_tab();
    void redraw() { changes_.announce(Change::everything()); }
};

// The live editor of the main window, or none when there is none or it has been released.
std::shared_ptr<Editor> current_editor();

// The assistants' road (editor/ai_editing.h); it holds the editor while it is held.
std::shared_ptr<AiEditing> ai_editing(Editor& editor);

}  // namespace corvel_app::editor
