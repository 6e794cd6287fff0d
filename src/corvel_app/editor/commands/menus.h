#pragma once
// The editor's menu bar as a model: eight menus whose entries raise the editor's and the shell's
// commands, built afresh in the current UI language whenever one of its inputs changes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/ops/filters/catalogue.h"
#include "shell/preferences.h"
#include "ui/core/menu_model.h"

namespace corvel_app::editor::commands {

// What the menus show besides their fixed entries.
struct MenuInputs {
    std::optional<shell::Preferences> preferences;  // none: the defaults
    // The appearance mode in force; none: "System" is checked.
    std::optional<shell::AppearanceMode> appearance;
    // The AI Connect session: none when it does not exist, else whether it is on.
    std::optional<bool> ai_connect_on;
    std::string app_name = "Orvane Lumara";
};

// Entries the Open Recent submenu lists at most.
inline constexpr std::size_t menu_recent_limit = 10;

// The recent-files list as the menus see it, newest first; absent until first set. UI thread.
void set_recent_files_global(std::vector<std::filesystem::path> paths);
const std::optional<std::vector<std::filesystem::path>>& recent_files_global();

// The File, Edit, Image, Layer, Select, Filter, View and Help menus.
ui::AppMenus build_menus(const MenuInputs& inputs);

// The next entry of a Filter submenu: walks the kinds from `cursor` on, skips those of other
// groups, and answers the first match (the cursor left after it), or none at the end.
std::optional<ui::AppMenuItem> next_filter_in_group(ops::filters::FilterGroup group,
                                                    ops::filters::FilterKind& cursor);

}  // namespace corvel_app::editor::commands
