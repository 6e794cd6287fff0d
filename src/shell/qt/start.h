#pragma once
// The start routine on Qt: themes, language, keys, command handlers, preferences and the main
// window, in the order the shell starts them. The process entry gathers the inputs (preload,
// channels) and hands over what they gave.
#include <QDBusConnection>
#include <QRect>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/preferences.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "shell/window_state.h"

namespace shell::qt {

class MainWindow;

struct StartOptions {
    std::string display_name;
    std::string logo_svg;
    // The held preferences (already loaded); none gives the defaults.
    std::shared_ptr<const PreferencesValue> preferences;
    std::vector<std::string> paths;
    // The editor's host; none registers nothing (shell_host() then does nothing).
    std::shared_ptr<ShellHost> host;
    // The bus to ask for the desktop's appearance; a disconnected one means light.
    std::optional<QDBusConnection> desktop_bus;
    // The stored window state; where it leads is MainWindow::opening_bounds's rule.
    std::optional<WindowState> window;
    // The editor view for the window body, when an editor is built.
    std::function<QWidget*(QWidget* parent)> make_body;
    // Work of subsystems built elsewhere; empty hooks do nothing.
    std::function<void()> open_settings;
    std::function<void()> check_for_updates;
    std::function<void()> toggle_ai_connect;
    std::function<void()> ai_connect_settings;
    // shell::SetAppearance: stores the mode in the preferences (which applies it); empty
    // applies the mode without storing it.
    std::function<void(std::uint8_t)> set_appearance;
};

// The second half of the start routine: everything the user can reach, then the main window.
// Returns the open main window (also main_window()).
MainWindow* start_shell(StartOptions options);

// What the start opens: the files of the command line when there are any; otherwise, when the
// user chose to start with the last document, the newest recent file that still is a file;
// otherwise nothing (the start screen shows).
std::vector<std::string> launch_paths(const std::vector<std::string>& command_line,
                                      OnLaunch on_launch,
                                      const std::vector<std::filesystem::path>& recent);

// Opens a later list of paths (an open request) in the main window's editor.
void deliver_open_request(const std::vector<std::string>& paths);

}  // namespace shell::qt
