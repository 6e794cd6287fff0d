#pragma once
// Pointer moves and releases over the canvas: they move the view, advance strokes, track every
// drag gesture of the tools and commit the finished gesture as one step. Positions are canvas
// pixels. UI thread only.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void canvas_pointer_move(Editor& editor, double x, double y, const Modifiers& modifiers);
void canvas_pointer_up(Editor& editor, const Modifiers& modifiers);

}  // namespace corvel_app::editor
