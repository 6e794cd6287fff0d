/*
 * Keeps the fixed facts about every tool in one compile-time table and answers questions about a
 * tool from its row. traits finds a row by the tool's number, and the text, key and basic-tool
 * queries go through it, while tool_by_key searches the rows the other way round, from key to
 * tool. Texts are held as member pointers rather than strings, so the table can be constexpr and
 * tool_info reads the wording from l10n::tools() at the time of the call. Nothing here changes at
 * run time.
 */
#include "corvel_app/editor/tools/tool_table.h"

namespace corvel_app::editor::tools {
namespace {

using T = l10n::ToolTexts;
using C = l10n::ChromeTexts;
using P = Press;
using U = Cursor;
using O = OptionSet;
using namespace kind;

// A paint stroke that paints masks and the quick mask as it is, with its outline and the
// opacity the digit keys set.
constexpr std::uint16_t brush_like = stroke | paints | outline | opacity;

// The key is what identifies a tool as text and must stay unique, because tool_by_key stops at the
// first match; it often differs from the enumerator, as with "heal" for Tool::remove_spots. The
// shortcut letter is no such identity: 'M' stands on both rect-select and ellipse-select. A null
// alias means the tool has none. The option set and the flags at the end of a row also steer
// tool_numbers and tool_toggles: dropping strength from "blur", for instance, would give it the
// plain brush numbers instead of the strength ones.
constexpr std::array<ToolTraits, tool_count> table{{
    {Tool::move, "move", 'V', 0, "move", &T::name_move, &T::short_move, &T::tip_move, nullptr,
     &C::hint_move, P::move_layer, U::open_hand, O::move, basic},
    {Tool::box_select, "rect-select", 'M', 1, "square-dashed", &T::name_box_select,
     &T::short_box_select, &T::tip_box_select, &T::alias_box_select, &C::hint_box_select,
     P::marquee, U::crosshair, O::selection, selects | feathers | basic},
    {Tool::oval_select, "ellipse-select", 'M', 1, "circle-dashed", &T::name_oval_select,
     &T::short_oval_select, &T::tip_oval_select, &T::alias_oval_select, &C::hint_box_select,
     P::marquee, U::crosshair, O::selection, selects | feathers},
    {Tool::freehand_select, "lasso", 'L', 2, "lasso", &T::name_freehand_select,
     &T::short_freehand_select, &T::tip_freehand_select, &T::alias_freehand_select,
     &C::hint_freehand_select, P::lasso, U::crosshair, O::selection, selects | feathers},
    {Tool::point_select, "poly-lasso", 'L', 2, "lasso-select", &T::name_point_select,
     &T::short_point_select, &T::tip_point_select, &T::alias_point_select, &C::hint_point_select,
     P::polygon, U::crosshair, O::selection, selects | feathers},
    {Tool::paint_select, "quick-select", 'W', 3, "wand-sparkles", &T::name_paint_select,
     &T::short_paint_select, &T::tip_paint_select, &T::alias_paint_select, &C::hint_paint_select,
     P::paint_selection, U::crosshair, O::selection, selects | paints | outline | opacity | basic},
    {Tool::similar_select, "wand", 'W', 3, "wand", &T::name_similar_select,
     &T::short_similar_select, &T::tip_similar_select, &T::alias_similar_select,
     &C::hint_similar_select, P::wand, U::crosshair, O::selection, selects},
    {Tool::crop, "crop", 'C', 4, "crop", &T::name_crop, &T::short_crop, &T::tip_crop, nullptr,
     &C::hint_crop, P::crop, U::crosshair, O::crop, basic},
    {Tool::colour_picker, "eyedropper", 'I', 14, "pipette", &T::name_picker, &T::short_picker,
     &T::tip_picker, &T::alias_picker, &C::hint_picker, P::pick_colour, U::pointing_hand, O::none,
     basic},
    {Tool::remove_spots, "heal", 'J', 5, "bandage", &T::name_spots, &T::short_spots, &T::tip_spots,
     &T::alias_spots, &C::hint_spots, P::stroke, U::crosshair, O::brush, brush_like | basic},
    {Tool::patch, "patch", 'J', 5, "squares-intersect", &T::name_patch, &T::short_patch,
     &T::tip_patch, &T::alias_patch, &C::hint_patch, P::patch, U::crosshair, O::none, 0},
    {Tool::red_eye, "red-eye", 'J', 5, "eye", &T::name_red_eye, &T::short_red_eye, &T::tip_red_eye,
     nullptr, &C::hint_red_eye, P::red_eye, U::crosshair, O::red_eye, outline},
    {Tool::clone, "clone", 'S', 5, "stamp", &T::name_clone, &T::short_clone, &T::tip_clone,
     &T::alias_clone, &C::hint_clone, P::clone, U::crosshair, O::brush, brush_like},
    {Tool::brush, "brush", 'B', 6, "paintbrush", &T::name_brush, &T::short_brush, &T::tip_brush,
     nullptr, &C::hint_brush, P::stroke, U::crosshair, O::brush, brush_like | masks | basic},
    {Tool::pencil, "pencil", 'B', 6, "pencil", &T::name_pencil, &T::short_pencil, &T::tip_pencil,
     nullptr, &C::hint_brush, P::stroke, U::crosshair, O::brush, brush_like | masks},
    {Tool::replace_colour, "color-replace", 'B', 6, "replace", &T::name_recolour,
     &T::short_recolour, &T::tip_recolour, &T::alias_recolour, &C::hint_recolour, P::stroke,
     U::crosshair, O::brush, brush_like | pixels},
    {Tool::paint_back, "history-brush", 'Y', 6, "clock", &T::name_paint_back, &T::short_paint_back,
     &T::tip_paint_back, &T::alias_paint_back, &C::hint_paint_back, P::stroke, U::crosshair,
     O::brush, brush_like},
    {Tool::eraser, "eraser", 'E', 7, "eraser", &T::name_eraser, &T::short_eraser, &T::tip_eraser,
     nullptr, &C::hint_eraser, P::stroke, U::crosshair, O::brush, brush_like | masks | basic},
    {Tool::erase_background, "background-eraser", 'E', 7, "brush-cleaning", &T::name_erase_bg,
     &T::short_erase_bg, &T::tip_erase_bg, &T::alias_erase_bg, &C::hint_erase_bg, P::stroke,
     U::crosshair, O::brush, brush_like},
    {Tool::erase_similar, "magic-eraser", 'E', 7, "square-minus", &T::name_erase_similar,
     &T::short_erase_similar, &T::tip_erase_similar, &T::alias_erase_similar,
     &C::hint_erase_similar, P::erase_similar, U::crosshair, O::wand, 0},
    {Tool::gradient, "gradient", 'G', 8, "blend", &T::name_gradient, &T::short_gradient,
     &T::tip_gradient, nullptr, &C::hint_gradient, P::gradient, U::crosshair, O::gradient, opacity},
    {Tool::fill, "bucket", 'G', 8, "paint-bucket", &T::name_fill, &T::short_fill, &T::tip_fill,
     &T::alias_fill, &C::hint_fill, P::fill, U::crosshair, O::fill, opacity},
    {Tool::soften, "blur", 'R', 9, "droplet", &T::name_soften, &T::short_soften, &T::tip_soften,
     nullptr, &C::hint_soften, P::stroke, U::crosshair, O::brush, brush_like | pixels | strength},
    {Tool::sharpen_brush, "sharpen", 'R', 9, "triangle", &T::name_sharpen, &T::short_sharpen,
     &T::tip_sharpen, nullptr, &C::hint_soften, P::stroke, U::crosshair, O::brush,
     brush_like | pixels | strength},
    {Tool::smudge, "smudge", 'R', 9, "droplets", &T::name_smudge, &T::short_smudge, &T::tip_smudge,
     &T::alias_smudge, &C::hint_soften, P::stroke, U::crosshair, O::brush, brush_like | strength},
    {Tool::lighten, "dodge", 'O', 10, "sun", &T::name_lighten, &T::short_lighten, &T::tip_lighten,
     &T::alias_lighten, &C::hint_lighten, P::stroke, U::crosshair, O::brush,
     brush_like | pixels | strength},
    {Tool::darken, "burn", 'O', 10, "moon", &T::name_darken, &T::short_darken, &T::tip_darken,
     &T::alias_darken, &C::hint_lighten, P::stroke, U::crosshair, O::brush,
     brush_like | pixels | strength},
    {Tool::colour_strength, "sponge", 'O', 10, "palette", &T::name_colour_strength,
     &T::short_colour_strength, &T::tip_colour_strength, &T::alias_colour_strength,
     &C::hint_lighten, P::stroke, U::crosshair, O::brush, brush_like | pixels | strength},
    {Tool::pen, "pen", 'P', 13, "pen-tool", &T::name_pen, &T::short_pen, &T::tip_pen, nullptr,
     &C::hint_pen, P::pen, U::crosshair, O::paths, paths},
    {Tool::edit_path_points, "direct-select", 'A', 13, "mouse-pointer-2", &T::name_edit_points,
     &T::short_edit_points, &T::tip_edit_points, &T::alias_edit_points, &C::hint_edit_points,
     P::path_points, U::arrow, O::paths, paths},
    {Tool::add_path_point, "add-point", 'P', 13, "circle-plus", &T::name_add_point,
     &T::short_add_point, &T::tip_add_point, &T::alias_add_point, &C::hint_add_point,
     P::path_points, U::crosshair, O::paths, paths},
    {Tool::delete_path_point, "delete-point", 'P', 13, "minus", &T::name_delete_point,
     &T::short_delete_point, &T::tip_delete_point, &T::alias_delete_point, &C::hint_delete_point,
     P::path_points, U::crosshair, O::paths, paths},
    {Tool::text, "text", 'T', 11, "type", &T::name_text, &T::short_text, &T::tip_text, nullptr,
     &C::hint_text, P::text, U::text_beam, O::text, basic},
    {Tool::shapes, "shape", 'U', 12, "shapes", &T::name_shapes, &T::short_shapes, &T::tip_shapes,
     nullptr, &C::hint_shapes, P::shape, U::crosshair, O::shapes, basic},
    {Tool::hand, "hand", 'H', 15, "hand", &T::name_hand, &T::short_hand, &T::tip_hand, nullptr,
     &C::hint_hand, P::pan, U::open_hand, O::view, 0},
    {Tool::zoom, "zoom", 'Z', 16, "zoom-in", &T::name_zoom, &T::short_zoom, &T::tip_zoom, nullptr,
     &C::hint_zoom, P::zoom, U::pointing_hand, O::view, 0},
}};

// The rows stand in tool order, so a tool's row is found by its number.
constexpr bool in_tool_order() {
    // The counter is eight bits wide, so tool_count may be at most 255; beyond that it would wrap
    // to 0 before reaching the end.
    for (std::uint8_t i = 0; i < tool_count; ++i)
        if (std::uint8_t(table[i].tool) != i) return false;
    return true;
}
// Makes a misplaced row a build error. Without it traits would quietly return another tool's row,
// with the wrong press action, cursor and options.
static_assert(in_tool_order());

}  // namespace

// Hands out the table itself, not a copy, so references to its rows stay valid for the whole run.
// Walking it visits the tools in the order of their numbers.
const std::array<ToolTraits, tool_count>& tool_table() {
    return table;
}

// Never fails: a number past the last row, such as one cast from 200, gets the brush row. Callers
// can therefore use the reference without a check, but cannot tell from it that the tool was out
// of range.
const ToolTraits& traits(Tool tool) {
    const auto n = std::uint8_t(tool);
    return table[n < tool_count ? n : std::uint8_t(Tool::brush)];
}

// Matches the whole key, case included. Unlike traits it has no fallback: an unknown key gives
// nullopt, and the caller decides which tool to use instead. For a tool in the table, passing the
// result of tool_key here gives the same tool back.
std::optional<Tool> tool_by_key(std::string_view key) {
    for (const ToolTraits& t : table)
        if (t.key == key) return t.tool;
    return std::nullopt;
}

// Joins the row's fixed parts, the shortcut and icon, with the texts its member pointers select.
// The row's hint is not included, since it points into ChromeTexts rather than ToolTexts.
ToolInfo tool_info(Tool tool) {
    const ToolTraits& row = traits(tool);
    const T& t = l10n::tools();
    // The values must follow the member order of ToolInfo. The alias starts out empty and is
    // filled in below only where the row has one.
    ToolInfo info{t.*row.name,  t.*row.short_label, t.*row.tooltip,
                  row.shortcut, std::nullopt,       row.icon};
    // Applying a null member pointer is undefined, so it is tested first. Tool::move has no alias
    // and keeps nullopt, while Tool::box_select gets its text.
    if (row.alias) info.alias = t.*row.alias;
    return info;
}

// An out-of-range tool yields "brush", through the fallback in traits.
std::string_view tool_key(Tool tool) {
    return traits(tool).key;
}

// Membership is set by the basic flag in the tool's row, so it is changed there and not here.
// Among tools that share a letter it can differ: brush has the flag, pencil does not.
bool is_basic_tool(Tool tool) {
    return tool_is(tool, kind::basic);
}

// The task number is used directly as an index, so the order of the list is its meaning, and an
// entry inserted in the middle would shift the tasks after it. Several tasks may lead to one tool:
// 1 and 6 both give remove_spots, and 5 gives text.
std::optional<Tool> tool_for_task(std::uint8_t task) {
    // The size has to grow together with the entries. A place left without one would be
    // value-initialized to the tool numbered 0, Tool::move, and look like a deliberate choice.
    static constexpr std::array<Tool, 8> tools{Tool::paint_select, Tool::remove_spots, Tool::move,
                                               Tool::move,         Tool::move,         Tool::text,
                                               Tool::remove_spots, Tool::move};
    // The bound comes from the list itself, so 7 is the last task accepted and 8 gives nullopt.
    if (task >= tools.size()) return std::nullopt;
    return tools[task];
}

}  // namespace corvel_app::editor::tools
