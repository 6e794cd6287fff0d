#include "corvel_app/editor/qt/editor_host.h"

#include <QApplication>

#include "corvel_app/editor/handlers/journal_writer.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/tasks/qt/qt_executor.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/journal_entries.h"
#include "shell/known_folders.h"
#include "shell/log.h"
#include "shell/preferences.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/recent_files.h"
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

// The preferences the start routine holds, or the defaults before it holds any.
shell::Preferences current_preferences() {
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record();
    return shell::Preferences{};
}

// None until the program's record is set (views built in tests).
std::optional<std::filesystem::path> data_folder() {
    return shell::app_is_set() ? shell::app_data_dir() : std::nullopt;
}

// "recent.json" as the last instance left it, cleaned as the list keeps it.
std::vector<std::filesystem::path> stored_recent_files() {
    std::vector<std::filesystem::path> out;
    auto data = data_folder();
    if (!data) return out;
    auto text = shell::read_text_limited(*data / "recent.json", 1 << 20);
    if (!text) return out;
    auto paths = shell::read_recent_files(*text);
    if (!paths) return out;
    for (auto it = paths->rbegin(); it != paths->rend(); ++it)
        shell::recent_files_add(out, std::filesystem::path(*it), shell::recent_files_max);
    return out;
}

void note_recent_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return;
    // The desktop's list is a courtesy: a list that cannot be written is left as it is.
    (void)shell::add_to_system_recent_files(absolute, shell::xdg_data_home());
}

}  // namespace

EditorHost::EditorHost(std::optional<std::filesystem::path> recovery_folder)
    : recovery_folder_(std::move(recovery_folder)), prompt_(main_widget), dialogs_(main_widget) {
    file_tasks_ = std::make_unique<handlers::BackgroundFileTasks>(
        tasks::qt::app_executor(),
        raster::TilePool::create(shell::tile_budget_bytes(current_preferences())));
    FileServices files;
    EditorServices services;
    services.canvas = &no_canvas();
    services.prompt = &prompt_;
    files.tasks = file_tasks_.get();
    files.dialogs = &dialogs_;
    files.notice = [](FileNotice n) {
        ui::components::show_toast(ui::Toast{std::move(n.text), std::nullopt, n.sticky});
    };
    files.known_folder = [](KnownFolderKind k) {
        return shell::known_folder(k == KnownFolderKind::pictures ? shell::KnownFolder::pictures
                                                                  : shell::KnownFolder::documents);
    };
    files.note_recent = note_recent_file;
    files.recent_limit = [] { return current_preferences().shell_fields.recent_limit; };
    files.recent_files_changed = [this](const std::vector<std::filesystem::path>& list) {
        // A list that cannot be stored still shows; the next change tries again.
        (void)shell::save_recent_files(list, data_folder());
        if (rebuild_menus) rebuild_menus();
    };
    files.backup_on_save = [] { return current_preferences().backup_on_save; };
    // The unsaved-changes prompt's Save: the tab's own Save, asking for a file when it has none.
    services.save_document = [this](std::uint32_t id, std::function<void(bool)> done) {
        editor_->save_document(id, false, [done](Editor&) { done(true); });
    };
    // One writer per journal folder: every write and removal goes through the schedule, which
    // waits for a tab's running write before it writes or removes again.
    services.journal_now = [this](std::uint32_t id) {
        if (autosave_) autosave_->journal_now(id);
    };
    services.remove_journal_entry = [this](std::uint32_t id) {
        if (autosave_) autosave_->remove_entry(id);
    };
    services.redraw = [this] {
        if (view_) view_->refresh();
    };
    editor_ = Editor::create(std::move(services));
    editor_->file_services = std::move(files);
    editor_->recent_files = stored_recent_files();
    if (recovery_folder_) {
        tasks::AutosaveServices schedule;
        schedule.now = [] { return std::chrono::steady_clock::now(); };
        schedule.wall_seconds = [] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
        };
        std::weak_ptr<Editor> weak = editor_;
        schedule.gesture_in_progress = [weak] {
            auto e = weak.lock();
            return e && e->gesture_active;
        };
        schedule.refresh = [this] {
            if (view_) view_->refresh();
        };
        autosave_ = std::make_unique<tasks::Autosave>(
            editor_, tasks::qt::app_executor(),
            std::make_shared<handlers::FolderJournalWriter>(*recovery_folder_),
            std::move(schedule));
        autosave_->start();
    }
}

void EditorHost::offer_recovery(std::vector<shell::RecoveryEntry> entries) {
    editor_->offer_recovery(std::move(entries));
}

EditorHost::~EditorHost() = default;

QWidget* EditorHost::make_view(QWidget* parent) {
    auto* view = new EditorView(editor_, parent);
    view_ = view;
    return view;
}

void EditorHost::request_quit() {
    editor_->prompt_unsaved_on_quit([this] {
        // What is still changed after the questions is kept for the next start.
        if (autosave_ && autosave_->journal_all_tabs() == tasks::AutosaveOutcome::failed)
            shell::log_warn("corvel_app::editor", "some work could not be kept for recovery");
        if (auto* w = shell::qt::main_window())
            w->close();
        else
            QCoreApplication::quit();
    });
}

std::vector<std::string> EditorHost::openable_extensions() const {
    std::vector<std::string> out;
    for (auto e : shell::openable_extensions) out.emplace_back(e);
    return out;
}

void EditorHost::open_paths(const std::vector<std::string>& paths, QWidget* window) {
    for (const auto& p : paths) {
        shell::log_info("corvel_app::editor", "open " + p);
        editor_->open_document_file(std::filesystem::path(p));
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

std::vector<shell::qt::RecentEntry> EditorHost::recent_files() const {
    std::vector<shell::qt::RecentEntry> out;
    for (const auto& p : editor_->recent_files) out.push_back({p.string(), false});
    return out;
}

void EditorHost::remove_recent_file(const std::string& path) {
    editor_->forget_recent_file(std::filesystem::path(path));
}

bool EditorHost::is_openable_path(const std::string& path) const {
    return shell::is_openable_image_path(path);
}

}  // namespace corvel_app::editor::qt
