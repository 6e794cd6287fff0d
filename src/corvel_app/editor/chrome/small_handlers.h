#pragma once
// Small handlers the editor hands to controls and hosts as plain functions: the switches of the
// Canvas settings page, the recent-colours store and the identity mapping of sheet previews.
#include <optional>
#include <string_view>
#include <utility>

#include "shell/preferences.h"

namespace corvel_app::editor::chrome {

// Each stores one field and leaves the rest of the record as it was.
void set_pref_brush_outline(shell::Preferences& p, bool on);
void set_pref_smooth_zoom(shell::Preferences& p, bool on);
void set_pref_hints(shell::Preferences& p, bool on);
void set_pref_backup_on_save(shell::Preferences& p, bool on);
void set_pref_pixel_grid(shell::Preferences& p, bool on);
// The same by the switch's id ("brush-outline", "smooth-zoom", "hints", "backup",
// "pixel-grid"); false for an id that names none.
bool set_canvas_switch(shell::Preferences& p, std::string_view switch_id, bool on);

// The six recent colours, newest first; six empty slots without a preferences record.
shell::RecentColors load_recent_colors(const std::optional<shell::Preferences>& p);
void store_recent_colors(shell::Preferences& p, const shell::RecentColors& colours);

// A preview result that needs no further mapping.
template <class T>
T keep_preview_result(T result) {
    return result;
}

}  // namespace corvel_app::editor::chrome
