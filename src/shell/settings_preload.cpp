/*
 * Fills one struct from the recent files, window and preferences stores, reading each on its own,
 * so a missing or broken store leaves its part at the default while the others still load.
 */
#include "shell/settings_preload.h"

#include "shell/file_helpers.h"

namespace shell {
namespace fs = std::filesystem;

PreloadedSettings load_settings(const std::optional<fs::path>& data_folder) {
    PreloadedSettings out;
    if (!data_folder) return out;

    if (auto text = read_text_limited(*data_folder / "recent.json", store_read_limit)) {
        if (auto stored = read_recent_files(*text)) {
            // Adding from the last to the first keeps the stored order and applies the cleaning.
            for (auto it = stored->rbegin(); it != stored->rend(); ++it)
                recent_files_add(out.recent, fs::path(*it), recent_files_max);
        }
    }
    if (auto text = read_text_limited(*data_folder / "window.json", store_read_limit))
        out.window = read_window_state(*text);
    if (auto text = read_text_limited(*data_folder / "preferences.json", store_read_limit)) {
        if (auto p = read_preferences(*text)) out.preferences = *p;
    }
    // Runs for default preferences as well as stored ones: a limit of 50 becomes 20, one of 7
    // stays.
    out.preferences.shell_fields.recent_limit =
        std::min<std::uint64_t>(out.preferences.shell_fields.recent_limit, recent_files_max);
    return out;
}

}  // namespace shell
