// The tools that collect points with their clicks: Point-to-point select's corners and the pen's
// and the path tools' anchors; a double click closes the outline. What they collect lives with
// the selection and the paths, which show it.
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

std::unique_ptr<ToolBehaviour> make_polygon_behaviour() {
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.selection.add_polygon_point(p.at, p.clicks >= 2);
    });
}

std::unique_ptr<ToolBehaviour> make_pen_behaviour() {
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.selection.pen_tool_click({p.at.x, p.at.y}, p.clicks >= 2, c.zoom);
    });
}

std::unique_ptr<ToolBehaviour> make_path_points_behaviour() {
    // Shift adds to the chosen points; Alt turns a handle on its own.
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.selection.path_tool_press({p.at.x, p.at.y}, p.modifiers.shift, p.modifiers.alt, c.zoom);
    });
}

}  // namespace corvel_app::editor
