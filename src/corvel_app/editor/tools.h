#pragma once
// The editor's thirty-six tools: what the tool rail, the options bar, tooltips and the canvas
// show for each, in the current UI language.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel_app::editor {

// Every value is a tool; there is no "no tool" (a new editor starts with the brush).
enum class Tool : std::uint8_t {
    move = 0,
    box_select = 1,
    oval_select = 2,
    freehand_select = 3,
    point_select = 4,
    paint_select = 5,
    similar_select = 6,
    crop = 7,
    colour_picker = 8,
    remove_spots = 9,
    patch = 10,
    red_eye = 11,
    clone = 12,
    brush = 13,
    pencil = 14,
    replace_colour = 15,
    paint_back = 16,
    eraser = 17,
    erase_background = 18,
    erase_similar = 19,
    gradient = 20,
    fill = 21,
    soften = 22,
    sharpen_brush = 23,
    smudge = 24,
    lighten = 25,
    darken = 26,
    colour_strength = 27,
    pen = 28,
    edit_path_points = 29,
    add_path_point = 30,
    delete_path_point = 31,
    text = 32,
    shapes = 33,
    hand = 34,
    zoom = 35,
};
inline constexpr std::uint8_t tool_count = 36;

struct ToolInfo {
    std::string_view name;         // "Box select"
    std::string_view short_label;  // under the tool's button: "Select"
    std::string_view tooltip;
    char shortcut = 'A';                    // shared by the tools the rail stacks under one button
    std::optional<std::string_view> alias;  // "Also called: Rectangular Marquee"
    // The name of the tool's picture among the embedded icons (the program embeds its icons by
    // name, so the catalogue names them rather than numbering a toolkit's set).
    std::string_view icon;
};

// The record in the current UI language; built anew each time, so a language change shows at
// the next request.
ToolInfo tool_info(Tool tool);
// The tool rail's stable key for the tool ("rect-select"); never translated.
std::string_view tool_key(Tool tool);

// The tools offered while the advanced mode is off; every tool stays valid as the active one.
inline constexpr std::array<Tool, 10> basic_tools{
    Tool::move,         Tool::box_select, Tool::paint_select, Tool::crop, Tool::colour_picker,
    Tool::remove_spots, Tool::brush,      Tool::eraser,       Tool::text, Tool::shapes};
bool is_basic_tool(Tool tool);

// The tool a picture opened for a start-screen task (0 to 7) starts with; none for another
// number.
std::optional<Tool> tool_for_task(std::uint8_t task);

}  // namespace corvel_app::editor
