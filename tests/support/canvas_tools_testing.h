#pragma once
// Tests only: what the canvas tools hold, writable, for a test that must plant a state no
// operation of the part makes (a frame at an exact place, a liquify brush beyond its range, a
// gesture flag left on). The program writes it only through the part's own operations, and its
// modules cannot include this folder.
#include "corvel_app/editor/canvas_tools.h"

namespace corvel_app::editor {

struct CanvasToolsTesting {
    static CanvasToolsState& held(CanvasTools& tools) { return tools.held_; }
};

}  // namespace corvel_app::editor
