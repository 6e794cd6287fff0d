/*
 * Builds menu items, reduces them to what a popup shows and keeps the application's menus in one
 * process-wide store. Publishing replaces the menus, raises the generation and then runs the
 * observers, which can read the new state through app_menus(). The generation lets a reader notice
 * a change without observing.
 */
#include "ui/core/menu_model.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

AppMenuItem AppMenuItem::submenu(std::string name, std::vector<AppMenuItem> items) {
    AppMenuItem m;
    m.kind = Kind::submenu;
    m.label = std::move(name);
    m.items = std::move(items);
    return m;
}

AppMenuItem AppMenuItem::action(std::string label, shell::keymap::Command command, bool checked) {
    AppMenuItem m;
    m.kind = Kind::action;
    m.label = std::move(label);
    m.command = std::move(command);
    m.checked = checked;
    return m;
}

AppMenuItem AppMenuItem::system_menu() {
    AppMenuItem m;
    m.kind = Kind::system;
    return m;
}

MenuEntry dismiss_then(MenuEntry entry, std::function<void()> dismiss) {
    if (entry.separator) return entry;
    // Both callbacks are moved into the new closure before entry.action is overwritten. The
    // dismissal runs first, and either may be empty.
    entry.action = [first = std::move(dismiss), second = std::move(entry.action)] {
        if (first) first();
        if (second) second();
    };
    return entry;
}

std::vector<AppMenuItem> popup_entries(const std::vector<AppMenuItem>& items) {
    std::vector<AppMenuItem> out;
    for (const auto& item : items) {
        switch (item.kind) {
            case AppMenuItem::Kind::separator:
                // Drops leading and repeated separators. As it looks at `out`, a skipped system
                // item leaves no double line: A, separator, system, separator, B becomes A,
                // separator, B.
                if (!out.empty() && out.back().kind != AppMenuItem::Kind::separator)
                    out.push_back(item);
                break;
            case AppMenuItem::Kind::submenu:
                // Submenus are filtered the same way at every depth, and one left empty is still
                // listed.
                out.push_back(AppMenuItem::submenu(item.label, popup_entries(item.items)));
                break;
            case AppMenuItem::Kind::action:
                out.push_back(item);
                break;
            case AppMenuItem::Kind::system:
                break;
        }
    }
    return out;
}

namespace {
struct Published {
    AppMenus menus;
    std::uint64_t generation = 0;
    // Ids start at 1 and are not reused when an observer is forgotten; the map therefore runs
    // observers in the order they registered.
    std::uint64_t next_observer = 1;
    std::map<std::uint64_t, std::function<void()>> observers;
};
Published& published() {
    static Published p;
    return p;
}
}  // namespace

void publish_app_menus(AppMenus menus) {
    auto& p = published();
    p.menus = std::move(menus);
    ++p.generation;
    // A copy: an observer may add or forget observers while it runs.
    const auto observers = p.observers;
    // An observer forgotten during this round is still called once more from the copy.
    for (const auto& [id, f] : observers)
        if (f) f();
}

// Refers to the live store, so the next publish changes what the reference shows.
const AppMenus& app_menus() {
    return published().menus;
}

std::uint64_t app_menus_generation() {
    return published().generation;
}

std::uint64_t observe_app_menus(std::function<void()> observer) {
    auto& p = published();
    const std::uint64_t id = p.next_observer++;
    p.observers.emplace(id, std::move(observer));
    return id;
}

void forget_app_menus_observer(std::uint64_t id) {
    // Erasing an unknown or already forgotten id does nothing.
    published().observers.erase(id);
}

float popup_menu_max_height(float viewport_height) {
    // std::max would return the NaN, as it does not compare less than the minimum.
    if (std::isnan(viewport_height)) return popup_menu_min_height;
    return std::max(viewport_height - 56.0f, popup_menu_min_height);
}

}  // namespace ui
