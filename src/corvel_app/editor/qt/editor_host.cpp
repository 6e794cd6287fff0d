#include "corvel_app/editor/qt/editor_host.h"

#include <QApplication>

#include "corvel_app/editor/qt/editor_view.h"
#include "shell/file_helpers.h"
#include "shell/journal_entries.h"
#include "shell/log.h"
#include "shell/qt/main_window.h"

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
    editor_->prompt_unsaved_on_quit([] {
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
