#pragma once
// "preferences.json": every user choice in one flat object. The shell owns ten fields
// (ShellPreferences); the editor's full record (Preferences) holds those ten and fifteen more.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace shell {

enum class AppearanceMode : std::uint8_t { system = 0, light = 1, dark = 2 };
enum class OnLaunch : std::uint8_t { start_screen = 0, last_document = 1 };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
using RecentColors = std::array<std::optional<Rgb>, 6>;

struct ShellPreferences {
    AppearanceMode appearance = AppearanceMode::system;
    // UI language 0..6; none follows the system's preferred languages.
    std::optional<std::uint8_t> language;
    OnLaunch on_launch = OnLaunch::start_screen;
    std::uint64_t recent_limit = 10;
    bool check_updates = true;
    RecentColors recent_colors{};
    bool advanced = false;
    bool welcomed = false;
    bool reduce_motion = false;
    bool show_guides = true;
    friend bool operator==(const ShellPreferences&, const ShellPreferences&) = default;
};

struct Preferences {
    // The shell's ten fields first (their keys come first in the file), then the editor's fifteen.
    ShellPreferences shell_fields;
    bool rulers = false;
    bool grid = false;
    std::uint32_t grid_size = 50;
    bool guides = true;
    bool lock_guides = false;
    bool snap = true;
    float panel_width = 304.0f;
    std::uint32_t folded = 0;
    bool pixel_grid = true;
    bool smooth_zoom = false;
    bool brush_outline = true;
    bool backup_on_save = false;
    std::uint32_t memory_gb = 3;
    bool hints = true;
    bool navigator = false;
    // panel_width compares as a number, as the record's equality asks.
    friend bool operator==(const Preferences&, const Preferences&) = default;

    ShellPreferences shell_part() const;
    Preferences with_shell_part(const ShellPreferences& s) const;
};

// The tile budget the editor takes from memory_gb: 1 GiB for 0, at most 64 GiB.
std::uint64_t tile_budget_bytes(const Preferences& p);

// Parses the bytes of "preferences.json"; missing keys take their defaults, unknown keys are
// skipped, anything else out of place refuses the whole file.
common::Result<Preferences> read_preferences(std::string_view text);

// The pretty file text: all twenty-five keys in file order.
std::string write_preferences_json(const Preferences& p);
// The ten shell keys only, in the same layout.
std::string write_shell_preferences_json(const ShellPreferences& p);

}  // namespace shell
