#pragma once
// The editor's pages in the settings window, "Canvas" and "Performance": every row with its
// id, texts, control and the one preference it edits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/preferences.h"

namespace corvel_app::editor::chrome {

struct EditorSettingsPage {
    std::string key;  // "Canvas" or "Performance", never translated
    std::function<std::string()> title;
    std::string icon;
};
// Canvas, then Performance.
std::vector<EditorSettingsPage> editor_settings_pages();
// The pages' titles in the UI language of the moment they are asked; the texts live as long as
// the program.
std::string_view settings_page_title_canvas();
std::string_view settings_page_title_performance();

enum class RowControl : std::uint8_t { Switch, Dropdown };

struct EditorSettingsRow {
    std::string id;
    RowControl control = RowControl::Switch;
    std::string title;
    std::string explanation;  // empty: none
    // Switch rows.
    std::function<bool(const shell::Preferences&)> get;
    std::function<void(shell::Preferences&, bool)> set;
    // Dropdown rows: the options in order, each shown with its unit.
    std::vector<std::uint32_t> options;
    std::function<std::uint32_t(const shell::Preferences&)> get_number;
    std::function<void(shell::Preferences&, std::uint32_t)> set_number;
    std::function<std::string(std::uint32_t)> option_text;
};

// The rows of one page in the current language; none for any other key.
std::vector<EditorSettingsRow> editor_settings_rows(std::string_view key);

}  // namespace corvel_app::editor::chrome
