#include "corvel_app/editor/files.h"

#include <algorithm>

#include "common/log.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paint_stroke.h"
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
using Tab = Editor::Tab;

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

// The steps of the roads below, each on the UI thread once its answer came back.

void notice(Editor& editor, std::string text, bool sticky = true) {
    const FileServices& file_services = editor.files_part().file_services;
    if (file_services.notice) file_services.notice(FileNotice{std::move(text), sticky, {}, {}});
}

Instant file_clock(const Editor& editor) {
    const FileServices& file_services = editor.files_part().file_services;
    return file_services.now ? file_services.now() : std::chrono::steady_clock::now();
}

Editor::Tab tab_from_file(OpenedFile file, const fs::path& path) {
    Tab tab(std::move(file.document), std::string(l10n::recovery().opened));
    tab.record.name = document_name_from_path(path);
    tab.record.path = path.string();
    tab.record.save_as_required = file.save_as_required;
    tab.steps[0].before.active_layer = file.active_layer;
    tab.steps[0].after.active_layer = file.active_layer;
    tab.active_layer = file.active_layer;
    tab.dirty_rect.reset();
    return tab;
}

void finish_open(Editor& editor, OpenOutcome outcome, const fs::path& path,
                 std::optional<std::uint8_t> guide_task, FileCallback opened) {
    const FileServices& file_services = editor.files_part().file_services;
    {
        // The status line, the tab, the recent files and the tools put back reach the views as
        // one change, before the caller goes on: what it does next (a command, a sheet) finds
        // the window showing the new tab.
        ChangeSignal::Hold one_change = editor.changes().hold();
        set_opening_status(editor, std::nullopt);
        if (!outcome) {
            common::log_info("corvel_app::editor", "not opened " + path.string() + ": " +
                                                       picture_io::debug_name(outcome.error()));
            if (file_services.notice) file_services.notice(open_failure_notice(outcome.error()));
            return;
        }
        Tab tab = tab_from_file(std::move(*outcome), path);
        note_recent_document(editor, path);
        editor.push_document_tab(std::move(tab), guide_task);
        common::log_info("corvel_app::editor", "opened " + path.string());
    }
    if (opened) opened(editor);
}

void save_to_chosen_path(Editor& editor, std::uint32_t tab_id, const ChosenSavePath& chosen,
                         FileCallback saved) {
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tasks) return;
    // The editor asks about replacing unless the chooser did: the extension may still be
    // corrected, which names another file, and the question speaks the program's language.
    SaveTarget target = tasks->save_target(chosen.path, chosen.replace_confirmed);
    if (!target.ask_replace) {
        spawn_save_task(editor, tab_id, std::move(target.path), std::move(saved));
        return;
    }
    if (!editor.services().prompt) return;
    PromptRequest request{l10n::fill_placeholders(l10n::files().replace_existing,
                                                  {{"name", file_name_text(target.path)}}),
                          {},
                          {std::string(l10n::files().replace), std::string(l10n::base().cancel)},
                          1,
                          1};
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    editor.services().prompt->ask(
        std::move(request), [weak, tab_id, path = std::move(target.path),
                             saved = std::move(saved)](std::optional<std::size_t> answer) mutable {
            auto self = weak.lock();
            if (self && answer == 0u)
                spawn_save_task(*self, tab_id, std::move(path), std::move(saved));
        });
}

void finish_save(Editor& editor, SaveOutcome outcome, const fs::path& path, std::uint32_t tab_id,
                 std::uint64_t edit_count, std::uint64_t step_serial, FileCallback saved) {
    if (const auto& error = outcome.error) {
        common::log_warn("corvel_app::editor", "not saved " + path.string() + ": " + *error);
        notice(editor,
               l10n::fill_placeholders(l10n::file_tasks().save_failed, {{"reason", *error}}));
        return;
    }
    {
        // The tab's record and the recent files reach the views as one change, before the
        // caller goes on.
        ChangeSignal::Hold one_change = editor.changes().hold();
        if (Tab* tab = editor.tab_by_id(tab_id)) {
            tab->record.name = document_name_from_path(path);
            tab->record.path = path.string();
            tab->record.save_as_required = false;
            if (tab->edit_count == edit_count) {
                tab->saved_step = tab->current_step;
                tab->first_change_time.reset();
                // The journal's interval counts from the save: the file now holds the work.
                editor.journal_part().note_saved(tab_id, file_clock(editor));
            } else {
                // The user went on editing while the file was written: the file holds the step the
                // save started from, wherever it is in the history now, or no step at all once it
                // was undone and replaced or forgotten.
                tab->saved_step.reset();
                for (std::size_t i = 0; i < tab->steps.size(); ++i)
                    if (tab->steps[i].serial == step_serial) tab->saved_step = i;
            }
            if (tab->saved_step == tab->current_step) {
                if (editor.services().remove_journal_entry)
                    editor.services().remove_journal_entry(tab_id);
                editor.journal_part().of(tab_id).journaled_change_count.reset();
            }
            // The tab's name, its file and its saved mark.
            editor.announce(ChangeKind::window);
        }
        common::log_info("corvel_app::editor", "saved " + path.string());
        note_recent_document(editor, path);
        if (outcome.written_notice)
            notice(editor, std::move(*outcome.written_notice));
        else
            notice(
                editor,
                l10n::fill_placeholders(l10n::file_tasks().saved, {{"name", file_name_text(path)}}),
                /*sticky=*/false);
    }
    if (saved) saved(editor);
}

// The layer goes above the tab's active layer as it is when the picture is ready: the user may
// have picked another layer meanwhile. A tab closed meanwhile takes nothing.
void finish_place(Editor& editor, std::uint32_t tab_id, PlaceOutcome outcome) {
    Tab* tab = editor.tab_by_id(tab_id);
    if (!tab) return;
    if (!outcome) {
        notice(editor, std::move(outcome).error());
        return;
    }
    ChangeSignal::Hold one_change = editor.changes().hold();
    raster::Document doc = tab->document().shallow_clone();
    common::log_info("corvel_app::editor", "placed " + outcome->name);
    const std::uint32_t layer_id = ops::insert_layer(doc, tab->active_layer, std::move(*outcome));
    LayerAndSelection before{tab->active_layer, tab->selection};
    LayerAndSelection after{layer_id, tab->selection};
    tab->active_layer = layer_id;
    tab->coalesce_time.reset();
    tab->push_step(std::string(l10n::files().place_picture), std::move(doc), std::move(before),
                   std::move(after));
    tab->note_change(std::nullopt, file_clock(editor));
    // The shown tab's tools give way to the new layer (and announce it); another tab's name
    // in the strip says it changed.
    if (editor.current_tab() == tab)
        editor.drop_tool_previews();
    else
        editor.announce(ChangeKind::window);
    // A guide's "Place a photo" and "Place the second photo" both count the picture that went in.
    editor.guide_step_done("place");
    editor.guide_step_done("photo");
}

void finish_recovery(Editor& editor, const shell::RecoveryEntry& entry, RecoveryOutcome outcome) {
    const FileServices& file_services = editor.files_part().file_services;
    if (!outcome) {
        common::log_warn("corvel_app::editor",
                         "an autosave journal could not be read: " + outcome.error().detail);
        if (file_services.notice) file_services.notice(open_failure_notice(outcome.error().error));
        return;
    }
    ChangeSignal::Hold one_change = editor.changes().hold();
    RecoveredFile file = std::move(*outcome);
    Tab tab(std::move(file.document), std::string(l10n::recovery().opened));
    tab.record.name = std::move(file.name);
    tab.record.path = entry.original;
    // The kept work is not the file's content: saving asks where to write it.
    tab.record.save_as_required = true;
    tab.saved_step.reset();
    tab.steps[0].before = {file.active_layer, file.selection};
    tab.steps[0].after = {file.active_layer, file.selection};
    tab.active_layer = file.active_layer;
    tab.selection = std::move(file.selection);
    tab.dirty_rect.reset();
    // Adding the unsaved tab journals it in this instance at once; only once its work is safe
    // here does the old entry go.
    editor.push_document_tab(std::move(tab), std::nullopt);
    const Tab& added = editor.tabs.back();
    common::log_info("corvel_app::editor", "recovered " + added.record.name);
    if (editor.journal_part().kept_safe(added)) shell::discard_journal_entry(entry);
}

void answer_recovery(Editor& editor, std::optional<std::size_t> answer,
                     std::vector<shell::RecoveryEntry> entries) {
    if (answer == 1u) {
        for (const auto& e : entries) shell::discard_journal_entry(e);
        return;
    }
    if (answer != 0u) return;  // Later, or closed: offered again at the next start
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tasks) return;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    for (auto& e : entries) {
        auto entry = std::make_shared<shell::RecoveryEntry>(std::move(e));
        tasks->read_journal(entry->document, entry->name, [weak, entry](RecoveryOutcome outcome) {
            if (auto self = weak.lock()) finish_recovery(*self, *entry, std::move(outcome));
        });
    }
}

void finish_revert(Editor& editor, std::uint32_t tab_id, const fs::path& path,
                   OpenOutcome outcome) {
    const FileServices& file_services = editor.files_part().file_services;
    Tab* tab = editor.tab_by_id(tab_id);
    if (!tab) return;
    if (!outcome) {
        if (file_services.notice) file_services.notice(open_failure_notice(outcome.error()));
        return;
    }
    ChangeSignal::Hold one_change = editor.changes().hold();
    Tab fresh = tab_from_file(std::move(*outcome), path);
    fresh.id = tab->id;
    fresh.record.guide_task = tab->record.guide_task;
    // The fresh history starts as a new tab would, in the same place of the canvas.
    TabView& view = editor.tab_views().of(tab_id);
    TabView fresh_view;
    fresh_view.saved_view = std::move(view.saved_view);
    view = std::move(fresh_view);
    editor.tab_panels().forget(tab_id);
    editor.tab_work().forget(tab_id);
    editor.tab_work().of(tab_id).history_source = fresh.document().shallow_clone();
    // Counters only grow, so a step job or a save of the old content still running sees a
    // changed tab, and no step of the fresh history is mistaken for one a save wrote.
    fresh.change_count = tab->change_count + 1;
    fresh.edit_count = tab->edit_count + 1;
    fresh.steps[0].serial = tab->next_step_serial;
    fresh.next_step_serial = tab->next_step_serial + 1;
    const bool shown = editor.current_tab() == tab;
    std::vector<HistoryStep> old_steps = std::move(tab->steps);
    *tab = std::move(fresh);
    // The journal's record of the old content goes with it.
    editor.journal_part().forget(tab_id);
    discard_history_steps(std::move(old_steps));
    if (editor.services().remove_journal_entry) editor.services().remove_journal_entry(tab_id);
    // A fresh history of fresh pixels: everything a view shows of the tab.
    if (shown) editor.canvas_tools().reset_tool_states();
    editor.announce(Change::everything());
}

void report_export(Editor& editor, ExportOutcome outcome, const fs::path& path,
                   std::shared_ptr<ExportReply> reply) {
    const std::string name = names_a_file(path) ? file_name_text(path) : std::string();
    if (outcome) {
        common::log_info("corvel_app::editor", "exported " + path.string());
        notice(editor, l10n::fill_placeholders(l10n::file_tasks().exported, {{"name", name}}),
               /*sticky=*/false);
        editor.guide_step_done("export");
        if (reply)
            reply->answer({ExportAnswer::Kind::output,
                           "Exported " + name + " (" + std::to_string(*outcome) + " bytes)."});
        return;
    }
    common::log_warn("corvel_app::editor",
                     "not exported " + path.string() + ": " + outcome.error().english);
    notice(editor, l10n::fill_placeholders(l10n::file_tasks().export_failed,
                                           {{"reason", outcome.error().shown}}));
    if (reply)
        reply->answer(
            {ExportAnswer::Kind::failed, "The export failed: " + outcome.error().english});
}

void start_export(Editor& editor, raster::Document document, const fs::path& target,
                  ExportOptions options, std::shared_ptr<ExportReply> reply) {
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tasks) return;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    tasks->export_document(
        std::move(document), target, options, [weak, target, reply](ExportOutcome outcome) mutable {
            if (auto self = weak.lock())
                report_export(*self, std::move(outcome), target, std::move(reply));
        });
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

void set_opening_status(Editor& editor, std::optional<std::string> text) {
    std::optional<std::string>& shown = editor.files_part().status_text;
    if (shown == text) return;
    shown = std::move(text);
    editor.announce(ChangeKind::window);
}

namespace {

// The opens of one call, which finish into tabs in the order they were asked for whichever read
// ends first: a read that ends early waits for those before it, so `lumara a.jpg b.jpg` shows
// "a.jpg | b.jpg" even when b is the quicker to decode.
class OpenTurns {
  public:
    explicit OpenTurns(std::size_t count) : finishes_(count) {}
    // Open `turn` is ready to finish with `finish`, run once every earlier turn has run.
    void ready(Editor& editor, std::size_t turn, std::function<void(Editor&)> finish) {
        finishes_[turn] = std::move(finish);
        if (running_) return;  // the loop below reaches it
        running_ = true;
        while (next_ < finishes_.size() && finishes_[next_]) {
            std::function<void(Editor&)> step = std::move(finishes_[next_]);
            ++next_;
            step(editor);
        }
        running_ = false;
    }

  private:
    std::vector<std::function<void(Editor&)>> finishes_;  // empty: not ready yet
    std::size_t next_ = 0;
    bool running_ = false;
};

std::optional<std::size_t> tab_showing(const Editor& editor, const fs::path& wanted) {
    for (std::size_t i = 0; i < editor.tabs.size(); ++i) {
        const auto& tab_path = editor.tabs[i].record.path;
        if (tab_path && fs::path(*tab_path).lexically_normal() == wanted) return i;
    }
    return std::nullopt;
}

void open_in_turn(Editor& editor, const fs::path& path, std::optional<std::uint8_t> guide_task,
                  FileCallback opened, const std::shared_ptr<OpenTurns>& turns, std::size_t turn) {
    // Part by part, after "." and "x/.." are gone: one file by two spellings is one tab.
    const fs::path wanted = path.lexically_normal();
    if (tab_showing(editor, wanted)) {
        turns->ready(editor, turn, [wanted, opened = std::move(opened)](Editor& e) {
            if (auto i = tab_showing(e, wanted)) e.activate_document_tab(*i);
            if (opened) opened(e);
        });
        return;
    }
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tasks) {
        turns->ready(editor, turn, [](Editor&) {});
        return;
    }
    set_opening_status(editor, l10n::fill_placeholders(
                                   l10n::files().opening,
                                   {{"name", names_a_file(path) ? file_name_text(path) : ""}}));
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    tasks->read_document(path, [weak, path, guide_task, opened = std::move(opened), turns,
                                turn](OpenOutcome outcome) mutable {
        // An editor gone meanwhile drops the picture without a trace.
        auto self = weak.lock();
        if (!self) return;
        auto held = std::make_shared<OpenOutcome>(std::move(outcome));
        turns->ready(*self, turn, [held, path, guide_task, opened](Editor& e) {
            finish_open(e, std::move(*held), path, guide_task, opened);
        });
    });
}

}  // namespace

void open_document_file(Editor& editor, const fs::path& path,
                        std::optional<std::uint8_t> guide_task, FileCallback opened) {
    open_in_turn(editor, path, guide_task, std::move(opened), std::make_shared<OpenTurns>(1), 0);
}

void open_document_files(Editor& editor, const std::vector<fs::path>& paths) {
    // A path given twice is one tab, as two opens one after the other would leave it.
    std::vector<fs::path> distinct;
    for (const fs::path& p : paths)
        if (std::find_if(distinct.begin(), distinct.end(), [&](const fs::path& d) {
                return d.lexically_normal() == p.lexically_normal();
            }) == distinct.end())
            distinct.push_back(p);
    auto turns = std::make_shared<OpenTurns>(distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i)
        open_in_turn(editor, distinct[i], std::nullopt, {}, turns, i);
}

void note_recent_document(Editor& editor, const fs::path& path) {
    const FileServices& file_services = editor.files_part().file_services;
    std::vector<fs::path>& recent_files = editor.files_part().recent_files;
    const std::uint64_t limit = file_services.recent_limit ? file_services.recent_limit() : 10;
    if (limit > 0 && file_services.note_recent) file_services.note_recent(path);
    shell::recent_files_add(recent_files, path, std::size_t(std::min<std::uint64_t>(limit, 20)));
    if (file_services.recent_files_changed) file_services.recent_files_changed(recent_files);
    editor.announce(ChangeKind::window);
}

void clear_recent_files(Editor& editor) {
    const FileServices& file_services = editor.files_part().file_services;
    std::vector<fs::path>& recent_files = editor.files_part().recent_files;
    recent_files.clear();
    if (file_services.recent_files_changed) file_services.recent_files_changed(recent_files);
    editor.announce(ChangeKind::window);
}

void forget_recent_file(Editor& editor, const fs::path& path) {
    const FileServices& file_services = editor.files_part().file_services;
    std::vector<fs::path>& recent_files = editor.files_part().recent_files;
    shell::recent_files_remove(recent_files, path);
    if (file_services.recent_files_changed) file_services.recent_files_changed(recent_files);
    editor.announce(ChangeKind::window);
}

void open_recent(Editor& editor, std::uint64_t index) {
    std::vector<fs::path>& recent_files = editor.files_part().recent_files;
    if (index >= recent_files.size()) return;
    const fs::path path = recent_files[std::size_t(index)];
    open_document_file(editor, path);
}

void open_chosen_files(Editor& editor, const std::vector<fs::path>& paths) {
    // The read refuses what it cannot open, with the same notice on every road.
    open_document_files(editor, paths);
}

void open_files_dialog(Editor& editor) {
    FileDialogs* dialogs = editor.files_part().file_services.dialogs;
    if (!dialogs) return;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    dialogs->choose_files_to_open([weak](std::vector<fs::path> paths) {
        auto self = weak.lock();
        if (self && !paths.empty()) open_chosen_files(*self, paths);
    });
}

void save_document(Editor& editor, std::uint32_t tab_id, bool save_as, FileCallback saved) {
    // A stroke released just before is saved with the picture.
    editor.canvas_tools().finish_released_stroke();
    const FileServices& file_services = editor.files_part().file_services;
    Tab* tab = editor.tab_by_id(tab_id);
    if (!tab) return;
    if (!save_as && tab->record.path && !tab->record.save_as_required) {
        spawn_save_task(editor, tab_id, fs::path(*tab->record.path), std::move(saved));
        return;
    }
    FileDialogs* dialogs = file_services.dialogs;
    if (!dialogs) return;
    std::optional<fs::path> start;
    if (tab->record.path) start = fs::path(*tab->record.path).parent_path();
    if ((!start || start->empty()) && file_services.known_folder) {
        start = file_services.known_folder(KnownFolderKind::pictures);
        if (!start) start = file_services.known_folder(KnownFolderKind::documents);
    }
    if (start && start->empty()) start.reset();
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    dialogs->choose_save_path(
        start, suggested_stem(tab->record.name) + ".psd", "psd",
        [weak, tab_id, saved = std::move(saved)](std::optional<ChosenSavePath> chosen) mutable {
            auto self = weak.lock();
            if (self && chosen) save_to_chosen_path(*self, tab_id, *chosen, std::move(saved));
        });
}

void spawn_save_task(Editor& editor, std::uint32_t tab_id, fs::path target, FileCallback saved) {
    const FileServices& file_services = editor.files_part().file_services;
    Tab* tab = editor.tab_by_id(tab_id);
    FileTasks* tasks = file_services.tasks;
    if (!tab || !tasks) return;
    const std::uint64_t edit_count = tab->edit_count;
    const std::uint64_t serial = tab->current_history_step().serial;
    const bool backup = file_services.backup_on_save && file_services.backup_on_save();
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    tasks->save_document(tab->document().shallow_clone(), target, backup,
                         [weak, target, tab_id, edit_count, serial,
                          saved = std::move(saved)](SaveOutcome outcome) mutable {
                             if (auto self = weak.lock())
                                 finish_save(*self, std::move(outcome), target, tab_id, edit_count,
                                             serial, std::move(saved));
                         });
}

void place_files_dialog(Editor& editor) {
    FileDialogs* dialogs = editor.files_part().file_services.dialogs;
    if (!editor.current_tab() || !dialogs) return;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    dialogs->choose_files_to_open([weak](std::vector<fs::path> paths) {
        if (auto self = weak.lock()) place_chosen_files(*self, paths);
    });
}

void place_chosen_files(Editor& editor, const std::vector<fs::path>& paths) {
    // No extension test: the decoder says what it cannot read.
    for (const fs::path& p : paths) place_picture_file(editor, p);
}

void place_picture_file(Editor& editor, const fs::path& path) {
    Tab* tab = editor.current_tab();
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tab || !tasks) return;
    const std::uint32_t id = tab->id;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    tasks->place_file(path, tab->document().shallow_clone(), [weak, id](PlaceOutcome outcome) {
        if (auto self = weak.lock()) finish_place(*self, id, std::move(outcome));
    });
}

void place_picture(Editor& editor, raster::SharedBytes bytes, std::string name) {
    Tab* tab = editor.current_tab();
    FileTasks* tasks = editor.files_part().file_services.tasks;
    if (!tab || !tasks) return;
    const std::uint32_t id = tab->id;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    tasks->place_bytes(std::move(bytes), std::move(name), tab->document().shallow_clone(),
                       [weak, id](PlaceOutcome outcome) {
                           if (auto self = weak.lock()) finish_place(*self, id, std::move(outcome));
                       });
}

void offer_recovery(Editor& editor, std::vector<shell::RecoveryEntry> entries) {
    std::vector<shell::RecoveryEntry> offered;
    for (auto& e : entries)
        if (shell::file_extension(e.document) == "journal") offered.push_back(std::move(e));
    if (offered.empty() || !editor.services().prompt) return;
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
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    editor.services().prompt->ask(
        std::move(request),
        [weak, offered = std::move(offered)](std::optional<std::size_t> answer) mutable {
            // An editor gone before the answer leaves the entries for the next start.
            if (auto self = weak.lock()) answer_recovery(*self, answer, std::move(offered));
        });
}

void revert_document(Editor& editor, std::uint32_t tab_id) {
    Tab* tab = editor.tab_by_id(tab_id);
    if (!tab || !tab->record.path || !editor.services().prompt ||
        !editor.files_part().file_services.tasks)
        return;
    const fs::path path(*tab->record.path);
    const auto& t = l10n::files();
    PromptRequest request{std::string(t.revert_question),
                          std::string(t.revert_detail),
                          {std::string(t.revert), std::string(l10n::base().cancel)},
                          0,
                          1};
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    editor.services().prompt->ask(
        std::move(request), [weak, tab_id, path](std::optional<std::size_t> a) {
            auto self = weak.lock();
            if (!self || a != 0u || !self->files_part().file_services.tasks) return;
            std::weak_ptr<Editor> again = self;
            self->files_part().file_services.tasks->read_document(
                path, [again, tab_id, path](OpenOutcome o) {
                    if (auto e = again.lock()) finish_revert(*e, tab_id, path, std::move(o));
                });
        });
}

void export_document(Editor& editor, ExportOptions options, std::shared_ptr<ExportReply> reply) {
    const FileServices& file_services = editor.files_part().file_services;
    Tab* tab = editor.current_tab();
    FileDialogs* dialogs = file_services.dialogs;
    if (!tab || !dialogs) return;  // the reply, dropped, answers by itself
    raster::Document copy = tab->document().shallow_clone();
    std::optional<fs::path> start;
    if (tab->record.path) start = fs::path(*tab->record.path).parent_path();
    if ((!start || start->empty()) && file_services.known_folder)
        start = file_services.known_folder(KnownFolderKind::pictures);
    if (start && start->empty()) start.reset();
    const std::string ext(picture_io::extension(options.format));
    auto doc = std::make_shared<raster::Document>(std::move(copy));
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    dialogs->choose_save_path(
        start, suggested_stem(tab->record.name) + "." + ext, ext,
        [weak, doc, options, reply](std::optional<ChosenSavePath> chosen) mutable {
            auto self = weak.lock();
            if (!self || !chosen || !self->files_part().file_services.tasks) return;
            SaveTarget target = self->files_part().file_services.tasks->export_target(
                chosen->path, options.format, chosen->replace_confirmed);
            if (!target.ask_replace) {
                start_export(*self, std::move(*doc), target.path, options, std::move(reply));
                return;
            }
            if (!self->services().prompt) return;
            PromptRequest request{
                l10n::fill_placeholders(l10n::files().replace_existing,
                                        {{"name", file_name_text(target.path)}}),
                {},
                {std::string(l10n::files().replace), std::string(l10n::base().cancel)},
                1,
                1};
            std::weak_ptr<Editor> again = self;
            self->services().prompt->ask(
                std::move(request), [again, doc, path = target.path, options,
                                     reply](std::optional<std::size_t> a) mutable {
                    auto e = again.lock();
                    if (e && a == 0u) start_export(*e, std::move(*doc), path, options, reply);
                });
        });
}

void run_steps_on_folder(Editor& editor, std::vector<actions::Step> steps) {
    const FileServices& file_services = editor.files_part().file_services;
    FileDialogs* dialogs = file_services.dialogs;
    if (!dialogs || !file_services.tasks) return;
    auto copied = std::make_shared<std::vector<actions::Step>>(std::move(steps));
    const ExportOptions options{
        1.0f, {1.0f, 1.0f, 1.0f}, 85, editor.files_part().folder_run_format};
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    dialogs->choose_folder(
        std::string(l10n::actions().choose_pictures_folder),
        [weak, copied, options](std::optional<fs::path> pictures) {
            auto self = weak.lock();
            if (!self || !pictures || !self->files_part().file_services.dialogs) return;
            self->files_part().file_services.dialogs->choose_folder(
                std::string(l10n::actions().choose_results_folder),
                [weak, copied, options, pictures = *pictures](std::optional<fs::path> results) {
                    auto self = weak.lock();
                    if (!self || !results || !self->files_part().file_services.tasks) return;
                    notice(*self, std::string(l10n::actions().working_through_folder), false);
                    self->files_part().file_services.tasks->run_folder(
                        std::move(*copied), pictures, *results, options,
                        [weak](actions::FolderRunResult result) {
                            auto self = weak.lock();
                            if (!self) return;
                            notice(*self,
                                   actions::folder_run_report(result, ops::edit_refusal_text),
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
