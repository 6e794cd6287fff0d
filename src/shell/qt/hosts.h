#pragma once
// What the shell's views may ask of the editor. The editor registers its host at start; until
// then, and in a build without an editor, shell_host() answers with a host that does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/home/home.h"
#include "shell/home/samples.h"

class QWidget;

namespace shell::qt {

struct ExtraSettingsPage {
    std::string id;
    std::function<std::string()> title;  // in the current UI language; none: no title
    std::string icon;                    // "icons/frame.svg"; empty: the default icon
};

struct RecentEntry {
    std::string path;
    // Kept by the editor beside each path and handed back as it is; no shell view reads it.
    bool editor_flag = false;
};

// What a start-screen card runs, given the window it was chosen in.
using HostAction = std::function<void(QWidget* window)>;

struct StartEntry {
    shell::home::HomeEntry entry;
    HostAction action;
};

struct ToolGroup {
    std::string heading;
    std::vector<StartEntry> tools;
};

// One open document as the start screen's tab strip shows it.
struct OpenDocument {
    std::string key;  // unique among the open documents: "doc-3"
    std::string name;
    bool unsaved = false;
};

using PreviewLoader =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;

class DocumentHost {
  public:
    virtual ~DocumentHost() = default;
    virtual std::uint16_t icon_code() const { return 1160; }
    virtual std::string craft_word() const = 0;
    virtual std::vector<std::string> openable_extensions() const = 0;
    virtual std::vector<RecentEntry> recent_files() const = 0;
    virtual void remove_recent_file(const std::string& path) = 0;
    // Opens each path in order in the editor of `window`; without an editor the list is dropped.
    virtual void open_paths(const std::vector<std::string>& paths, QWidget* window) = 0;
    virtual bool is_openable_path(const std::string& path) const = 0;
    virtual bool follows_reduce_motion() const { return true; }

    // The start screen's lists and answers; a host without an editor keeps these defaults.
    // Each list is new on every call, in display order.
    virtual std::uint32_t accent_color() const { return 0x3b82f6; }  // 0xRRGGBB of the tiles
    virtual std::string app_icon() const { return "icons/paintbrush.svg"; }
    virtual bool has_brand_logo() const { return false; }
    virtual std::optional<std::string> home_subtitle() const { return std::nullopt; }
    virtual std::vector<StartEntry> task_cards() const { return {}; }
    virtual std::vector<StartEntry> new_picture_presets() const { return {}; }
    // The "Custom" card's action (the new-picture sheet); none: no such card.
    virtual std::optional<HostAction> new_picture_action() const { return std::nullopt; }
    virtual std::optional<std::string> custom_size_detail() const { return std::nullopt; }
    virtual std::vector<StartEntry> templates() const { return {}; }
    virtual std::vector<shell::home::SamplePicture> sample_pictures() const { return {}; }
    // The Learn guides by key; the start screen only asks whether there are any.
    virtual std::vector<std::string> guides() const { return {}; }
    virtual std::vector<ToolGroup> tool_groups() const { return {}; }
    // Encoded preview bytes of a file, callable on any thread; none: no previews.
    virtual PreviewLoader preview_loader() const { return {}; }

    // The documents kept open while the start screen shows, in tab order; showing one leaves
    // the start screen, closing one asks first when it has changes.
    virtual std::vector<OpenDocument> open_documents() const { return {}; }
    virtual void show_document(std::size_t) {}
    virtual void close_document(std::size_t) {}
    // The file being opened ("Opening photo.jpg…"), while a read runs; none otherwise.
    virtual std::optional<std::string> opening_text() const { return std::nullopt; }
};

// What the host shows changed: its documents or the file it opens (`state`), or its recent
// files. Observers run on the main thread, in the order they came.
enum class HostChange : std::uint8_t { state, recent_files };
void notify_host_changed(HostChange change);
int observe_host(std::function<void(HostChange)> observer);
void stop_observing_host(int id);

class ShellHost {
  public:
    virtual ~ShellHost() = default;
    virtual void request_quit() = 0;
    virtual bool has_recent_files() const = 0;
    virtual void clear_recent_files() = 0;
    virtual std::vector<ExtraSettingsPage> extra_settings_pages() const = 0;
    // The same object seen as a DocumentHost, or none.
    virtual DocumentHost* document_host() = 0;
    // The body of one of the extra pages; empty for any other page.
    virtual std::vector<QWidget*> render_extra_settings_page(const std::string& page_id,
                                                             QWidget* parent) = 0;
};

class AiToolHost {
  public:
    virtual ~AiToolHost() = default;
    virtual bool main_window_has_modal() const = 0;
};

// Asks the application to quit; recent lists and pages are empty, no document host.
class NullShellHost final : public ShellHost {
  public:
    void request_quit() override;
    bool has_recent_files() const override { return false; }
    void clear_recent_files() override {}
    std::vector<ExtraSettingsPage> extra_settings_pages() const override { return {}; }
    DocumentHost* document_host() override { return nullptr; }
    std::vector<QWidget*> render_extra_settings_page(const std::string&, QWidget*) override {
        return {};
    }
};

// Replaces any host registered before.
void register_shell_host(std::shared_ptr<ShellHost> host);
// The registered host, or the do-nothing host.
std::shared_ptr<ShellHost> shell_host();

}  // namespace shell::qt
