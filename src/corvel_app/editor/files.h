#pragma once
// Pictures in and out of the editor's tabs: what opening and saving ask of the program around
// them (the reads and writes that run in the background, the file dialogs, the notices), and
// the naming rules of documents and their files. Qt-free: tests plug in fakes or the real file
// tasks on a manual executor.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "corvel_app/actions/folder_run.h"
#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/journal_book.h"
#include "picture_io/export.h"
#include "picture_io/open_error.h"
#include "raster/document.h"
#include "shell/journal_entries.h"

namespace corvel_app::editor {

// A picture file read into what a new tab is made of.
struct OpenedFile {
    raster::Document document;
    std::optional<std::uint32_t> active_layer;  // the topmost top-level layer
    bool save_as_required = true;               // only PSD and PSB files are saved in place
};
using OpenOutcome = common::Result<OpenedFile, picture_io::PictureOpenError>;
// An autosave journal read back into what a new tab is made of.
struct RecoveredFile {
    raster::Document document;
    std::optional<std::uint32_t> active_layer;
    std::optional<raster::TiledImage> selection;
    std::string name;  // "{name} (recovered)"
};
struct RecoveryFailure {
    picture_io::PictureOpenError error;  // what the user is told
    std::string detail;                  // what the log says
};
using RecoveryOutcome = common::Result<RecoveredFile, RecoveryFailure>;
// A placed layer fitted into its document (its id given on insertion), or the notice's text.
using PlaceOutcome = common::Result<raster::Layer, std::string>;

// Where a path chosen in a save dialog finally writes, and whether the user must still be asked
// about replacing a file there (the dialog asked only about the path it returned).
struct SaveTarget {
    std::filesystem::path path;
    bool ask_replace = false;
};

// The settings of one export. Quick Export as PNG: scale 1, white under the picture, quality 85.
struct ExportOptions {
    float scale = 1.0f;
    std::array<float, 3> background{1.0f, 1.0f, 1.0f};  // under JPEG and BMP
    std::uint8_t quality = 85;
    picture_io::ExportFormat format = picture_io::ExportFormat::png;
};
// Why an export was not written, naming the user's file: in the user's language for the
// notice, in English for an assistant that asked for it.
struct ExportFailureText {
    std::string shown;
    std::string english;
};
// The bytes written, or why not.
using ExportOutcome = common::Result<std::uint64_t, ExportFailureText>;

// How a save ended, in the words the user reads.
struct SaveOutcome {
    std::optional<std::string> error;  // why it was not written; none once written
    // Once written: the whole notice to show in place of "Saved {name}.", kept until dismissed,
    // when the user should know more about the written file.
    std::optional<std::string> written_notice;
};

// What an assistant that asked for an export is told (English, never localised).
struct ExportAnswer {
    enum class Kind : std::uint8_t { output, failed, cancelled };
    Kind kind = Kind::cancelled;
    std::string text;
    friend bool operator==(const ExportAnswer&, const ExportAnswer&) = default;
};
// The reply of one export asked for by an assistant: answered once; dropped unanswered (a
// cancelled dialog, an editor gone meanwhile) it answers `cancelled` by itself.
class ExportReply {
  public:
    explicit ExportReply(std::function<void(ExportAnswer)> send);
    ~ExportReply();
    ExportReply(const ExportReply&) = delete;
    ExportReply& operator=(const ExportReply&) = delete;
    void answer(ExportAnswer a);

  private:
    std::function<void(ExportAnswer)> send_;
};

// The whole-file work. Each call starts on the UI thread and hands its one result back on the
// UI thread; the app runs the work in the background.
class FileTasks {
  public:
    virtual ~FileTasks() = default;
    virtual void read_document(std::filesystem::path path,
                               std::function<void(OpenOutcome)> done) = 0;
    // `done` gets how the save ended; after a failure the target is as it was.
    virtual void save_document(raster::Document document, std::filesystem::path target,
                               bool backup_on_save, std::function<void(SaveOutcome)> done) = 0;
    // The document's file for a path chosen in the Save As dialog: "psd" and "psb" stand, any
    // other extension becomes "psd". `replace_confirmed`: the dialog already asked about
    // `chosen` itself.
    virtual SaveTarget save_target(const std::filesystem::path& chosen, bool replace_confirmed) = 0;
    // A picture file, or a picture's bytes, made into a placed layer for `target` (a snapshot
    // of the document it goes into: its size, mode, depth, profile and tile pool).
    virtual void place_file(std::filesystem::path path, raster::Document target,
                            std::function<void(PlaceOutcome)> done) = 0;
    virtual void place_bytes(raster::SharedBytes bytes, std::string name, raster::Document target,
                             std::function<void(PlaceOutcome)> done) = 0;
    // The file an export writes for a path chosen in its dialog: an extension that names
    // another format (or none) becomes the format's own.
    virtual SaveTarget export_target(const std::filesystem::path& chosen,
                                     picture_io::ExportFormat format, bool replace_confirmed) = 0;
    virtual void export_document(raster::Document document, std::filesystem::path target,
                                 ExportOptions options,
                                 std::function<void(ExportOutcome)> done) = 0;
    // Applies the steps to every picture of `pictures`, writing the results into `results`.
    virtual void run_folder(std::vector<actions::Step> steps, std::filesystem::path pictures,
                            std::filesystem::path results, ExportOptions options,
                            std::function<void(actions::FolderRunResult)> done) = 0;
    // The journal folder of a recovery entry, its document named after `name`.
    virtual void read_journal(std::filesystem::path journal_folder, std::string name,
                              std::function<void(RecoveryOutcome)> done) = 0;
};

// The platform's file dialogs, shown without blocking the UI thread.
// A file chosen to write. `replace_confirmed`: the chooser itself asked the user about
// replacing a file of that name, so the editor asks again only when it corrects the extension,
// which names another file.
struct ChosenSavePath {
    ChosenSavePath(std::filesystem::path p, bool confirmed = false)
        : path(std::move(p)), replace_confirmed(confirmed) {}
    std::filesystem::path path;
    bool replace_confirmed = false;
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Existing files, several at once; an empty list when cancelled.
    virtual void choose_files_to_open(
        std::function<void(std::vector<std::filesystem::path>)> done) = 0;
    // A file to write, suggested `suggested_name` in `start_folder`; none when cancelled. The
    // program's own dialog does not ask about replacing a file (the editor does, once the
    // extension is settled); the desktop's chooser asks itself and says so in the answer.
    virtual void choose_save_path(std::optional<std::filesystem::path> start_folder,
                                  std::string suggested_name, std::string default_suffix,
                                  std::function<void(std::optional<ChosenSavePath>)> done) = 0;
    // One existing folder, the dialog titled `title`; none when cancelled.
    virtual void choose_folder(std::string title,
                               std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// A toast: sticky ones stay until replaced or closed, the others time out.
struct FileNotice {
    std::string text;
    bool sticky = true;
    // A button that copies `copy_text` (a command to install a missing decoder); none when
    // `action_label` is empty.
    std::string action_label;
    std::string copy_text;
    friend bool operator==(const FileNotice&, const FileNotice&) = default;
};

enum class KnownFolderKind : std::uint8_t { pictures, documents };

// What the file operations of the editor need; any missing piece makes its operation do
// nothing.
struct FileServices {
    FileTasks* tasks = nullptr;
    FileDialogs* dialogs = nullptr;
    std::function<void(FileNotice)> notice;
    // The user's Pictures or Documents folder; none when unknown.
    std::function<std::optional<std::filesystem::path>(KnownFolderKind)> known_folder;
    // Records an opened or saved file in the desktop's list of recently used files.
    std::function<void(const std::filesystem::path&)> note_recent;
    // The preference of how many recent files to keep (0: none, not even the desktop's);
    // 10 when unset.
    std::function<std::uint64_t()> recent_limit;
    // The editor's own list changed: stored, published, the menus rebuilt.
    std::function<void(const std::vector<std::filesystem::path>&)> recent_files_changed;
    // The preference that keeps the previous file as photo.bak.psd on each save.
    std::function<bool()> backup_on_save;
    // The monotonic clock of the tabs' change times; the steady clock when unset.
    std::function<std::chrono::steady_clock::time_point()> now;
};

// What the file roads need of the open tabs; the hub gives it, a test may fake it. UI thread only.
class FileTabs {
  public:
    // The open tabs' ids in strip order.
    virtual std::vector<std::uint32_t> tab_ids() const = 0;
    // The tab and its file's record; none once the tab was closed.
    virtual DocumentTab* tab_by_id(std::uint32_t id) = 0;
    virtual TabRecord* record_of(std::uint32_t id) = 0;
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // Shows the open tab `id`.
    virtual void show_tab(std::uint32_t id) = 0;
    // Appends the tab and shows it; answers the id it was given.
    virtual std::uint32_t push_document_tab(DocumentTab tab, TabRecord record) = 0;
    // A tab for a document whose history starts now, shown (`name` none: "Untitled").
    virtual void add_document_tab(raster::Document document, std::optional<std::string> name,
                                  std::optional<std::uint8_t> guide_task) = 0;
    // The tiles every tab's document is stored in.
    virtual std::shared_ptr<raster::TilePool> tile_pool() const = 0;
    // The tab took a fresh history from its file: what the canvas, the panels, the tools and
    // the journal kept of the old one goes (the canvas's place of it stays).
    virtual void start_tab_over(std::uint32_t id) = 0;
    // Neither at its saved step nor answered "Don’t Save" at its edit count.
    virtual bool has_unsaved_changes(std::uint32_t id) const = 0;
    // "Don’t Save": its changes at this edit count are not asked about again.
    virtual void keep_unsaved_changes(std::uint32_t id) = 0;
    // A stroke released just before goes into its tab first.
    virtual void finish_released_stroke() = 0;
    // The shown tab's tools give way to a new layer, and the change is announced.
    virtual void clear_tool_previews() = 0;
    // A running Learn guide hears that the user took `step` ("place", "export").
    virtual void guide_step_done(std::string_view step) = 0;

    virtual ~FileTabs() = default;
};

// Runs once the file is shown, or once it was saved; dropped unrun on failure or cancel, and
// when the files part went meanwhile (so it may use what the part's owner owns).
using FileCallback = std::function<void()>;

// The editor's file roads: pictures in and out of its tabs, the recovery, the recent files and
// the folder runs. It keeps the "Opening…" text, the recent files and the folder runs' format,
// and reaches the disk only through its `FileServices`. Made by the hub (`Editor::files_part`)
// and held shared, so a read, a write or a dialog that answers after the editor went finds
// nothing and ends quietly. UI thread only.
class FilesPart : public std::enable_shared_from_this<FilesPart> {
  public:
    // `journal` and `services` (the prompt, the journal entries' removal, the prompt's Save)
    // belong to the hub and outlive the part.
    FilesPart(std::unique_ptr<FileTabs> tabs, ChangeSignal& changes, JournalBook& journal,
              const EditorServices& services, std::vector<std::filesystem::path> recent_files = {});

    // The reads, writes, dialogs and notices the roads go through, plugged in by the program
    // around the editor (or a test) once it is made.
    const FileServices& file_services() const { return file_services_; }
    void change_file_services(const std::function<void(FileServices&)>& change) {
        change(file_services_);
    }
    // The open tabs and the journal's book the part was given, as the autosave schedule, which
    // journals the same tabs, and the assistants' status read them.
    FileTabs& open_tabs() { return *tabs_; }
    JournalBook& journal_book() { return journal_; }
    // The schedule booked what a journal write of a tab came to (kept, failed, its entry gone
    // again): the tabs' "Kept safe" and "Edited" marks show the book as it stands now.
    void journal_booked();
    // "Opening photo.jpg…" while a read runs; the latest open's text, cleared by any open's end.
    const std::optional<std::string>& status_text() const { return status_text_; }
    // Recently opened or saved files, newest first: Open Recent and the start screen show them.
    const std::vector<std::filesystem::path>& recent_files() const { return recent_files_; }
    // The list as the last instance left it, or as a test sets it; published like any change.
    void set_recent_files(std::vector<std::filesystem::path> files);
    // What folder runs save their results as.
    picture_io::ExportFormat folder_run_format() const { return folder_run_format_; }
    void set_folder_run_format(picture_io::ExportFormat format);

    // A new tab for a picture made here (a start-screen preset, a lesson's blank picture), its
    // history starting now, shown; `guide_task` is the lesson it remembers.
    void new_document_tab(raster::Document document, std::string name,
                          std::optional<std::uint8_t> guide_task);
    // The tiles a picture made for a new tab is stored in.
    std::shared_ptr<raster::TilePool> document_tiles() const { return tabs_->tile_pool(); }
    // The status bar's "Opening…" text while a file is read; none: the read ended.
    void set_opening_status(std::optional<std::string> text);
    // A path a tab already shows activates that tab; otherwise the file is read in the
    // background and, once decoded, becomes a new active tab.
    void open_document_file(const std::filesystem::path& path,
                            std::optional<std::uint8_t> guide_task = std::nullopt,
                            FileCallback opened = {});
    // Several paths at once (the command line, a drop, the Open dialog): each is opened as
    // `open_document_file` does, and their tabs come in the order given, whichever read ends
    // first; a path given twice opens once.
    void open_document_files(const std::vector<std::filesystem::path>& paths);
    // The Open dialog's choice: every path goes to the read, which refuses what it cannot open
    // with its notice.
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
    void note_recent_document(const std::filesystem::path& path);
    void clear_recent_files();
    void forget_recent_file(const std::filesystem::path& path);
    // Opens the entry at `index`; an index past the list (it changed after the menu was built)
    // does nothing.
    void open_recent(std::uint64_t index);
    // Asks for a folder of pictures and one for the results, then applies the steps to every
    // picture in the background; needs no open picture.
    void run_steps_on_folder(std::vector<actions::Step> steps);
    // Opens the sample picture `key` for a guide's "Show me": an earlier copy in the samples
    // folder (the sample's stem alone, or with a space and a number) opens again, else a new
    // copy is written there first; the built-in file itself is never opened. An unknown key, no
    // samples folder or a failed copy opens nothing. `opened` runs once the picture shows
    // (open_sample.cpp).
    void open_sample(std::string_view key, FileCallback opened = {});

    // The prompts between a tab with unsaved changes and its closing, or the program's quitting
    // (unsaved_prompts.cpp).
    // Asks whether to save the tab; `then` runs once it was saved or the user chose not to.
    void prompt_save_changes(std::uint32_t tab_id, std::function<void()> then);
    // Asks for every tab with unsaved changes in turn, then runs `then` (the close or the
    // quit). "Don’t Save" answers take effect only when the walk completes: a walk cancelled at
    // a later prompt leaves every tab as it was, its changes and its recovery entry kept.
    void prompt_unsaved_on_quit(std::function<void()> then);

  private:
    class OpenTurns;
    void notice(std::string text, bool sticky = true);
    Instant file_clock() const;
    void open_in_turn(const std::filesystem::path& path, std::optional<std::uint8_t> guide_task,
                      FileCallback opened, const std::shared_ptr<OpenTurns>& turns,
                      std::size_t turn);
    std::optional<std::uint32_t> tab_showing(const std::filesystem::path& wanted) const;
    void finish_open(OpenOutcome outcome, const std::filesystem::path& path,
                     std::optional<std::uint8_t> guide_task, FileCallback opened);
    void save_to_chosen_path(std::uint32_t tab_id, const ChosenSavePath& chosen,
                             FileCallback saved);
    void finish_save(SaveOutcome outcome, const std::filesystem::path& path, std::uint32_t tab_id,
                     std::uint64_t edit_count, std::uint64_t step_serial, FileCallback saved);
    void finish_place(std::uint32_t tab_id, PlaceOutcome outcome);
    void finish_recovery(const shell::RecoveryEntry& entry, RecoveryOutcome outcome);
    void answer_recovery(std::optional<std::size_t> answer,
                         std::vector<shell::RecoveryEntry> entries);
    void finish_revert(std::uint32_t tab_id, const std::filesystem::path& path,
                       OpenOutcome outcome);
    void export_to_chosen_path(std::shared_ptr<raster::Document> doc, const ChosenSavePath& chosen,
                               ExportOptions options, std::shared_ptr<ExportReply> reply);
    void start_export(raster::Document document, const std::filesystem::path& target,
                      ExportOptions options, std::shared_ptr<ExportReply> reply);
    void report_export(ExportOutcome outcome, const std::filesystem::path& path,
                       std::shared_ptr<ExportReply> reply);
    void recent_files_changed();
    void ask_save(std::uint32_t tab_id, std::function<void(bool dont_save)> answered);
    void quit_walk(std::set<std::uint32_t> asked, std::vector<std::uint32_t> dont_save_ids,
                   std::function<void()> then);
    void apply_dont_save(std::uint32_t tab_id);

    std::unique_ptr<FileTabs> tabs_;
    ChangeSignal& changes_;
    JournalBook& journal_;
    const EditorServices& services_;
    FileServices file_services_;
    std::optional<std::string> status_text_;
    std::vector<std::filesystem::path> recent_files_;
    picture_io::ExportFormat folder_run_format_ = picture_io::ExportFormat::png;
};

// A new RGB 8-bit picture at 72 pixels per inch with one layer (id 1): "Background" filled with
// `background` (RGB 0..1), else a transparent "Layer 1".
raster::Document create_new_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                                    std::uint32_t height,
                                    std::optional<std::array<float, 3>> background);
// The tab's name for a file: its file name with the extension ("photo.jpg"); "Untitled" when the
// path has no file name.
std::string document_name_from_path(const std::filesystem::path& path);
// The part of a tab's name that a Save As or an export suggests before its own extension: the
// name without its last extension (a name whose only dot leads is kept whole), "Untitled" when
// the name is empty.
std::string suggested_stem(const std::string& tab_name);
// The notice of a picture that could not be opened or placed: a missing HEIF or HEVC decoder
// is named, every other failure has its open error text.
std::string open_failure_text(const picture_io::PictureOpenError& error);
// The same as a notice; a missing HEIC decoder also offers to copy the command that installs it.
FileNotice open_failure_notice(const picture_io::PictureOpenError& error);

}  // namespace corvel_app::editor
