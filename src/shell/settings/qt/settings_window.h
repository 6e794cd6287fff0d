#pragma once
// The settings window: one per process, 760 × 540 centred on the primary screen (shrunk to
// fit), at least 480 × 400. It draws again whenever the preferences, the update check, the AI
// Connect session or the model store change; a session or store that appears while it is
// open is followed from then on. ctrl-w closes it, and only it. It has no system frame: its
// own title bar moves it, and 6 px zones along its edges resize it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/ai/assistant_page.h"
#include "shell/settings/settings_model.h"

namespace shell::update {
class Updates;
}

namespace shell::settings::qt {

// What the window reads beyond the shell's own values; set once at start.
struct SettingsServices {
    // None: the program registered no model, and the models page is not listed.
    std::function<ModelStoreView*()> models;
    std::function<std::shared_ptr<shell::update::Updates>()> updates;
    // None: the assistants list is empty.
    std::function<shell::ai::ClientConfigs*()> ai_configs;
    std::function<bool()> temporary_place = [] {
        return shell::ai::running_from_temporary_place();
    };
    std::function<bool()> update_check_offered;
    std::string support_address = "support@orvane.example";
    // Links, mail and folders; the desktop's handlers by default.
    std::function<void(const std::string& url)> open_url;
};
void set_settings_services(SettingsServices s);
SettingsServices& settings_services();

// Opens the window on General, or brings the open one to the front with its page kept.
void open_settings_window();
// Opens it (as above) and selects `page`.
void show_settings_window(const SettingsPage& page);
// The open window, or none.
QWidget* settings_window();

// The window's title bar, the program's own as on the editor's window: the caption buttons at
// its right, and presses on its free part move the window.
QWidget* make_settings_title_bar(QWidget* window);

}  // namespace shell::settings::qt
