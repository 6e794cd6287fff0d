// The Hand: a press begins the view's pan, the drag the middle button and a held space bar
// also make under any tool, so it stays the canvas tools' own.
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

std::unique_ptr<ToolBehaviour> make_pan_behaviour() {
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.tools.begin_view_pan(p.view_x, p.view_y);
    });
}

}  // namespace corvel_app::editor
