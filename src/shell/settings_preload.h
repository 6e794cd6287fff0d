#pragma once
// The one read of the data folder's stores at start, done on its own thread while the UI
// platform starts.
#include <filesystem>
#include <optional>

#include "shell/preferences.h"
#include "shell/recent_files.h"
#include "shell/window_state.h"

namespace shell {

struct PreloadedSettings {
    RecentList recent;        // at most 20, cleaned
    Preferences preferences;  // recent_limit at most 20
    std::optional<WindowState> window;
};

// A store larger than this is treated as unreadable; the stores are a few kilobytes.
inline constexpr std::uint64_t store_read_limit = 16ull * 1024 * 1024;

// Never fails: each store that is missing or not a valid record counts as absent.
PreloadedSettings load_settings(const std::optional<std::filesystem::path>& data_folder);

}  // namespace shell
