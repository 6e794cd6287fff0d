#include "corvel_app/editor/qt/editor_host.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "common/log.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/chrome/settings_pages.h"
#include "corvel_app/editor/commands/menus.h"
#include "corvel_app/editor/handlers/journal_writer.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/sheet.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/editor/tasks/qt/qt_executor.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/home/guides.h"
#include "shell/journal_entries.h"
#include "shell/known_folders.h"
#include "shell/log.h"
#include "shell/preferences.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/recent_files.h"
#include "shell/settings/qt/rows.h"
#include "shell/system_recent.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
namespace {

// Until the canvas view exists the editor draws nothing and keeps no view state.
class NoCanvas final : public CanvasPort {
  public:
    void refresh(std::optional<IntRect>) override {}
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

NoCanvas& no_canvas() {
    static NoCanvas c;
    return c;
}

QWidget* main_widget() {
    return shell::qt::main_window();
}

void note_recent_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return;
    // The desktop's list is a courtesy: a list that cannot be written is left as it is.
    (void)shell::add_to_system_recent_files(absolute, shell::xdg_data_home());
}

}  // namespace

EditorHost::EditorHost(std::optional<std::filesystem::path> recovery_folder, EditorStart start)
    : recovery_folder_(std::move(recovery_folder)), prompt_(main_widget), dialogs_(main_widget) {
    FileServices files;
    EditorServices services;
    services.canvas = &no_canvas();
    services.prompt = &prompt_;
    files.dialogs = &dialogs_;
    files.notice = [this](FileNotice n) {
        std::function<void()> action;
        if (!n.action_label.empty())
            action = [text = QString::fromStdString(n.copy_text)] {
                QGuiApplication::clipboard()->setText(text);
            };
        editor_->notice(ToastRequest{std::move(n.text), n.sticky, std::move(n.action_label),
                                     std::move(action)});
    };
    files.known_folder = [](KnownFolderKind k) {
        return shell::known_folder(k == KnownFolderKind::pictures ? shell::KnownFolder::pictures
                                                                  : shell::KnownFolder::documents);
    };
    files.note_recent = note_recent_file;
    files.recent_limit = [this] { return editor_->preferences.shell_fields.recent_limit; };
    files.recent_files_changed = [this](const std::vector<std::filesystem::path>& list) {
        // A list that cannot be stored still shows; the next change tries again.
        (void)shell::save_recent_files(list, editor_->data_folder);
        commands::set_recent_files_global(list);
        chrome::qt::rebuild_menu_bar();
        shell::qt::notify_host_changed(shell::qt::HostChange::recent_files);
    };
    files.backup_on_save = [this] { return editor_->preferences.backup_on_save; };
    // The unsaved-changes prompt's Save: the tab's own Save, asking for a file when it has none.
    services.save_document = [this](std::uint32_t id, std::function<void(bool)> done) {
        editor_->files_part().save_document(id, false, [done] { done(true); });
    };
    // One writer per journal folder: every write and removal goes through the schedule, which
    // waits for a tab's running write before it writes or removes again.
    services.journal_now = [this](std::uint32_t id) {
        if (autosave_) autosave_->journal_now(id);
    };
    services.remove_journal_entry = [this](std::uint32_t id) {
        if (autosave_) autosave_->remove_entry(id);
    };
    // The view hears of every change through the editor's change signal (EditorView), so the
    // services bring no redraw of their own.
    // Leaving for the start screen ends the running guide; the screen takes the keys as it shows.
    services.show_start_screen = [] { shell::home::guide_progress().clear_active_guide(); };
    services.rebuild_menus = [] { chrome::qt::rebuild_menu_bar(); };
    // The editor's one-second timer drives the journal's schedule.
    services.autosave_check = [this] {
        if (autosave_) autosave_->tick();
    };
    ports_.fill(services);
    editor_ = Editor::create(std::move(services), std::move(start));
    // Liquify's Apply queues behind the filters and adjustments applied on the same tab.
    if (tasks::StepJobs* jobs = editor_->sheets_host().sheet_step_jobs())
        editor_->canvas_tools().set_liquify_job_launcher(tasks::liquify_job_launcher(*jobs));
    // The start screen and the window's opening indicator show the editor's tabs and the text of
    // a read under way (the recent files come on their own road). The status bar's other news,
    // the pointer's place on every move among it, changes neither.
    host_change_token_ = editor_->changes().subscribe(
        [files = editor_->files_part().weak_from_this(),
         opening = std::optional<std::string>()](const Change& c) mutable {
            bool shown = c.kinds.has(ChangeKind::tabs);
            if (c.kinds.has(ChangeKind::status))
                if (auto part = files.lock(); part && part->status_text() != opening) {
                    opening = part->status_text();
                    shown = true;
                }
            if (shown) shell::qt::notify_host_changed(shell::qt::HostChange::state);
        });
    // Open Recent lists what the last instance left.
    commands::set_recent_files_global(editor_->files_part().recent_files());
    // The file tasks draw their tiles from the editor's pool, within its one budget.
    file_tasks_ = std::make_unique<handlers::BackgroundFileTasks>(tasks::qt::app_executor(),
                                                                  editor_->tile_pool);
    files.tasks = file_tasks_.get();
    std::weak_ptr<Editor> weak = editor_;
    auto files_now = [weak] {
        auto e = weak.lock();
        return e ? e->now() : system_clock().now();
    };
    files.now = files_now;
    editor_->files_part().change_file_services([&files](FileServices& s) { s = std::move(files); });
    if (recovery_folder_) {
        tasks::AutosaveServices schedule;
        schedule.now = files_now;
        schedule.wall_seconds = [] { return system_clock().wall_seconds(); };
        schedule.gesture_in_progress = [weak] {
            auto e = weak.lock();
            return e && e->canvas_tools_part().gesture_active;
        };
        autosave_ = std::make_unique<tasks::Autosave>(
            editor_->files_part().weak_from_this(), tasks::qt::app_executor(),
            std::make_shared<handlers::FolderJournalWriter>(*recovery_folder_),
            std::move(schedule));
    }
}

void EditorHost::offer_recovery(std::vector<shell::RecoveryEntry> entries) {
    editor_->files_part().offer_recovery(std::move(entries));
}

EditorHost::~EditorHost() = default;

QWidget* EditorHost::make_view(QWidget* parent) {
    auto* view = new EditorView(editor_, parent);
    view_ = view;
    return view;
}

void EditorHost::request_quit() {
    // A sheet open over the window is dismissed as any other close takes it (without its
    // handler), so the questions meet the window as they do without one.
    if (editor_->sheets_host().shown_sheet()) editor_->sheets_host().close_sheet();
    if (!shell::qt::main_window()) {
        // No window to ask over: keep every unsaved change for recovery, then quit.
        if (autosave_ && autosave_->journal_all_tabs() == tasks::AutosaveOutcome::failed)
            shell::log_warn("corvel_app::editor", "some work could not be kept for recovery");
        QCoreApplication::quit();
        return;
    }
    editor_->files_part().prompt_unsaved_on_quit([this] {
        // What is still changed after the questions is kept for the next start.
        if (autosave_ && autosave_->journal_all_tabs() == tasks::AutosaveOutcome::failed)
            shell::log_warn("corvel_app::editor", "some work could not be kept for recovery");
        if (auto* w = shell::qt::main_window())
            w->close();
        else
            QCoreApplication::quit();
    });
}

// ---- the settings window's operations ----

bool EditorHost::has_recent_files() const {
    return !editor_->files_part().recent_files().empty();
}

void EditorHost::clear_recent_files() {
    // The editor's list change stores "recent.json" and rebuilds the menus.
    editor_->files_part().clear_recent_files();
}

std::vector<shell::qt::ExtraSettingsPage> EditorHost::extra_settings_pages() const {
    std::vector<shell::qt::ExtraSettingsPage> out;
    for (auto& p : chrome::editor_settings_pages()) out.push_back({p.key, p.title, p.icon});
    return out;
}

std::vector<QWidget*> EditorHost::render_extra_settings_page(const std::string& page_id,
                                                             QWidget* parent) {
    return render_editor_settings_page(page_id, parent);
}

std::vector<QWidget*> render_editor_settings_page(const std::string& page_id, QWidget* parent) {
    namespace sq = shell::settings::qt;
    const shell::Preferences now = sq::preferences_snapshot();
    std::vector<QWidget*> out;
    for (const chrome::EditorSettingsRow& row : chrome::editor_settings_rows(page_id)) {
        const QString id = QString::fromStdString(row.id);
        QWidget* control = nullptr;
        if (row.control == chrome::RowControl::Switch) {
            control = sq::preference_switch(id, row.get(now), [set = row.set](bool on) {
                sq::write_preferences([&](shell::Preferences& p) { set(p, on); });
            });
        } else {
            shell::settings::Choice choice;
            for (std::uint32_t n : row.options) choice.options.push_back({row.option_text(n), n});
            choice.current = row.get_number(now);
            control = sq::choice_control(id, choice, [set = row.set_number](std::uint64_t n) {
                sq::write_preferences(
                    [&](shell::Preferences& p) { set(p, static_cast<std::uint32_t>(n)); });
            });
        }
        QWidget* card = sq::settings_card(QString::fromStdString(row.title),
                                          QString::fromStdString(row.explanation), control);
        card->setParent(parent);
        out.push_back(card);
    }
    return out;
}

std::vector<std::string> EditorHost::openable_extensions() const {
    std::vector<std::string> out;
    for (auto e : shell::openable_extensions) out.emplace_back(e);
    return out;
}

void EditorHost::open_paths(const std::vector<std::string>& paths, QWidget* window) {
    std::vector<std::filesystem::path> files;
    for (const auto& p : paths) {
        shell::log_info("corvel_app::editor", "open " + p);
        files.emplace_back(p);
    }
    editor_->files_part().open_document_files(files);
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

std::vector<shell::qt::RecentEntry> EditorHost::recent_files() const {
    std::vector<shell::qt::RecentEntry> out;
    for (const auto& p : editor_->files_part().recent_files()) out.push_back({p.string(), false});
    return out;
}

void EditorHost::remove_recent_file(const std::string& path) {
    editor_->files_part().forget_recent_file(std::filesystem::path(path));
}

bool EditorHost::is_openable_path(const std::string& path) const {
    return shell::is_openable_image_path(path);
}

}  // namespace corvel_app::editor::qt
