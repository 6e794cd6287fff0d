#pragma once
// The canvas tools as a whole: choosing the active tool, ending or resetting what the tools hold
// between events (the crop frame, the transform, the corners, liquify, the previews), and the
// pixels the sampling tools read. Qt-free; UI thread only.
#include <optional>

#include "corvel_app/editor/tools/tool_table.h"
#include "raster/tiled_image.h"

namespace corvel_app::editor {

class Editor;

// Makes `tool` the active tool: leaving Crop drops its frame, choosing Crop frames the whole
// picture, leaving Point-to-point select forgets its corners. No step.
void select_tool(Editor& editor, Tool tool);
// Ends the gesture without committing it and forgets the crop frame, the transform and the
// collected corners (a tab switch, an open, a revert).
void end_canvas_tools(Editor& editor);
// The tools ended and the previews dropped for another picture on show: the canvas forgets its
// drawn tiles and takes the shown tab's view again.
void reset_tool_states(Editor& editor);
// Drops the previews and redraws the whole picture.
void clear_tool_previews(Editor& editor);
// The pixels the sampling tools read: the active layer's store, or the composite with
// sample_all_layers or a layer without pixels; none without a tab.
std::optional<raster::TiledImage> sample_source(const Editor& editor);

}  // namespace corvel_app::editor
