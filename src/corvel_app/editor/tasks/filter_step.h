#pragma once
// A filter run as a step job on the active layer of a snapshot: the one operation behind the
// filter sheet's preview and Apply and the Filter menu's Repeat Last Filter.
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "tools/tool_state.h"

namespace corvel_app::editor::tasks {

// The filter on the snapshot's active layer (its mask with `edit_mask`) inside its selection;
// "Choose a layer first." without an active layer, the engine's refusals passed on. `limits`
// as apply_filter_to_layer takes them (a preview's part on screen, or its stop).
StepOperation filter_step_operation(ops::filters::AnyFilter filter,
                                    ops::filters::FilterColours colours, bool edit_mask,
                                    raster::TileRunLimits limits = {});
// The working main and second colour in the picture's colour mode.
ops::filters::FilterColours filter_colours(const tools::ToolState& tools,
                                           const raster::Document& doc);

}  // namespace corvel_app::editor::tasks
