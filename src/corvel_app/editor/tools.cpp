/*
 * Looks up what the interface shows for a tool in one fixed table, whose rows stand in the order
 * of the Tool values. The rows hold no translated text, only which member of the text record to
 * read, so tool_info fetches the words from the current language at each call. It and tool_key
 * reach the table through entry(), which also catches values outside the enum. The basic tools and
 * the start-screen tasks are separate lists that do not touch the table.
 */
#include "corvel_app/editor/tools.h"

#include <algorithm>

#include "l10n/tool_texts.h"

namespace corvel_app::editor {
namespace {

using T = l10n::ToolTexts;

// The first four fields are pointers to members of the text record, which lets one constant table
// serve all languages.
struct Entry {
    l10n::Text T::*name;
    l10n::Text T::*short_label;
    l10n::Text T::*tooltip;
    l10n::Text T::*alias;  // null: the tool has none
    // Kept apart from the name shown: the tool that removes spots has the key "heal" in every
    // language.
    std::string_view key;
    // Not unique: the spots, patch and red eye tools all have 'J'. The table does not say which of
    // them the key picks.
    char shortcut;
    std::string_view icon;
};

// A row's place is its tool's number, so a new tool needs its row at the same position as its enum
// value; the brush, 13, is the fourteenth row. Too many rows do not compile, but a missing one
// does: the array then ends in an empty row whose null name pointer tool_info would read through.
// Swapped rows also compile and give tools each other's texts.
const std::array<Entry, tool_count>& catalogue() {
    static const std::array<Entry, tool_count> table{{
        {&T::name_move, &T::short_move, &T::tip_move, nullptr, "move", 'V', "move"},
        {&T::name_box_select, &T::short_box_select, &T::tip_box_select, &T::alias_box_select,
         "rect-select", 'M', "square-dashed"},
        {&T::name_oval_select, &T::short_oval_select, &T::tip_oval_select, &T::alias_oval_select,
         "ellipse-select", 'M', "circle-dashed"},
        {&T::name_freehand_select, &T::short_freehand_select, &T::tip_freehand_select,
         &T::alias_freehand_select, "lasso", 'L', "lasso"},
        {&T::name_point_select, &T::short_point_select, &T::tip_point_select,
         &T::alias_point_select, "poly-lasso", 'L', "lasso-select"},
        {&T::name_paint_select, &T::short_paint_select, &T::tip_paint_select,
         &T::alias_paint_select, "quick-select", 'W', "wand-sparkles"},
        {&T::name_similar_select, &T::short_similar_select, &T::tip_similar_select,
         &T::alias_similar_select, "wand", 'W', "wand"},
        {&T::name_crop, &T::short_crop, &T::tip_crop, nullptr, "crop", 'C', "crop"},
        {&T::name_picker, &T::short_picker, &T::tip_picker, &T::alias_picker, "eyedropper", 'I',
         "pipette"},
        {&T::name_spots, &T::short_spots, &T::tip_spots, &T::alias_spots, "heal", 'J', "bandage"},
        {&T::name_patch, &T::short_patch, &T::tip_patch, &T::alias_patch, "patch", 'J',
         "squares-intersect"},
        {&T::name_red_eye, &T::short_red_eye, &T::tip_red_eye, nullptr, "red-eye", 'J', "eye"},
        {&T::name_clone, &T::short_clone, &T::tip_clone, &T::alias_clone, "clone", 'S', "stamp"},
        {&T::name_brush, &T::short_brush, &T::tip_brush, nullptr, "brush", 'B', "paintbrush"},
        {&T::name_pencil, &T::short_pencil, &T::tip_pencil, nullptr, "pencil", 'B', "pencil"},
        {&T::name_recolour, &T::short_recolour, &T::tip_recolour, &T::alias_recolour,
         "color-replace", 'B', "replace"},
        {&T::name_paint_back, &T::short_paint_back, &T::tip_paint_back, &T::alias_paint_back,
         "history-brush", 'Y', "clock"},
        {&T::name_eraser, &T::short_eraser, &T::tip_eraser, nullptr, "eraser", 'E', "eraser"},
        {&T::name_erase_bg, &T::short_erase_bg, &T::tip_erase_bg, &T::alias_erase_bg,
         "background-eraser", 'E', "brush-cleaning"},
        {&T::name_erase_similar, &T::short_erase_similar, &T::tip_erase_similar,
         &T::alias_erase_similar, "magic-eraser", 'E', "square-minus"},
        {&T::name_gradient, &T::short_gradient, &T::tip_gradient, nullptr, "gradient", 'G',
         "blend"},
        {&T::name_fill, &T::short_fill, &T::tip_fill, &T::alias_fill, "bucket", 'G',
         "paint-bucket"},
        {&T::name_soften, &T::short_soften, &T::tip_soften, nullptr, "blur", 'R', "droplet"},
        {&T::name_sharpen, &T::short_sharpen, &T::tip_sharpen, nullptr, "sharpen", 'R', "triangle"},
        {&T::name_smudge, &T::short_smudge, &T::tip_smudge, &T::alias_smudge, "smudge", 'R',
         "droplets"},
        {&T::name_lighten, &T::short_lighten, &T::tip_lighten, &T::alias_lighten, "dodge", 'O',
         "sun"},
        {&T::name_darken, &T::short_darken, &T::tip_darken, &T::alias_darken, "burn", 'O', "moon"},
        {&T::name_colour_strength, &T::short_colour_strength, &T::tip_colour_strength,
         &T::alias_colour_strength, "sponge", 'O', "palette"},
        {&T::name_pen, &T::short_pen, &T::tip_pen, nullptr, "pen", 'P', "pen-tool"},
        {&T::name_edit_points, &T::short_edit_points, &T::tip_edit_points, &T::alias_edit_points,
         "direct-select", 'A', "mouse-pointer-2"},
        {&T::name_add_point, &T::short_add_point, &T::tip_add_point, &T::alias_add_point,
         "add-point", 'P', "circle-plus"},
        {&T::name_delete_point, &T::short_delete_point, &T::tip_delete_point,
         &T::alias_delete_point, "delete-point", 'P', "minus"},
        {&T::name_text, &T::short_text, &T::tip_text, nullptr, "text", 'T', "type"},
        {&T::name_shapes, &T::short_shapes, &T::tip_shapes, nullptr, "shape", 'U', "shapes"},
        {&T::name_hand, &T::short_hand, &T::tip_hand, nullptr, "hand", 'H', "hand"},
        {&T::name_zoom, &T::short_zoom, &T::tip_zoom, nullptr, "zoom", 'Z', "zoom-in"},
    }};
    return table;
}

const Entry& entry(Tool tool) {
    // A number outside the enum can still be cast to Tool. Such a value, 40 for instance, gets row
    // 13, the brush, instead of reading past the table.
    return catalogue()[std::uint8_t(tool) < tool_count ? std::uint8_t(tool) : 13];
}

}  // namespace

ToolInfo tool_info(Tool tool) {
    const Entry& e = entry(tool);
    const T& t = l10n::tools();
    // The values go in by position, so they must follow the field order of ToolInfo. The alias
    // starts empty and is filled below when there is one.
    ToolInfo info{t.*e.name, t.*e.short_label, t.*e.tooltip, e.shortcut, std::nullopt, e.icon};
    // A null member pointer must not be read through. The move tool has none, so its alias stays
    // empty and a caller can leave out that line.
    if (e.alias) info.alias = t.*e.alias;
    return info;
}

std::string_view tool_key(Tool tool) {
    // The view points at a string literal, so it stays valid for as long as the program runs and
    // may be kept.
    return entry(tool).key;
}

bool is_basic_tool(Tool tool) {
    // A plain search through the short list. False means only that the tool is not offered in the
    // basic mode: red eye gives false, yet can still be the active tool.
    return std::find(basic_tools.begin(), basic_tools.end(), tool) != basic_tools.end();
}

std::optional<Tool> tool_for_task(std::uint8_t task) {
    // The task number is the index, so the order is fixed by the start screen's numbering: 0 gives
    // paint select, 1 and 6 remove spots, 5 text, and 2, 3, 4 and 7 move.
    static constexpr std::array<Tool, 8> tools{Tool::paint_select, Tool::remove_spots, Tool::move,
                                               Tool::move,         Tool::move,         Tool::text,
                                               Tool::remove_spots, Tool::move};
    // Checked before the lookup, since the array does not check its index. The number is unsigned,
    // so the upper end is the only one to test: 7 is the last task and 8 gives none.
    if (task >= tools.size()) return std::nullopt;
    return tools[task];
}

}  // namespace corvel_app::editor
