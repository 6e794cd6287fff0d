#pragma once
// Step operations the sheets share with the commands: a filter on the active layer of a
// snapshot (the filter sheet's preview and Apply, Repeat Last Filter) and the snapshot's
// selection stored as a new saved selection (tasks/saved_selection_step.h, where the Select
// menu reaches it too). Each touches only the document it is given.
#include <string>

#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/filter_step.h"
#include "corvel_app/editor/tasks/saved_selection_step.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/layer_tree.h"
#include "raster/morphology.h"

namespace corvel_app::editor::handlers {

// The filter on the snapshot's active layer and the colours it paints with
// (tasks/filter_step.h, where Repeat Last Filter reaches them too).
using tasks::filter_colours;
using tasks::filter_step_operation;

// The numeric sheet's outline and move-and-turn.
//
// A band `width` pixels wide along the snapshot's selection edge, painted in `colour` (channel
// values of the picture's mode and an alpha) into the active layer (its mask with
// `edit_mask`). The selection stays; the redraw covers the band. A selection with no pixel
// inside the picture changes nothing; no active layer or no selection refuses.
tasks::StepOperation stroke_step_operation(float width, raster::StrokePosition position,
                                           std::vector<float> colour, bool edit_mask);
// The layer scaled by (sx, sy) about (cx, cy), turned there by `degrees` (clockwise on screen),
// then moved by (dx, dy): the map handed to `ops::transform_layer`.
ops::Matrix3 move_and_turn_matrix(double cx, double cy, double dx, double dy, double sx, double sy,
                                  double degrees);
// The point a layer turns and scales about: the middle of its own visible pixels, or of the
// canvas for a layer without pixels of its own (a group, an empty or an unknown layer).
std::array<double, 2> move_and_turn_centre(const raster::Document& doc, std::uint32_t layer_id);
// `ops::transform_layer` of the snapshot's active layer through `m`; the selection stays.
tasks::StepOperation transform_step_operation(ops::Matrix3 m);

}  // namespace corvel_app::editor::handlers
