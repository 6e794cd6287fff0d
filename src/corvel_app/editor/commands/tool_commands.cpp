#include "corvel_app/editor/commands/tool_commands.h"

#include "corvel_app/editor/selection_paths_part.h"
#include "l10n/canvas_tool_texts.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

namespace {
bool tool_presses(const CanvasToolRoads& e, tools::Press press) {
    return tools::traits(e.active_tool()).press == press;
}
}  // namespace

void finish_tool(CanvasToolRoads& e) {
    using tools::Press;
    const CanvasToolsState& part = e.canvas_tools_part();
    if (part.liquify) {
        e.canvas_tools().apply_liquify();
    } else if (part.transform) {
        e.canvas_tools().apply_transform();
    } else if (tool_presses(e, Press::crop) && part.crop_box) {
        e.canvas_tools().commit_crop();
    } else if (tool_presses(e, Press::polygon) && part.polygon_points.size() >= 3) {
        e.selection_paths().close_polygon_selection();
    } else if (tool_presses(e, Press::pen) && part.pen_points.size() >= 2) {
        e.selection_paths().finish_pen_path(false);
    }
    e.canvas_input_shown();
}

void cancel_tool(CanvasToolRoads& e) {
    const CanvasToolsState& part = e.canvas_tools_part();
    if (part.liquify) {
        e.canvas_tools().cancel_liquify();
        return;
    }
    bool crop_reset = false;
    if (part.transform) {
        e.canvas_input_state().transform.reset();
        crop_reset = tool_presses(e, tools::Press::crop);
        if (!crop_reset) {
            e.dismiss_preview();
            return;
        }
    } else if (tool_presses(e, tools::Press::crop) && part.crop_box) {
        crop_reset = true;
    }
    if (!crop_reset) {
        if (!part.polygon_points.empty() || !part.pen_points.empty() || part.path_edit) {
            e.change_canvas_tools([](CanvasToolsState& tools) {
                tools.polygon_points.clear();
                tools.pen_points.clear();
                tools.path_edit.reset();
            });
        } else if (const DocumentTab* tab = e.current_tab(); tab && tab->selection) {
            e.selection_paths().change_selection(std::string(l10n::canvas_tools().step_deselect),
                                                 std::nullopt);
        }
        return;
    }
    e.canvas_tools().crop_box_to_picture_size();
    e.dismiss_preview();
}

void swap_colours(ColourEditing& colours) {
    colours.swap_colours();
}

void default_colours(ColourEditing& colours) {
    colours.default_colours();
}

}  // namespace corvel_app::editor
