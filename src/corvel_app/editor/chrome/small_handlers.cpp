/*
 * Changes single fields of a preferences record held by the caller, so nothing here saves the
 * record. The switch setters can be used directly or reached by id through set_canvas_switch, and
 * the recent colours are copied in and out whole.
 */
#include "corvel_app/editor/chrome/small_handlers.h"

namespace corvel_app::editor::chrome {

void set_pref_brush_outline(shell::Preferences& p, bool on) {
    p.brush_outline = on;
}
void set_pref_smooth_zoom(shell::Preferences& p, bool on) {
    p.smooth_zoom = on;
}
void set_pref_hints(shell::Preferences& p, bool on) {
    p.hints = on;
}
void set_pref_backup_on_save(shell::Preferences& p, bool on) {
    p.backup_on_save = on;
}
void set_pref_pixel_grid(shell::Preferences& p, bool on) {
    p.pixel_grid = on;
}

bool set_canvas_switch(shell::Preferences& p, std::string_view id, bool on) {
    using Setter = void (*)(shell::Preferences&, bool);
    // Ids must match exactly, including case. An unknown id falls through the loop with the record
    // untouched, so the caller can tell it from a switch that was set.
    static constexpr std::pair<std::string_view, Setter> table[] = {
        {"brush-outline", set_pref_brush_outline},
        {"smooth-zoom", set_pref_smooth_zoom},
        {"hints", set_pref_hints},
        {"backup", set_pref_backup_on_save},
        {"pixel-grid", set_pref_pixel_grid}};
    for (const auto& [name, set] : table)
        if (name == id) {
            set(p, on);
            return true;
        }
    return false;
}

shell::RecentColors load_recent_colors(const std::optional<shell::Preferences>& p) {
    return p ? p->shell_fields.recent_colors : shell::RecentColors{};
}

void store_recent_colors(shell::Preferences& p, const shell::RecentColors& colours) {
    p.shell_fields.recent_colors = colours;
}

}  // namespace corvel_app::editor::chrome
