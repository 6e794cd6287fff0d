#pragma once
// Step operations the sheets share with the commands: a filter on the active layer of a
// snapshot (the filter sheet's preview and Apply, Repeat Last Filter) and the snapshot's
// selection stored as a new saved selection (tasks/saved_selection_step.h, where the Select
// menu reaches it too). Each touches only the document it is given.
#include <string>

#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/saved_selection_step.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"

namespace corvel_app::editor::handlers {

// The filter on the snapshot's active layer (its mask with `edit_mask`) inside its selection;
// "Choose a layer first." without an active layer, the engine's refusals passed on.
tasks::StepOperation filter_step_operation(ops::filters::AnyFilter filter,
                                           ops::filters::FilterColours colours, bool edit_mask);
// The editor's main and second colour in the picture's colour mode.
ops::filters::FilterColours filter_colours(const Editor& editor, const raster::Document& doc);

}  // namespace corvel_app::editor::handlers
