#include "corvel_app/editor/commands/tool_commands.h"

#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/selection_tools.h"
#include "l10n/canvas_tool_texts.h"

namespace corvel_app::editor {

namespace {
// What a press or a key on the canvas shows besides the steps it commits (which announce
// themselves): the gesture's frame over the picture, the tool's state and the status bar.
void notify(Editor& e) {
    e.announce(ChangeKind::overlay | ChangeKind::tool | ChangeKind::window);
}

bool tool_presses(const Editor& e, tools::Press press) {
    return tools::traits(e.tool_state().tool()).press == press;
}
}  // namespace

void finish_tool(Editor& e) {
    using tools::Press;
    if (e.canvas_tools_part().liquify) {
        apply_liquify(e);
    } else if (e.canvas_tools_part().transform) {
        apply_transform(e);
    } else if (tool_presses(e, Press::crop) && e.canvas_tools_part().crop_box) {
        commit_crop(e);
    } else if (tool_presses(e, Press::polygon) &&
               e.canvas_tools_part().polygon_points.size() >= 3) {
        close_polygon_selection(e);
    } else if (tool_presses(e, Press::pen) && e.canvas_tools_part().pen_points.size() >= 2) {
        finish_pen_path(e, false);
    }
    notify(e);
}

void cancel_tool(Editor& e) {
    if (e.canvas_tools_part().liquify) {
        cancel_liquify(e);
        return;
    }
    bool crop_reset = false;
    if (e.canvas_tools_part().transform) {
        e.canvas_tools_part().transform.reset();
        crop_reset = tool_presses(e, tools::Press::crop);
        if (!crop_reset) {
            e.dismiss_preview();
            return;
        }
    } else if (tool_presses(e, tools::Press::crop) && e.canvas_tools_part().crop_box) {
        crop_reset = true;
    }
    if (!crop_reset) {
        if (!e.canvas_tools_part().polygon_points.empty() ||
            !e.canvas_tools_part().pen_points.empty() || e.canvas_tools_part().path_edit) {
            e.change_canvas_tools([](CanvasToolsState& part) {
                part.polygon_points.clear();
                part.pen_points.clear();
                part.path_edit.reset();
            });
        } else if (const Editor::Tab* tab = e.current_tab(); tab && tab->selection) {
            apply_selection_change(e, std::string(l10n::canvas_tools().step_deselect),
                                   std::nullopt);
        }
        return;
    }
    crop_box_to_picture_size(e);
    e.dismiss_preview();
}

void swap_colours(ColourEditing& colours) {
    colours.swap_colours();
}

void default_colours(ColourEditing& colours) {
    colours.default_colours();
}

}  // namespace corvel_app::editor
