#pragma once
// The editor's thirty-six tools as one table of traits: each tool's rail key, letter, rail group,
// icon and texts, how a press on the canvas starts its work, its cursor, the options bar it
// shows, and what kind of tool it is (paints, selects, needs the layer's own pixels…). Code that
// asks "is this a brush tool?" reads a trait here instead of listing tools. Qt-free.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "l10n/canvas_tool_texts.h"
#include "l10n/chrome_texts.h"
#include "l10n/tool_texts.h"

namespace tools {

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

// What a press of the tool on the canvas begins: the tool's family, whose behaviour
// (editor/tool_behaviour.h) takes the tool's events on the canvas.
enum class Press : std::uint8_t {
    move_layer,       // drags the layer or the selected pixels
    marquee,          // drags a box or an oval
    lasso,            // draws a freehand outline
    polygon,          // adds a corner (a double click closes)
    paint_selection,  // paints the selection
    wand,             // selects similar colour at the point
    crop,             // drags the crop frame or one of its handles
    pick_colour,      // takes the colour under the point
    patch,            // draws the patch area, or drags the selection onto a source
    red_eye,          // drags a box around an eye
    erase_similar,    // erases similar colour at the point
    gradient,         // drags the gradient line
    fill,             // fills similar colour at the point
    pen,              // adds a path point
    path_points,      // picks, adds or removes path points
    text,             // chooses or starts a text layer
    shape,            // drags a shape's box
    stroke,           // starts a paint stroke
    clone,            // Alt sets the source; otherwise a paint stroke
    pan,              // moves the view
    zoom,             // zooms in (Alt: out) about the point
};
inline constexpr std::size_t press_count = std::size_t(Press::zoom) + 1;

// The canvas's pointer shapes. A tool names the one its work shows; a pan closes the hand.
enum class Cursor : std::uint8_t {
    arrow,
    crosshair,
    open_hand,
    closed_hand,
    pointing_hand,
    text_beam
};

// Which set of controls the options bar shows for the tool.
enum class OptionSet : std::uint8_t {
    none,       // a title alone
    selection,  // the tool's declared options, the edge and the selection buttons
    move,       // free transform, centring and flips
    crop,       // ratio, straighten, delete outside
    listed,     // the tool's declared options (tools::tool_options) alone
    brush,      // the tool's declared options and, while a mask is painted, a chip saying so
    paths,      // the current path's buttons
    view,       // fit, actual size, turn the view
};

// Kinds of tool, as flags.
namespace kind {
inline constexpr std::uint16_t stroke = 1 << 0;    // a press starts a paint stroke
inline constexpr std::uint16_t paints = 1 << 1;    // paints a mask or the quick mask as it is
inline constexpr std::uint16_t outline = 1 << 2;   // shows the round brush outline
inline constexpr std::uint16_t opacity = 1 << 3;   // the digit keys set its opacity
inline constexpr std::uint16_t selects = 1 << 4;   // makes a selection
inline constexpr std::uint16_t feathers = 1 << 5;  // its selection takes the soft edge
inline constexpr std::uint16_t pixels = 1 << 6;    // works from the layer's own pixels
inline constexpr std::uint16_t masks = 1 << 7;     // paints into a settings layer's mask
inline constexpr std::uint16_t strength = 1 << 8;  // its strength sets opacity and flow
inline constexpr std::uint16_t paths = 1 << 9;     // works on the current path
inline constexpr std::uint16_t basic = 1 << 10;    // offered while the advanced mode is off
inline constexpr std::uint16_t oval = 1 << 11;     // its marquee is an oval
inline constexpr std::uint16_t blends = 1 << 12;   // paints in the options' mix mode
}  // namespace kind

// How a stroke's dabs are set up from the options (the strength tools: `kind::strength`).
enum class Dabs : std::uint8_t {
    options,  // the options' hardness, flow and opacity at the usual spacing
    spots,    // the marks of the spot remover: full flow at a fixed opacity
    hard,     // a hard tip at close spacing
};

// What a paint stroke lays down.
enum class StrokePaint : std::uint8_t {
    colour,           // the main colour (into a mask: its lightness)
    spot_mark,        // marks on a layer of its own, filled from the surroundings on release
    clone,            // the picture at the clone offset
    erase,            // clears pixels (into a mask: hides)
    paint_back,       // the layer as the history's source step held it
    smudge,           // drags the colour along
    replace_colour,   // the layer recoloured with the main colour
    soften,           // the layer softened
    sharpen,          // the layer sharpened
    lighten,          // the layer's tones lightened
    darken,           // the layer's tones darkened
    colour_strength,  // the layer's colour made stronger or weaker
};

// What a paint stroke of the tool does; a tool that takes no strokes keeps the defaults.
struct StrokeTraits {
    l10n::Text l10n::CanvasToolTexts::*step = nullptr;  // the step's name; null: "Paint"
    Dabs dabs = Dabs::options;
    StrokePaint paint = StrokePaint::colour;
    // Erases only what is like the colour under the first dab (on the layer's own pixels).
    bool like_first_colour = false;
    // The lesson event a finished stroke reports; empty: none.
    std::string_view lesson{};
    bool lesson_in_mask_only = false;  // reported only while a mask is being painted
};

// What the path tools do with a press on the path's points.
enum class PathPoints : std::uint8_t {
    none,
    edit,    // picks, moves and turns points; Delete removes the chosen ones
    add,     // adds a point on the path
    remove,  // removes the point pressed; Delete removes the chosen ones
};

struct ToolTraits {
    Tool tool;
    std::string_view key;     // the rail's stable key ("rect-select"); never translated
    char shortcut;            // shared by the tools a key press cycles through
    std::uint8_t rail_group;  // the rail button it sits under, in rail order
    std::string_view icon;    // among the embedded icons, by name
    l10n::Text l10n::ToolTexts::*name;
    l10n::Text l10n::ToolTexts::*short_label;
    l10n::Text l10n::ToolTexts::*tooltip;
    l10n::Text l10n::ToolTexts::*alias;   // null: the tool has none
    l10n::Text l10n::ChromeTexts::*hint;  // the context bar's hint
    Press press;
    Cursor cursor;
    OptionSet options;
    std::uint16_t kinds;
    StrokeTraits stroke{};
    PathPoints path_points = PathPoints::none;

    constexpr bool is(std::uint16_t k) const { return (kinds & k) == k; }
};

// The rail has this many buttons (groups).
inline constexpr std::uint8_t rail_group_count = 17;

// The table in tool order: `tool_table()[i].tool` is `Tool(i)`.
const std::array<ToolTraits, tool_count>& tool_table();
// The rows of a table by tool stand in tool order, so a tool's row is found by its number.
template <class Rows>
constexpr bool rows_in_tool_order(const Rows& rows) {
    for (std::uint8_t i = 0; i < tool_count; ++i)
        if (std::uint8_t(rows[i].tool) != i) return false;
    return true;
}
// The tool's row; a value past the table reads as the brush's.
const ToolTraits& traits(Tool tool);
// Whether the tool is of every kind in `k` (flags of `kind`).
inline bool tool_is(Tool tool, std::uint16_t k) {
    return traits(tool).is(k);
}

// Whether the value names one of the tools.
inline bool is_tool(Tool tool) {
    return std::uint8_t(tool) < tool_count;
}

// The tool with the rail key `key`; none for another text.
std::optional<Tool> tool_by_key(std::string_view key);

// What the tool rail, the options bar, tooltips and the canvas show for a tool, in the current
// UI language; built anew each time, so a language change shows at the next request.
struct ToolInfo {
    std::string_view name;         // "Box select"
    std::string_view short_label;  // under the tool's button: "Select"
    std::string_view tooltip;
    char shortcut = 'A';                    // shared by the tools the rail stacks under one button
    std::optional<std::string_view> alias;  // "Also called: Rectangular Marquee"
    std::string_view icon;
};
ToolInfo tool_info(Tool tool);
// The tool rail's stable key for the tool ("rect-select").
std::string_view tool_key(Tool tool);

// The tools offered while the advanced mode is off; every tool stays valid as the active one.
bool is_basic_tool(Tool tool);

// The tool a picture opened for a start-screen task (0 to 7) starts with; none for another
// number.
std::optional<Tool> tool_for_task(std::uint8_t task);

}  // namespace tools

// The editor names its tools as its own.
namespace corvel_app::editor {
using tools::is_basic_tool;
using tools::is_tool;
using tools::Tool;
using tools::tool_by_key;
using tools::tool_count;
using tools::tool_for_task;
using tools::tool_info;
using tools::tool_is;
using tools::tool_key;
using tools::ToolInfo;
}  // namespace corvel_app::editor
