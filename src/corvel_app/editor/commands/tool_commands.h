#pragma once
// Enter and Escape on the canvas, and the two colour commands.
#include "corvel_app/editor/canvas_tool_roads.h"
#include "corvel_app/editor/colour_editing.h"

namespace corvel_app::editor {

// Finishes what the tool has under way: the free transform, the crop, the polygon.
void finish_tool(CanvasToolRoads& tools);
// Abandons it; with nothing under way drops the collected points, else the selection.
void cancel_tool(CanvasToolRoads& tools);
void swap_colours(ColourEditing& colours);
void default_colours(ColourEditing& colours);

}  // namespace corvel_app::editor
