#include "corvel_app/editor/qt/editor_host.h"

#include <QApplication>

#include "common/log.h"
#include "corvel_app/editor/chrome/settings_pages.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "shell/file_helpers.h"
#include "shell/journal_entries.h"
#include "shell/log.h"
#include "shell/qt/main_window.h"
#include "shell/recent_files.h"
#include "shell/settings/qt/rows.h"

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

}  // namespace

EditorHost::EditorHost(std::optional<std::filesystem::path> recovery_folder, EditorStart start)
    : recovery_folder_(std::move(recovery_folder)), prompt_(main_widget), ports_(main_widget) {
    EditorServices services;
    services.canvas = &no_canvas();
    services.prompt = &prompt_;
    services.save_document = [](std::uint32_t id, std::function<void(bool)>) {
        shell::log_warn("corvel_app::editor",
                        "saving tab " + std::to_string(id) + " is not available in this build");
    };
    services.remove_journal_entry = [this](std::uint32_t id) {
        if (recovery_folder_) shell::remove_journal_entry(*recovery_folder_, id);
    };
    services.redraw = [this] {
        if (view_) view_->refresh();
    };
    ports_.fill(services);
    editor_ = Editor::create(std::move(services), std::move(start));
}

QWidget* EditorHost::make_view(QWidget* parent) {
    auto* view = new EditorView(editor_, parent);
    view_ = view;
    return view;
}

void EditorHost::request_quit() {
    if (!shell::qt::main_window()) {
        // No window to ask over: keep every unsaved change for recovery, then quit.
        if (editor_->services().journal_now)
            for (const auto& tab : editor_->tabs)
                if (tab.has_unsaved_changes()) editor_->services().journal_now(tab.id);
        QCoreApplication::quit();
        return;
    }
    editor_->prompt_unsaved_on_quit([] {
        if (auto* w = shell::qt::main_window())
            w->close();
        else
            QCoreApplication::quit();
    });
}

// ---- the settings window's operations ----

bool EditorHost::has_recent_files() const {
    return !editor_->recent_files.empty();
}

void EditorHost::clear_recent_files() {
    editor_->recent_files.clear();
    if (auto saved = shell::save_recent_files(editor_->recent_files, editor_->data_folder);
        !saved.ok())
        common::log_warn("corvel_app::editor", "recent files could not be written");
    const auto& services = editor_->services();
    if (services.publish_recent_files) services.publish_recent_files(editor_->recent_files);
    if (services.rebuild_menus) services.rebuild_menus();
    if (services.redraw) services.redraw();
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
    for (const auto& p : paths) editor_->open_document_file(p, std::nullopt);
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

bool EditorHost::is_openable_path(const std::string& path) const {
    return shell::is_openable_image_path(path);
}

}  // namespace corvel_app::editor::qt
