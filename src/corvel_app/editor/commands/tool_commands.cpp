/*
 * Decides what finishing and cancelling mean from the tool state the canvas tools hold. Both
 * functions test in a fixed order: a running liquify first, then a transform, and only then what
 * the active tool has collected, so that one call settles one thing. Cancelling falls back to the
 * selection when nothing else is left.
 */
#include "corvel_app/editor/commands/tool_commands.h"

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "l10n/canvas_tool_texts.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

namespace {
bool tool_presses(const CanvasInput& e, tools::Press press) {
    return tools::traits(e.tools.active_tool()).press == press;
}

// The sheet's preview put away, the canvas handed the tab's own picture.
void dismiss_preview(DocumentEditing& documents) {
    documents.drop_preview();
    documents.refresh_canvas(std::nullopt);
}
}  // namespace

void finish_tool(const CanvasInput& e) {
    using tools::Press;
    const CanvasToolsState& part = e.tools.held();
    // A polygon needs three points and a pen path two; with fewer, nothing is finished and the
    // points stay. The call at the end runs in every case.
    if (part.liquify) {
        e.tools.apply_liquify();
    } else if (part.transform) {
        e.tools.apply_transform();
    } else if (tool_presses(e, Press::crop) && part.crop_box) {
        e.tools.commit_crop();
    } else if (tool_presses(e, Press::polygon) && part.polygon_points.size() >= 3) {
        e.selection.close_polygon_selection();
    } else if (tool_presses(e, Press::pen) && part.pen_points.size() >= 2) {
        e.selection.finish_pen_path(false);
    }
    e.tools.canvas_input_shown();
}

void cancel_tool(const CanvasInput& e) {
    const CanvasToolsState& part = e.tools.held();
    if (part.liquify) {
        e.tools.cancel_liquify();
        return;
    }
    // Set when the crop box must return to the picture's size: for a crop box alone, and also when
    // a transform is cancelled under a crop tool.
    bool crop_reset = false;
    if (part.transform) {
        e.tools.cancel_transform();
        crop_reset = tool_presses(e, tools::Press::crop);
        if (!crop_reset) {
            dismiss_preview(e.documents);
            return;
        }
    } else if (tool_presses(e, tools::Press::crop) && part.crop_box) {
        crop_reset = true;
    }
    if (!crop_reset) {
        if (!part.polygon_points.empty() || !part.pen_points.empty() || part.path_edit) {
            // Points go before the selection, so dropping both takes two calls.
            e.tools.drop_collected_points();
        } else if (const DocumentTab* tab = e.documents.current_tab(); tab && tab->selection) {
            e.selection.change_selection(std::string(l10n::canvas_tools().step_deselect),
                                         std::nullopt);
        }
        return;
    }
    e.tools.crop_box_to_picture_size();
    dismiss_preview(e.documents);
}

}  // namespace corvel_app::editor
