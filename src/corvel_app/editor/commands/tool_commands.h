#pragma once
// Enter and Escape on the canvas.
#include "corvel_app/editor/commands/canvas_input.h"

namespace corvel_app::editor {

// Finishes what the tool has under way: the free transform, the crop, the polygon.
void finish_tool(const CanvasInput& input);
// Abandons it; with nothing under way drops the collected points, else the selection.
void cancel_tool(const CanvasInput& input);

}  // namespace corvel_app::editor
