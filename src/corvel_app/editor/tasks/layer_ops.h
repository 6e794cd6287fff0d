#pragma once
// The layer changes the panels queue: appended by their controls, applied after the next frame
// in the order they came, each on the step the one before it left.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/layer_queue_editing.h"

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
LayerOpQueue& layer_op_queue(LayerQueueEditing& editor);
// How many changes wait for the next frame.
std::size_t layer_ops_waiting(const LayerQueueEditing& editor);
// Appends `op` to the editor's queue; the window draws its next frame.
void queue_layer_op(LayerQueueEditing& editor, LayerOp op);
// Applies every queued change in one pass, in order, on the shown tab; each change that edits
// the document is a step with the tab's layer and selection kept.
void apply_layer_ops(LayerQueueEditing& editor);

}  // namespace corvel_app::editor::tasks
