#pragma once
// Enter and Escape on the canvas, and the two colour commands.
#include "corvel_app/editor/colour_editing.h"
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

// Finishes what the tool has under way: the free transform, the crop, the polygon.
void finish_tool(Editor& editor);
// Abandons it; with nothing under way drops the collected points, else the selection.
void cancel_tool(Editor& editor);
void swap_colours(ColourEditing& colours);
void default_colours(ColourEditing& colours);

}  // namespace corvel_app::editor
