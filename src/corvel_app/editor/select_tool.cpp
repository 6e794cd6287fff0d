// Choosing the active tool, wherever the choice comes from.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void Editor::select_tool(Tool chosen) {
    using tools::Press;
    const Press now = tools::traits(tool_state().tool()).press, next = tools::traits(chosen).press;
    if (now == Press::crop && next != Press::crop) crop_box.reset();
    if (next != Press::polygon) polygon_points.clear();
    tool_state().set_tool(chosen);
    if (next == Press::crop && !crop_box)
        if (const Tab* tab = current_tab())
            crop_box =
                CropBox{0, 0, double(tab->document().width), double(tab->document().height), 0};
    focus_canvas_pending = true;
    // The crop frame and the corners may have come or gone with the tool.
    announce(ChangeKind::tool | ChangeKind::overlay | ChangeKind::window);
}

}  // namespace corvel_app::editor

namespace corvel_app::editor {

void Editor::end_canvas_tools() {
    gesture.reset();
    gesture_active = false;
    middle_pan = false;
    crop_box.reset();
    transform.reset();
    polygon_points.clear();
    liquify.reset();
}

}  // namespace corvel_app::editor
