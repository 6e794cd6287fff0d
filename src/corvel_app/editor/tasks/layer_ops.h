#pragma once
// The layer changes the panels queue: appended by their controls, applied after the next frame
// in the order they came, each on the step the one before it left.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::tasks {

// What the queue keeps on the editor; its hub slot holds it.
struct LayerOpQueue {
    // Appended by the panels' controls (then the editor redraws); applied in one pass, in
    // order, by `apply_layer_ops` once the view has drawn its next frame.
    std::vector<LayerOp> pending;
    // The adjustment panel's rows, for the queued toggles of adjustment settings (installed by
    // the panels).
    AdjustmentRows adjustment_rows;
};

// The editor's queue, made at the first call.
LayerOpQueue& layer_op_queue(Editor& editor);
// How many changes wait for the next frame.
std::size_t layer_ops_waiting(const Editor& editor);
// Appends `op` to the editor's queue; the editor redraws.
void queue_layer_op(Editor& editor, LayerOp op);
// Applies every queued change in one pass, in order, on the shown tab.
void apply_layer_ops(Editor& editor);
// Commits an edited copy of the tab's current step with the tab's layer and selection kept.
void commit_layer_change(Editor& editor, Editor::Tab& tab, std::string label,
                         raster::Document document, std::optional<IntRect> changed);

}  // namespace corvel_app::editor::tasks
