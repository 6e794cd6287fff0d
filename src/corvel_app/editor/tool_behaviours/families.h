#pragma once
// The behaviours of the tool families, one maker each, for the table that makes them
// (make_tool_behaviour).
#include <memory>

#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor {

std::unique_ptr<ToolBehaviour> make_red_eye_behaviour();
// Colour picker, Fill, Erase similar colour, Similar select, Text and Zoom.
std::unique_ptr<ToolBehaviour> make_pick_colour_behaviour();
std::unique_ptr<ToolBehaviour> make_fill_behaviour();
std::unique_ptr<ToolBehaviour> make_erase_similar_behaviour();
std::unique_ptr<ToolBehaviour> make_wand_behaviour();
std::unique_ptr<ToolBehaviour> make_text_behaviour();
std::unique_ptr<ToolBehaviour> make_zoom_behaviour();
// Point-to-point select, the pen and the path point tools.
std::unique_ptr<ToolBehaviour> make_polygon_behaviour();
std::unique_ptr<ToolBehaviour> make_pen_behaviour();
std::unique_ptr<ToolBehaviour> make_path_points_behaviour();
// Move.
std::unique_ptr<ToolBehaviour> make_move_layer_behaviour();
// The marquee, the lasso and Select by painting.
std::unique_ptr<ToolBehaviour> make_marquee_behaviour();
std::unique_ptr<ToolBehaviour> make_lasso_behaviour();
std::unique_ptr<ToolBehaviour> make_paint_selection_behaviour();
// Crop.
std::unique_ptr<ToolBehaviour> make_crop_behaviour();
// The Hand, Gradient, Shapes and Patch.
std::unique_ptr<ToolBehaviour> make_pan_behaviour();
std::unique_ptr<ToolBehaviour> make_gradient_behaviour();
std::unique_ptr<ToolBehaviour> make_shape_behaviour();
std::unique_ptr<ToolBehaviour> make_patch_behaviour();
// The paint strokes, and Clone's strokes and source.
std::unique_ptr<ToolBehaviour> make_stroke_behaviour();
std::unique_ptr<ToolBehaviour> make_clone_behaviour();

}  // namespace corvel_app::editor
