#pragma once
// The editor's open documents: the tabs in strip order, the one shown, and the prompts that stand
// between a tab with unsaved changes and its closing. Qt-free; the window, the canvas, the prompt
// and the journal reach it through ports, so every rule here is tested on fakes. UI thread only.
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history.h"
#include "shell/journal_entries.h"

namespace corvel_app::editor {

// The canvas as the editor drives it: redraws, and a view state (pan, zoom, turn) the editor
// keeps per tab without looking inside.
class CanvasPort {
  public:
    virtual ~CanvasPort() = default;
    // None: the whole picture.
    virtual void refresh(std::optional<IntRect> changed) = 0;
    virtual std::any view_state() const = 0;
    virtual void restore_view_state(const std::any& state) = 0;
    // Forgets the drawn tiles (a different document is shown now).
    virtual void drop_drawn_tiles() = 0;
};

// A question in the window with answers in order; the answer is an index, or none when the
// prompt was closed without one.
struct PromptRequest {
    std::string message;
    std::string detail;
    std::vector<std::string> answers;
    std::size_t default_answer = 0;
    std::size_t cancel_answer = 0;
};
class PromptPort {
  public:
    virtual ~PromptPort() = default;
    virtual void ask(PromptRequest request,
                     std::function<void(std::optional<std::size_t>)> answer) = 0;
};

// What the editor asks of the program around it.
struct EditorServices {
    CanvasPort* canvas = nullptr;
    PromptPort* prompt = nullptr;
    // Writes the tab's document to its file; `done(true)` once written. A failed or cancelled
    // save calls `done(false)` or nothing.
    std::function<void(std::uint32_t tab_id, std::function<void(bool saved)> done)> save_document;
    // The autosave journal: write a tab now, and delete a tab's recovery entry.
    std::function<void(std::uint32_t tab_id)> journal_now;
    std::function<void(std::uint32_t tab_id)> remove_journal_entry;
    std::function<void()> show_start_screen;  // focus the start screen, end the running guide
    std::function<void()> redraw;
};

// One open document: its history (with the change counters) and what the window keeps for it.
struct TabRecord {
    std::string name;
    std::optional<std::string> path;
    bool save_as_required = false;  // the file is not PSD or PSB, or came from the journal
    std::optional<std::uint8_t> guide_task;
};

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
    };

    static std::shared_ptr<Editor> create(EditorServices services);

    std::vector<Tab> tabs;
    std::optional<std::size_t> active_tab;  // none: the start screen shows
    std::uint32_t next_tab_id = 1;
    std::optional<raster::Document> preview_document;
    bool focus_canvas_pending = false;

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
    void reset_tool_states();
    // Drops the previews and redraws the whole picture.
    void clear_tool_previews();
    // Undo (true) or Redo on the shown tab; silent when there is nothing to move to or a
    // pointer gesture is under way.
    void undo_redo(bool undo, Instant now);

    // A press-drag-release on the canvas is under way (set by the canvas tools).
    bool gesture_active = false;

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

  private:
    void finish_open(OpenOutcome outcome, const std::filesystem::path& path,
                     std::optional<std::uint8_t> guide_task, FileCallback opened);
    void save_to_chosen_path(std::uint32_t tab_id, const std::filesystem::path& chosen,
                             FileCallback saved);
    void finish_save(std::optional<std::string> error, const std::filesystem::path& path,
                     std::uint32_t tab_id, std::uint64_t edit_count, std::uint64_t step_serial,
                     FileCallback saved);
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
    explicit Editor(EditorServices services) : services_(std::move(services)) {}
    void keep_view_of_active_tab();
    void ask_save(std::uint32_t tab_id, std::function<void(bool dont_save)> answered);
    void quit_walk(std::set<std::uint32_t> asked, std::vector<std::uint32_t> dont_save,
                   std::function<void()> then);
    void dont_save(Tab& tab);
    void redraw() {
        if (services_.redraw) services_.redraw();
    }

    EditorServices services_;
};

}  // namespace corvel_app::editor
