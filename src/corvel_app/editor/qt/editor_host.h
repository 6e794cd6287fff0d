#pragma once
// The editor as the shell sees it: the document host of the start screen and the second launch,
// the quit request, and the body of the main window.
#include <QPointer>
#include <memory>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/qt/file_dialogs.h"
#include "corvel_app/editor/qt/ports_qt.h"
#include "corvel_app/editor/qt/prompt.h"
#include "corvel_app/editor/tasks/autosave.h"
#include "shell/learn/guides.h"
#include "shell/qt/hosts.h"

namespace corvel_app::editor::qt {

class EditorView;

// The rows of the editor's page `page_id` ("Canvas", "Performance"), owned by `parent`; none for
// any other page.
std::vector<QWidget*> render_editor_settings_page(const std::string& page_id, QWidget* parent);

class EditorHost final : public shell::qt::ShellHost, public shell::qt::DocumentHost {
  public:
    // The recovery folder of this instance, where each tab's journal entry lives; none: no
    // journal.
    explicit EditorHost(std::optional<std::filesystem::path> recovery_folder,
                        EditorStart start = {});
    ~EditorHost() override;

    const std::shared_ptr<Editor>& editor() const { return editor_; }
    // The main window's body; the window owns it.
    QWidget* make_view(QWidget* parent);
    // The entries earlier instances left: offered once the window is up.
    void offer_recovery(std::vector<shell::RecoveryEntry> entries);

    // ShellHost
    // Asks about each unsaved tab over the main window, then quits; without a main window every
    // changed tab is journalled for recovery and the program quits without asking.
    void request_quit() override;
    shell::qt::DocumentHost* document_host() override { return this; }

    // ShellHost: the settings window's view of the editor.
    bool has_recent_files() const override;
    // Empties the list, writes "recent.json", publishes the empty list and rebuilds the menus.
    void clear_recent_files() override;
    // Canvas and Performance.
    std::vector<shell::qt::ExtraSettingsPage> extra_settings_pages() const override;
    // Each row changes exactly one preference through the shell's preference update.
    std::vector<QWidget*> render_extra_settings_page(const std::string& page_id,
                                                     QWidget* parent) override;

    // DocumentHost
    std::string craft_word() const override { return editor::craft_word(); }
    std::vector<std::string> openable_extensions() const override;
    std::vector<shell::qt::RecentEntry> recent_files() const override;
    void remove_recent_file(const std::string& path) override;
    void open_paths(const std::vector<std::string>& paths, QWidget* window) override;
    bool is_openable_path(const std::string& path) const override;

    // The start screen's lists and answers (editor_host_start.cpp).
    std::vector<shell::qt::StartEntry> task_cards() const override;
    std::vector<shell::qt::StartEntry> new_picture_presets() const override;
    std::optional<shell::qt::HostAction> new_picture_action() const override;
    std::vector<shell::home::SamplePicture> sample_pictures() const override;
    shell::qt::PreviewLoader preview_loader() const override;
    // The tabs kept open behind the start screen, and the file being opened.
    std::vector<shell::qt::OpenDocument> open_documents() const override;
    void show_document(std::size_t index) override;
    void close_document(std::size_t index) override;
    std::optional<std::string> opening_text() const override {
        return editor_->files_part().status_text();
    }
    // ---- Learn guides: the start screen offers its Learn tab while the catalogue has guides ----
    std::vector<std::string> guides() const override {
        std::vector<std::string> ids;
        for (const shell::learn::LearnGuide& g : shell::learn::guide_catalogue())
            ids.push_back(g.id);
        return ids;
    }

  private:
    std::optional<std::filesystem::path> recovery_folder_;
    QtPrompt prompt_;
    QtPorts ports_;
    QtFileDialogs dialogs_;
    std::unique_ptr<handlers::BackgroundFileTasks> file_tasks_;
    std::shared_ptr<Editor> editor_;
    std::unique_ptr<tasks::Autosave> autosave_;  // none without a recovery folder
    QPointer<EditorView> view_;
    ChangeSignal::Token host_change_token_;
};

}  // namespace corvel_app::editor::qt
