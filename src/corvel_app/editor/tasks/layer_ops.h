#pragma once
// The layer changes the panels queue: appended by their controls, applied after the next frame
// in the order they came, each on the step the one before it left.
#include <optional>
#include <string>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::tasks {

// Appends `op` to the editor's queue; the editor redraws.
void queue_layer_op(Editor& editor, LayerOp op);
// Applies every queued change in one pass, in order, on the shown tab.
void apply_layer_ops(Editor& editor);
// Commits an edited copy of the tab's current step with the tab's layer and selection kept.
void commit_layer_change(Editor& editor, Editor::Tab& tab, std::string label,
                         raster::Document document, std::optional<IntRect> changed);

}  // namespace corvel_app::editor::tasks
