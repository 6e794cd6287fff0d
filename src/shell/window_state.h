#pragma once
// "window.json": where the main window opens.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct WindowState {
    float x = 0, y = 0;
    float width = 0, height = 0;
    bool maximized = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

inline constexpr float window_min_width = 600, window_min_height = 440, window_max_side = 20000;

// The stored state when the text holds all five keys with finite numbers and a size in range;
// none otherwise.
std::optional<WindowState> read_window_state(std::string_view text);

// The pretty file text, which read_window_state accepts back.
std::string write_window_state_json(const WindowState& s);

}  // namespace shell
