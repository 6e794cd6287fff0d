#pragma once
// Three of the editor's drop-down menus as entries of the program's menu: the brush's blend
// modes, a layer's blend modes, and the layers panel's add menu (fill layers, then adjustment
// layers). Each is built when its trigger opens it; choosing an entry calls the given handler.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/keymap/command.h"
#include "ui/core/menu_model.h"

namespace corvel_app::editor::chrome {

inline constexpr std::uint8_t blend_mode_count = 28;  // 0 passes a group through
// The mode's name in the current language; a number past 27 names Normal.
std::string blend_mode_label(std::uint8_t mode);

// Modes 1 to 27, "brush-blend-<n>".
std::vector<ui::MenuEntry> brush_blend_menu(std::function<void(std::uint8_t mode)> choose);
// Modes 1 to 27, with 0 first when the layer is a group; "blend-<n>".
std::vector<ui::MenuEntry> layer_blend_menu(
    std::uint32_t layer_id, bool pass_through,
    std::function<void(std::uint32_t layer_id, std::uint8_t mode)> choose);
// Solid colour, gradient and pattern fills, a line, the eighteen adjustment layers.
std::vector<ui::MenuEntry> add_layer_menu(std::function<void(shell::keymap::Command)> raise);

}  // namespace corvel_app::editor::chrome
