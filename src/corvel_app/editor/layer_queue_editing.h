#pragma once
// What the layer changes the panels queue need of the hub: the queue's slot, the shown tab's
// mask editing, the selection taken from a layer mask and the document's road for the steps
// they make. Each setter announces its own change. The editor implements it; the queue's
// tasks take this instead of the whole editor. UI thread only.
#include <memory>
#include <string>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

namespace tasks {
struct LayerOpQueue;
}

class LayerQueueEditing {
  public:
    // The queue (editor/tasks/layer_ops.h), made by the tasks at their first use.
    virtual std::shared_ptr<tasks::LayerOpQueue>& layer_ops_part() = 0;
    virtual const std::shared_ptr<tasks::LayerOpQueue>& layer_ops_part() const = 0;
    // A change joined the queue: the window draws its next frame, after which the queue is
    // applied.
    virtual void layer_op_queued() = 0;
    // The shown tab paints into its active layer's mask (true) or into its pixels; while the
    // mask is edited only a tool that paints stays active (another gives way to the Brush).
    virtual bool mask_editing() const = 0;
    virtual void set_mask_editing(bool on) = 0;
    // The shown tab's selection becomes `plane` as it stands, sharing its tiles (a layer mask's
    // grey plane), as the step `label`; the picture redraws with its outline.
    virtual void select_plane(std::string label, Selection plane) = 0;
    // The road of the steps the queued changes make.
    virtual DocumentEditing& document_editing() = 0;

    virtual ~LayerQueueEditing() = default;
};

}  // namespace corvel_app::editor
