#include "corvel_app/editor/files.h"

#include <algorithm>

#include "common/log.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/refusal.h"
#include "l10n/actions_texts.h"
#include "l10n/base_texts.h"
#include "l10n/edit_texts.h"
#include "l10n/editor_texts.h"
#include "l10n/file_task_texts.h"
#include "l10n/files_texts.h"
#include "l10n/recovery_texts.h"
#include "raster/fill_render.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/recent_files.h"
#include "shell/settings/codec_notice.h"

namespace corvel_app::editor {
namespace fs = std::filesystem;

namespace {

// A file name as text; bytes that are not UTF-8 pass through as they are, which the labels show
// as replacement characters.
std::string file_name_text(const fs::path& path) {
    return path.filename().string();
}

bool names_a_file(const fs::path& path) {
    const fs::path name = path.filename();
    return !name.empty() && name != "." && name != "..";
}

}  // namespace

raster::Document create_new_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                                    std::uint32_t height,
                                    std::optional<std::array<float, 3>> background) {
    raster::Document doc;
    doc.pool = pool;
    doc.width = width;
    doc.height = height;
    doc.mode = raster::ColourMode::rgb;
    doc.depth = raster::SampleDepth::u8;
    doc.resolution = 72.0;
    auto image = raster::TiledImage::new_layer_image(pool, doc.mode, doc.depth);
    std::string name;
    if (background) {
        const float colour[4] = {(*background)[0], (*background)[1], (*background)[2], 1.0f};
        const auto side = [](std::uint32_t v) {
            return std::int32_t(std::min<std::uint32_t>(v, 2'147'483'647));
        };
        raster::fill_rect_with_colour(image, nullptr, raster::Rect{0, 0, side(width), side(height)},
                                      colour);
        name = std::string(l10n::edit().background);
    } else {
        name = l10n::fill_placeholders(l10n::files().layer_numbered, {{"n", "1"}});
    }
    doc.layers.push_back(
        raster::Layer::make(1, std::move(name), raster::PixelContent{std::move(image)}));
    doc.next_layer_id = 2;
    return doc;
}

std::string document_name_from_path(const fs::path& path) {
    if (!names_a_file(path)) return std::string(l10n::editor().untitled);
    return file_name_text(path);
}

std::string suggested_stem(const std::string& tab_name) {
    if (tab_name.empty() || tab_name == "." || tab_name == "..")
        return std::string(l10n::editor().untitled);
    const auto dot = tab_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return tab_name;
    return tab_name.substr(0, dot);
}

std::string open_failure_text(const picture_io::PictureOpenError& error) {
    if (error.kind == picture_io::PictureOpenError::Kind::no_codec) {
        if (auto n = shell::settings::heic_codec_notice(error.missing)) return n->text;
    }
    return picture_io::open_error_text(error);
}

FileNotice open_failure_notice(const picture_io::PictureOpenError& error) {
    // A missing HEIC decoder names its package and offers the command that installs it.
    if (error.kind == picture_io::PictureOpenError::Kind::no_codec) {
        if (auto n = shell::settings::heic_codec_notice(error.missing))
            return FileNotice{n->text, true, n->button, n->command};
    }
    return FileNotice{picture_io::open_error_text(error), true, {}, {}};
}

namespace {

// A tab made of a file just read, its history the one step "Opened".
struct FileTab {
    DocumentTab tab;
    TabRecord record;
};

FileTab tab_from_file(OpenedFile file, const fs::path& path) {
    FileTab made{DocumentTab(std::move(file.document), std::string(l10n::recovery().opened)), {}};
    made.record.name = document_name_from_path(path);
    made.record.path = path.string();
    made.record.save_as_required = file.save_as_required;
    made.tab.steps[0].before.active_layer = file.active_layer;
    made.tab.steps[0].after.active_layer = file.active_layer;
    made.tab.active_layer = file.active_layer;
    made.tab.dirty_rect.reset();
    return made;
}

PromptRequest replace_request(const fs::path& target) {
    return PromptRequest{
        l10n::fill_placeholders(l10n::files().replace_existing, {{"name", file_name_text(target)}}),
        {},
        {std::string(l10n::files().replace), std::string(l10n::base().cancel)},
        1,
        1};
}

// Where a Save As or an export dialog starts: the tab's own folder, else a known one.
std::optional<fs::path> dialog_start(const TabRecord& record, const FileServices& file_services,
                                     bool documents_too) {
    std::optional<fs::path> start;
    if (record.path) start = fs::path(*record.path).parent_path();
    if ((!start || start->empty()) && file_services.known_folder) {
        start = file_services.known_folder(KnownFolderKind::pictures);
        if (!start && documents_too) start = file_services.known_folder(KnownFolderKind::documents);
    }
    if (start && start->empty()) start.reset();
    return start;
}

}  // namespace

FilesPart::FilesPart(std::unique_ptr<FileTabs> tabs, ChangeSignal& changes, JournalBook& journal,
                     const EditorServices& services, std::vector<fs::path> recent_files)
    : tabs_(std::move(tabs)),
      changes_(changes),
      journal_(journal),
      services_(services),
      recent_files_(std::move(recent_files)) {}

// The steps of the roads below, each on the UI thread once its answer came back.

void FilesPart::notice(std::string text, bool sticky) {
    if (file_services_.notice) file_services_.notice(FileNotice{std::move(text), sticky, {}, {}});
}

Instant FilesPart::file_clock() const {
    return file_services_.now ? file_services_.now() : std::chrono::steady_clock::now();
}

void FilesPart::set_folder_run_format(picture_io::ExportFormat format) {
    if (folder_run_format_ == format) return;
    folder_run_format_ = format;
    // The History tab's format list.
    changes_.announce(ChangeKind::history);
}

void FilesPart::new_document_tab(raster::Document document, std::string name,
                                 std::optional<std::uint8_t> guide_task) {
    tabs_->add_document_tab(std::move(document), std::move(name), guide_task);
}

void FilesPart::journal_booked() {
    changes_.announce(ChangeKind::tabs);
}

void FilesPart::set_opening_status(std::optional<std::string> text) {
    if (status_text_ == text) return;
    status_text_ = std::move(text);
    changes_.announce(ChangeKind::status);
}

void FilesPart::finish_open(OpenOutcome outcome, const fs::path& path,
                            std::optional<std::uint8_t> guide_task, FileCallback opened) {
    {
        // The status line, the tab, the recent files and the tools put back reach the views as
        // one change, before the caller goes on: what it does next (a command, a sheet) finds
        // the window showing the new tab.
        ChangeSignal::Hold one_change = changes_.hold();
        set_opening_status(std::nullopt);
        if (!outcome) {
            common::log_info("corvel_app::editor", "not opened " + path.string() + ": " +
                                                       picture_io::debug_name(outcome.error()));
            if (file_services_.notice) file_services_.notice(open_failure_notice(outcome.error()));
            return;
        }
        FileTab made = tab_from_file(std::move(*outcome), path);
        note_recent_document(path);
        made.record.guide_task = guide_task;
        tabs_->push_document_tab(std::move(made.tab), std::move(made.record));
        common::log_info("corvel_app::editor", "opened " + path.string());
    }
    if (opened) opened();
}

void FilesPart::save_to_chosen_path(std::uint32_t tab_id, const ChosenSavePath& chosen,
                                    FileCallback saved) {
    FileTasks* tasks = file_services_.tasks;
    if (!tasks) return;
    // The editor asks about replacing unless the chooser did: the extension may still be
    // corrected, which names another file, and the question speaks the program's language.
    SaveTarget target = tasks->save_target(chosen.path, chosen.replace_confirmed);
    if (!target.ask_replace) {
        spawn_save_task(tab_id, std::move(target.path), std::move(saved));
        return;
    }
    if (!services_.prompt) return;
    PromptRequest request = replace_request(target.path);
    std::weak_ptr<FilesPart> weak = weak_from_this();
    services_.prompt->ask(std::move(request),
                          [weak, tab_id, path = std::move(target.path),
                           saved = std::move(saved)](std::optional<std::size_t> answer) mutable {
                              auto self = weak.lock();
                              if (self && answer == 0u)
                                  self->spawn_save_task(tab_id, std::move(path), std::move(saved));
                          });
}

void FilesPart::finish_save(SaveOutcome outcome, const fs::path& path, std::uint32_t tab_id,
                            std::uint64_t edit_count, std::uint64_t step_serial,
                            FileCallback saved) {
    if (const auto& error = outcome.error) {
        common::log_warn("corvel_app::editor", "not saved " + path.string() + ": " + *error);
        notice(l10n::fill_placeholders(l10n::file_tasks().save_failed, {{"reason", *error}}));
        return;
    }
    {
        // The tab's record and the recent files reach the views as one change, before the
        // caller goes on.
        ChangeSignal::Hold one_change = changes_.hold();
        DocumentTab* tab = tabs_->tab_by_id(tab_id);
        TabRecord* record = tabs_->record_of(tab_id);
        if (tab && record) {
            record->name = document_name_from_path(path);
            record->path = path.string();
            record->save_as_required = false;
            if (tab->edit_count == edit_count) {
                tab->saved_step = tab->current_step;
                tab->first_change_time.reset();
                // The journal's interval counts from the save: the file now holds the work.
                journal_.note_saved(tab_id, file_clock());
            } else {
                // The user went on editing while the file was written: the file holds the step the
                // save started from, wherever it is in the history now, or no step at all once it
                // was undone and replaced or forgotten.
                tab->saved_step.reset();
                for (std::size_t i = 0; i < tab->steps.size(); ++i)
                    if (tab->steps[i].serial == step_serial) tab->saved_step = i;
            }
            if (tab->saved_step == tab->current_step) {
                if (services_.remove_journal_entry) services_.remove_journal_entry(tab_id);
                journal_.of(tab_id).journaled_change_count.reset();
            }
            // The tab's name, its file and its saved mark.
            changes_.announce(ChangeKind::tabs);
        }
        common::log_info("corvel_app::editor", "saved " + path.string());
        note_recent_document(path);
        if (outcome.written_notice)
            notice(std::move(*outcome.written_notice));
        else
            notice(
                l10n::fill_placeholders(l10n::file_tasks().saved, {{"name", file_name_text(path)}}),
                /*sticky=*/false);
    }
    if (saved) saved();
}

// The layer goes above the tab's active layer as it is when the picture is ready: the user may
// have picked another layer meanwhile. A tab closed meanwhile takes nothing.
void FilesPart::finish_place(std::uint32_t tab_id, PlaceOutcome outcome) {
    // A stroke released before the picture was ready is the step the layer goes over.
    tabs_->finish_released_stroke();
    DocumentTab* tab = tabs_->tab_by_id(tab_id);
    if (!tab) return;
    if (!outcome) {
        notice(std::move(outcome).error());
        return;
    }
    ChangeSignal::Hold one_change = changes_.hold();
    raster::Document doc = tab->document().shallow_clone();
    common::log_info("corvel_app::editor", "placed " + outcome->name);
    const std::uint32_t layer_id = ops::insert_layer(doc, tab->active_layer, std::move(*outcome));
    LayerAndSelection before{tab->active_layer, tab->selection};
    LayerAndSelection after{layer_id, tab->selection};
    tab->active_layer = layer_id;
    tab->coalesce_time.reset();
    tab->push_step(std::string(l10n::files().place_picture), std::move(doc), std::move(before),
                   std::move(after));
    tab->note_change(std::nullopt, file_clock());
    // The shown tab's tools give way to the new layer (and announce it); another tab's name
    // in the strip says it changed.
    if (tabs_->current_tab() == tab)
        tabs_->clear_tool_previews();
    else
        changes_.announce(ChangeKind::tabs);
    // A guide's "Place a photo" and "Place the second photo" both count the picture that went in.
    tabs_->guide_step_done("place");
    tabs_->guide_step_done("photo");
}

void FilesPart::finish_recovery(const shell::RecoveryEntry& entry, RecoveryOutcome outcome) {
    if (!outcome) {
        common::log_warn("corvel_app::editor",
                         "an autosave journal could not be read: " + outcome.error().detail);
        if (file_services_.notice)
            file_services_.notice(open_failure_notice(outcome.error().error));
        return;
    }
    ChangeSignal::Hold one_change = changes_.hold();
    RecoveredFile file = std::move(*outcome);
    DocumentTab tab(std::move(file.document), std::string(l10n::recovery().opened));
    TabRecord record;
    record.name = std::move(file.name);
    record.path = entry.original;
    // The kept work is not the file's content: saving asks where to write it.
    record.save_as_required = true;
    tab.saved_step.reset();
    tab.steps[0].before = {file.active_layer, file.selection};
    tab.steps[0].after = {file.active_layer, file.selection};
    tab.active_layer = file.active_layer;
    tab.selection = std::move(file.selection);
    tab.dirty_rect.reset();
    // Adding the unsaved tab journals it in this instance at once; only once its work is safe
    // here does the old entry go.
    const std::uint32_t id = tabs_->push_document_tab(std::move(tab), std::move(record));
    const DocumentTab* added = tabs_->tab_by_id(id);
    const TabRecord* added_record = tabs_->record_of(id);
    if (!added || !added_record) return;
    common::log_info("corvel_app::editor", "recovered " + added_record->name);
    if (journal_.kept_safe(*added)) shell::discard_journal_entry(entry);
}

void FilesPart::answer_recovery(std::optional<std::size_t> answer,
                                std::vector<shell::RecoveryEntry> entries) {
    if (answer == 1u) {
        for (const auto& e : entries) shell::discard_journal_entry(e);
        return;
    }
    if (answer != 0u) return;  // Later, or closed: offered again at the next start
    FileTasks* tasks = file_services_.tasks;
    if (!tasks) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    for (auto& e : entries) {
        auto entry = std::make_shared<shell::RecoveryEntry>(std::move(e));
        tasks->read_journal(entry->document, entry->name, [weak, entry](RecoveryOutcome outcome) {
            if (auto self = weak.lock()) self->finish_recovery(*entry, std::move(outcome));
        });
    }
}

void FilesPart::finish_revert(std::uint32_t tab_id, const fs::path& path, OpenOutcome outcome) {
    // A stroke released before the read landed goes into the old history first, so the fresh
    // one is never painted over with it.
    tabs_->finish_released_stroke();
    DocumentTab* tab = tabs_->tab_by_id(tab_id);
    TabRecord* record = tabs_->record_of(tab_id);
    if (!tab || !record) return;
    if (!outcome) {
        if (file_services_.notice) file_services_.notice(open_failure_notice(outcome.error()));
        return;
    }
    ChangeSignal::Hold one_change = changes_.hold();
    FileTab fresh = tab_from_file(std::move(*outcome), path);
    fresh.tab.id = tab->id;
    fresh.record.guide_task = record->guide_task;
    // Counters only grow, so a step job or a save of the old content still running sees a
    // changed tab, and no step of the fresh history is mistaken for one a save wrote.
    fresh.tab.change_count = tab->change_count + 1;
    fresh.tab.edit_count = tab->edit_count + 1;
    fresh.tab.steps[0].serial = tab->next_step_serial;
    fresh.tab.next_step_serial = tab->next_step_serial + 1;
    std::vector<HistoryStep> old_steps = std::move(tab->steps);
    *tab = std::move(fresh.tab);
    *record = std::move(fresh.record);
    // The fresh history starts as a new tab would, in the same place of the canvas; the
    // journal's record of the old content goes with it.
    tabs_->start_tab_over(tab_id);
    journal_.forget(tab_id);
    discard_history_steps(std::move(old_steps));
    if (services_.remove_journal_entry) services_.remove_journal_entry(tab_id);
    // A fresh history of fresh pixels: everything a view shows of the tab.
    changes_.announce(Change::everything());
}

void FilesPart::report_export(ExportOutcome outcome, const fs::path& path,
                              std::shared_ptr<ExportReply> reply) {
    const std::string name = names_a_file(path) ? file_name_text(path) : std::string();
    if (outcome) {
        common::log_info("corvel_app::editor", "exported " + path.string());
        notice(l10n::fill_placeholders(l10n::file_tasks().exported, {{"name", name}}),
               /*sticky=*/false);
        tabs_->guide_step_done("export");
        if (reply)
            reply->answer({ExportAnswer::Kind::output,
                           "Exported " + name + " (" + std::to_string(*outcome) + " bytes)."});
        return;
    }
    common::log_warn("corvel_app::editor",
                     "not exported " + path.string() + ": " + outcome.error().english);
    notice(l10n::fill_placeholders(l10n::file_tasks().export_failed,
                                   {{"reason", outcome.error().shown}}));
    if (reply)
        reply->answer(
            {ExportAnswer::Kind::failed, "The export failed: " + outcome.error().english});
}

void FilesPart::start_export(raster::Document document, const fs::path& target,
                             ExportOptions options, std::shared_ptr<ExportReply> reply) {
    FileTasks* tasks = file_services_.tasks;
    if (!tasks) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    tasks->export_document(
        std::move(document), target, options, [weak, target, reply](ExportOutcome outcome) mutable {
            if (auto self = weak.lock())
                self->report_export(std::move(outcome), target, std::move(reply));
        });
}

// The opens of one call, which finish into tabs in the order they were asked for whichever read
// ends first: a read that ends early waits for those before it, so `lumara a.jpg b.jpg` shows
// "a.jpg | b.jpg" even when b is the quicker to decode.
class FilesPart::OpenTurns {
  public:
    explicit OpenTurns(std::size_t count) : finishes_(count) {}
    // Open `turn` is ready to finish with `finish`, run once every earlier turn has run.
    void ready(std::size_t turn, std::function<void()> finish) {
        finishes_[turn] = std::move(finish);
        if (running_) return;  // the loop below reaches it
        running_ = true;
        while (next_ < finishes_.size() && finishes_[next_]) {
            std::function<void()> step = std::move(finishes_[next_]);
            ++next_;
            step();
        }
        running_ = false;
    }

  private:
    std::vector<std::function<void()>> finishes_;  // empty: not ready yet
    std::size_t next_ = 0;
    bool running_ = false;
};

std::optional<std::uint32_t> FilesPart::tab_showing(const fs::path& wanted) const {
    for (std::uint32_t id : tabs_->tab_ids()) {
        const TabRecord* record = tabs_->record_of(id);
        if (record && record->path && fs::path(*record->path).lexically_normal() == wanted)
            return id;
    }
    return std::nullopt;
}

void FilesPart::open_in_turn(const fs::path& path, std::optional<std::uint8_t> guide_task,
                             FileCallback opened, const std::shared_ptr<OpenTurns>& turns,
                             std::size_t turn) {
    // Part by part, after "." and "x/.." are gone: one file by two spellings is one tab.
    const fs::path wanted = path.lexically_normal();
    if (tab_showing(wanted)) {
        turns->ready(turn, [this, wanted, opened = std::move(opened)] {
            if (auto id = tab_showing(wanted)) tabs_->show_tab(*id);
            if (opened) opened();
        });
        return;
    }
    FileTasks* tasks = file_services_.tasks;
    if (!tasks) {
        turns->ready(turn, [] {});
        return;
    }
    set_opening_status(l10n::fill_placeholders(
        l10n::files().opening, {{"name", names_a_file(path) ? file_name_text(path) : ""}}));
    std::weak_ptr<FilesPart> weak = weak_from_this();
    tasks->read_document(path, [weak, path, guide_task, opened = std::move(opened), turns,
                                turn](OpenOutcome outcome) mutable {
        // An editor gone meanwhile drops the picture without a trace.
        auto self = weak.lock();
        if (!self) return;
        auto held = std::make_shared<OpenOutcome>(std::move(outcome));
        FilesPart* part = self.get();
        turns->ready(turn, [part, held, path, guide_task, opened] {
            part->finish_open(std::move(*held), path, guide_task, opened);
        });
    });
}

void FilesPart::open_document_file(const fs::path& path, std::optional<std::uint8_t> guide_task,
                                   FileCallback opened) {
    open_in_turn(path, guide_task, std::move(opened), std::make_shared<OpenTurns>(1), 0);
}

void FilesPart::open_document_files(const std::vector<fs::path>& paths) {
    // A path given twice is one tab, as two opens one after the other would leave it.
    std::vector<fs::path> distinct;
    for (const fs::path& p : paths)
        if (std::find_if(distinct.begin(), distinct.end(), [&](const fs::path& d) {
                return d.lexically_normal() == p.lexically_normal();
            }) == distinct.end())
            distinct.push_back(p);
    auto turns = std::make_shared<OpenTurns>(distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i)
        open_in_turn(distinct[i], std::nullopt, {}, turns, i);
}

void FilesPart::recent_files_changed() {
    if (file_services_.recent_files_changed) file_services_.recent_files_changed(recent_files_);
    changes_.announce(ChangeKind::tabs);
}

void FilesPart::note_recent_document(const fs::path& path) {
    const std::uint64_t limit = file_services_.recent_limit ? file_services_.recent_limit() : 10;
    if (limit > 0 && file_services_.note_recent) file_services_.note_recent(path);
    shell::recent_files_add(recent_files_, path, std::size_t(std::min<std::uint64_t>(limit, 20)));
    recent_files_changed();
}

void FilesPart::set_recent_files(std::vector<fs::path> files) {
    recent_files_ = std::move(files);
    recent_files_changed();
}

void FilesPart::clear_recent_files() {
    recent_files_.clear();
    recent_files_changed();
}

void FilesPart::forget_recent_file(const fs::path& path) {
    shell::recent_files_remove(recent_files_, path);
    recent_files_changed();
}

void FilesPart::open_recent(std::uint64_t index) {
    if (index >= recent_files_.size()) return;
    const fs::path path = recent_files_[std::size_t(index)];
    open_document_file(path);
}

void FilesPart::open_chosen_files(const std::vector<fs::path>& paths) {
    // The read refuses what it cannot open, with the same notice on every road.
    open_document_files(paths);
}

void FilesPart::open_files_dialog() {
    FileDialogs* dialogs = file_services_.dialogs;
    if (!dialogs) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    dialogs->choose_files_to_open([weak](std::vector<fs::path> paths) {
        auto self = weak.lock();
        if (self && !paths.empty()) self->open_chosen_files(paths);
    });
}

void FilesPart::save_document(std::uint32_t tab_id, bool save_as, FileCallback saved) {
    // A stroke released just before is saved with the picture.
    tabs_->finish_released_stroke();
    const TabRecord* record = tabs_->record_of(tab_id);
    if (!record) return;
    if (!save_as && record->path && !record->save_as_required) {
        spawn_save_task(tab_id, fs::path(*record->path), std::move(saved));
        return;
    }
    FileDialogs* dialogs = file_services_.dialogs;
    if (!dialogs) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    dialogs->choose_save_path(
        dialog_start(*record, file_services_, /*documents_too=*/true),
        suggested_stem(record->name) + ".psd", "psd",
        [weak, tab_id, saved = std::move(saved)](std::optional<ChosenSavePath> chosen) mutable {
            auto self = weak.lock();
            if (self && chosen) self->save_to_chosen_path(tab_id, *chosen, std::move(saved));
        });
}

void FilesPart::spawn_save_task(std::uint32_t tab_id, fs::path target, FileCallback saved) {
    DocumentTab* tab = tabs_->tab_by_id(tab_id);
    FileTasks* tasks = file_services_.tasks;
    if (!tab || !tasks) return;
    const std::uint64_t edit_count = tab->edit_count;
    const std::uint64_t serial = tab->current_history_step().serial;
    const bool backup = file_services_.backup_on_save && file_services_.backup_on_save();
    std::weak_ptr<FilesPart> weak = weak_from_this();
    tasks->save_document(tab->document().shallow_clone(), target, backup,
                         [weak, target, tab_id, edit_count, serial,
                          saved = std::move(saved)](SaveOutcome outcome) mutable {
                             if (auto self = weak.lock())
                                 self->finish_save(std::move(outcome), target, tab_id, edit_count,
                                                   serial, std::move(saved));
                         });
}

void FilesPart::place_files_dialog() {
    FileDialogs* dialogs = file_services_.dialogs;
    if (!tabs_->current_tab() || !dialogs) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    dialogs->choose_files_to_open([weak](std::vector<fs::path> paths) {
        if (auto self = weak.lock()) self->place_chosen_files(paths);
    });
}

void FilesPart::place_chosen_files(const std::vector<fs::path>& paths) {
    // No extension test: the decoder says what it cannot read.
    for (const fs::path& p : paths) place_picture_file(p);
}

void FilesPart::place_picture_file(const fs::path& path) {
    DocumentTab* tab = tabs_->current_tab();
    FileTasks* tasks = file_services_.tasks;
    if (!tab || !tasks) return;
    const std::uint32_t id = tab->id;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    tasks->place_file(path, tab->document().shallow_clone(), [weak, id](PlaceOutcome outcome) {
        if (auto self = weak.lock()) self->finish_place(id, std::move(outcome));
    });
}

void FilesPart::place_picture(raster::SharedBytes bytes, std::string name) {
    DocumentTab* tab = tabs_->current_tab();
    FileTasks* tasks = file_services_.tasks;
    if (!tab || !tasks) return;
    const std::uint32_t id = tab->id;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    tasks->place_bytes(std::move(bytes), std::move(name), tab->document().shallow_clone(),
                       [weak, id](PlaceOutcome outcome) {
                           if (auto self = weak.lock()) self->finish_place(id, std::move(outcome));
                       });
}

void FilesPart::offer_recovery(std::vector<shell::RecoveryEntry> entries) {
    std::vector<shell::RecoveryEntry> offered;
    for (auto& e : entries)
        if (shell::file_extension(e.document) == "journal") offered.push_back(std::move(e));
    if (offered.empty() || !services_.prompt) return;
    std::string names;
    for (const auto& e : offered) names += (names.empty() ? "" : ", ") + e.name;
    const auto& t = l10n::recovery();
    PromptRequest request{
        std::string(t.recover_title),
        l10n::fill_placeholders(t.recover_detail,
                                {{"app", shell::app().display_name}, {"name", names}}),
        {std::string(t.open), std::string(t.discard), std::string(t.later)},
        0,
        2};
    std::weak_ptr<FilesPart> weak = weak_from_this();
    services_.prompt->ask(std::move(request), [weak, offered = std::move(offered)](
                                                  std::optional<std::size_t> answer) mutable {
        // An editor gone before the answer leaves the entries for the next start.
        if (auto self = weak.lock()) self->answer_recovery(answer, std::move(offered));
    });
}

void FilesPart::revert_document(std::uint32_t tab_id) {
    const TabRecord* record = tabs_->record_of(tab_id);
    if (!record || !record->path || !services_.prompt || !file_services_.tasks) return;
    const fs::path path(*record->path);
    const auto& t = l10n::files();
    PromptRequest request{std::string(t.revert_question),
                          std::string(t.revert_detail),
                          {std::string(t.revert), std::string(l10n::base().cancel)},
                          0,
                          1};
    std::weak_ptr<FilesPart> weak = weak_from_this();
    services_.prompt->ask(std::move(request), [weak, tab_id, path](std::optional<std::size_t> a) {
        auto self = weak.lock();
        if (!self || a != 0u || !self->file_services_.tasks) return;
        self->file_services_.tasks->read_document(path, [weak, tab_id, path](OpenOutcome o) {
            if (auto again = weak.lock()) again->finish_revert(tab_id, path, std::move(o));
        });
    });
}

void FilesPart::export_document(ExportOptions options, std::shared_ptr<ExportReply> reply) {
    DocumentTab* tab = tabs_->current_tab();
    const TabRecord* record = tab ? tabs_->record_of(tab->id) : nullptr;
    FileDialogs* dialogs = file_services_.dialogs;
    if (!record || !dialogs) return;  // the reply, dropped, answers by itself
    auto doc = std::make_shared<raster::Document>(tab->document().shallow_clone());
    const std::string ext(picture_io::extension(options.format));
    std::weak_ptr<FilesPart> weak = weak_from_this();
    dialogs->choose_save_path(
        dialog_start(*record, file_services_, /*documents_too=*/false),
        suggested_stem(record->name) + "." + ext, ext,
        [weak, doc, options, reply](std::optional<ChosenSavePath> chosen) mutable {
            auto self = weak.lock();
            if (self && chosen)
                self->export_to_chosen_path(std::move(doc), *chosen, options, std::move(reply));
        });
}

void FilesPart::export_to_chosen_path(std::shared_ptr<raster::Document> doc,
                                      const ChosenSavePath& chosen, ExportOptions options,
                                      std::shared_ptr<ExportReply> reply) {
    if (!file_services_.tasks) return;
    SaveTarget target =
        file_services_.tasks->export_target(chosen.path, options.format, chosen.replace_confirmed);
    if (!target.ask_replace) {
        start_export(std::move(*doc), target.path, options, std::move(reply));
        return;
    }
    if (!services_.prompt) return;
    std::weak_ptr<FilesPart> weak = weak_from_this();
    services_.prompt->ask(replace_request(target.path), [weak, doc, path = target.path, options,
                                                         reply](std::optional<std::size_t> a) {
        auto self = weak.lock();
        if (self && a == 0u) self->start_export(std::move(*doc), path, options, reply);
    });
}

void FilesPart::run_steps_on_folder(std::vector<actions::Step> steps) {
    FileDialogs* dialogs = file_services_.dialogs;
    if (!dialogs || !file_services_.tasks) return;
    auto copied = std::make_shared<std::vector<actions::Step>>(std::move(steps));
    const ExportOptions options{1.0f, {1.0f, 1.0f, 1.0f}, 85, folder_run_format_};
    std::weak_ptr<FilesPart> weak = weak_from_this();
    dialogs->choose_folder(
        std::string(l10n::actions().choose_pictures_folder),
        [weak, copied, options](std::optional<fs::path> pictures) {
            auto self = weak.lock();
            if (!self || !pictures || !self->file_services_.dialogs) return;
            self->file_services_.dialogs->choose_folder(
                std::string(l10n::actions().choose_results_folder),
                [weak, copied, options, pictures = *pictures](std::optional<fs::path> results) {
                    auto self = weak.lock();
                    if (!self || !results || !self->file_services_.tasks) return;
                    self->notice(std::string(l10n::actions().working_through_folder), false);
                    self->file_services_.tasks->run_folder(
                        std::move(*copied), pictures, *results, options,
                        [weak](actions::FolderRunResult result) {
                            auto self = weak.lock();
                            if (!self) return;
                            self->notice(actions::folder_run_report(result, ops::edit_refusal_text),
                                         false);
                        });
                });
        });
}

ExportReply::ExportReply(std::function<void(ExportAnswer)> send) : send_(std::move(send)) {}

ExportReply::~ExportReply() {
    if (send_) send_({ExportAnswer::Kind::cancelled, "The user closed it without finishing."});
}

void ExportReply::answer(ExportAnswer a) {
    if (!send_) return;
    auto send = std::move(send_);
    send_ = nullptr;
    send(std::move(a));
}

}  // namespace corvel_app::editor
