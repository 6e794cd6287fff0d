#pragma once
// Tests only: what the canvas shows, writable, for a test that must plant a state no operation
// of the canvas refresh makes (the outline's dashes a step short of wrapping). The program
// writes it only through the part's own operations, and its modules cannot include this folder.
#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {

struct CanvasRefreshTesting {
    static CanvasShowState& show(CanvasRefresh& refresh) { return refresh.show_; }
};

}  // namespace corvel_app::editor
