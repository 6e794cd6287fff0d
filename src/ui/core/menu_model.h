#pragma once
// The application's menus as plain values: what the editor publishes, what the title bar's menu
// strip turns into popup menus when one is opened, and the rules of that turning (separators
// collapsed, system entries skipped, heights kept usable in small windows).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/keymap/command.h"

namespace ui {

struct AppMenuItem {
    // `system`: an entry the operating system fills on some platforms; never shown here.
    enum class Kind : std::uint8_t { separator, submenu, action, system };
    Kind kind = Kind::separator;
    std::string label;  // action label or submenu name
    shell::keymap::Command command;
    bool checked = false;
    std::vector<AppMenuItem> items;  // a submenu's entries

    static AppMenuItem separator() { return {}; }
    static AppMenuItem submenu(std::string name, std::vector<AppMenuItem> items);
    static AppMenuItem action(std::string label, shell::keymap::Command command,
                              bool checked = false);
    static AppMenuItem system_menu();
    bool operator==(const AppMenuItem&) const = default;
};

struct AppMenu {
    std::string name;
    std::vector<AppMenuItem> items;
    bool operator==(const AppMenu&) const = default;
};
using AppMenus = std::vector<AppMenu>;

// One row of the program's own drop-down list (the tool rail's groups, the overflow row's hidden
// items, the blend-mode menus), or a separator line between groups.
struct MenuEntry {
    bool separator = false;
    std::string id;  // the row's element id; unique within one menu
    std::string label;
    std::optional<std::string> shortcut;  // keystroke notation, shown as a key cap
    std::function<void()> action;
    std::optional<std::string> icon;  // "icons/x.svg"
    bool danger = false;
    bool disabled = false;

    static MenuEntry line() {
        MenuEntry e;
        e.separator = true;
        return e;
    }
    static MenuEntry item(std::string id, std::string label, std::function<void()> action) {
        MenuEntry e;
        e.id = std::move(id);
        e.label = std::move(label);
        e.action = std::move(action);
        return e;
    }
};

// An entry of the overflow menu: the entry's texts with an action that first closes the
// popover (`dismiss`) and then runs the entry's own action, once per choice.
MenuEntry dismiss_then(MenuEntry entry, std::function<void()> dismiss);

// The entries a popup menu shows for `items`, submenus done the same way: no separator first,
// never two in a row (a trailing one may stay), system entries dropped.
std::vector<AppMenuItem> popup_entries(const std::vector<AppMenuItem>& items);

// The menus last published for the whole application (UI thread only). Publishing replaces
// the list and tells every observer; the strip reads the list when a menu opens.
void publish_app_menus(AppMenus menus);
const AppMenus& app_menus();
std::uint64_t app_menus_generation();
// Called after every publish until the returned id is passed to `forget_app_menus_observer`.
std::uint64_t observe_app_menus(std::function<void()> observer);
void forget_app_menus_observer(std::uint64_t id);

// The tallest a popup menu may be in a window `viewport_height` px high before it scrolls:
// the window less 56 px, but never below three rows, so a tiny window still shows a usable
// menu. Not a number: the floor.
float popup_menu_max_height(float viewport_height);
inline constexpr float popup_menu_min_height = 96;

}  // namespace ui
