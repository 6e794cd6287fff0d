#pragma once
// The lasso's outline, which the Patch tool also draws while it has no selection to patch.
#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor {

// The outline takes the pointer's point once it lies over 1.5 canvas pixels from the last one.
void extend_lasso(LassoDrag& drag, PicturePoint at, double zoom);
// The closed outline combined with the selection by the drag's mode, one step; an outline of
// two points or fewer deselects when the mode is a plain new selection.
void close_lasso(const ToolContext& context, const LassoDrag& drag);
void lasso_overlay(const LassoDrag& drag, CanvasOverlay& overlay);

}  // namespace corvel_app::editor
