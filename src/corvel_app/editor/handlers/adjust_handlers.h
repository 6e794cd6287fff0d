#pragma once
// The adjustment controls: the properties panel's sliders, reset button and curve of an
// adjustment layer, and Apply of the adjustment sheet (straight onto the active layer's pixels,
// as a direct correction, or as a new adjustment layer). Each ends in one history step, one
// sticky refusal, or nothing. UI thread only; no Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::handlers {

using panels::AnyAdjustment;

// Makes `value` the adjustment of the shown tab's adjustment layer `layer_id`, as the step
// "Adjust" merged with that layer's slider and curve changes of the last 0.6 s. Refuses a
// direct correction ("There is nothing to change here.") and an id that names no
// adjustment layer ("Choose a layer first.").
void set_adjustment_layer_setting(DocumentEditing& editor, std::uint32_t layer_id,
                                  const AnyAdjustment& value);
// The same as a step of its own, which the next slider change does not merge into.
void reset_adjustment_layer(DocumentEditing& editor, std::uint32_t layer_id,
                            const AnyAdjustment& value);
// Cleaned points replace the first curve of the Curves layer `layer_id`, merged like a
// slider change; any other layer is refused ("Choose a layer first.").
void set_layer_curve(DocumentEditing& editor, std::uint32_t layer_id,
                     std::vector<records::CurvePoint> points);

// The panel's slider of setting `index` moved to `value` on the adjustment the panel showed for
// `layer_id` when it was built. Drags on one layer within 0.6 s share one step.
void adjustment_slider_moved(DocumentEditing& editor, std::uint32_t layer_id,
                             const AnyAdjustment& shown, unsigned index, float value);
// The panel's curve editor handed in its points: cleaned, then committed like a slider.
void layer_curve_edited(DocumentEditing& editor, std::uint32_t layer_id,
                        std::vector<records::CurvePoint> points);

// The label the adjustment sheet's step carries: the adjustment's menu name, or the name of
// the direct correction.
std::string adjustment_step_label(const AnyAdjustment& value);

// The sheet's operation, for a step job or an immediate step: a direct correction of the active
// layer's pixels (colour pictures only), the adjustment applied to them, or with `as_layer` a
// new adjustment layer above the active one that becomes the active layer. With `view_copies`
// (a preview to be shown), new 8-bit tiles carry the view's shrunk copies
// (ops::apply_adjustment_to_layer).
tasks::StepOperation adjustment_step_operation(const AnyAdjustment& value, bool as_layer,
                                               bool view_copies = false);

// Apply of the adjustment sheet. An adjustment layer is made at once; pixel changes use the
// sheet's waiting preview result when it is still current, and otherwise run as a step job
// on `jobs` with "Applying {step}…" showing.
void apply_adjustment_sheet(DocumentEditing& editor, const AnyAdjustment& value, bool as_layer,
                            tasks::StepJobs& jobs, tasks::StepJobHost& host,
                            std::optional<tasks::StepResult> stored_preview,
                            std::uint64_t preview_change_count);

}  // namespace corvel_app::editor::handlers
