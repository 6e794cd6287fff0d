#pragma once
// The layer changes the panels queue: appended by their controls, applied after the next frame
// in the order they came, each on the step the one before it left; and the shown tab's mask
// editing those changes switch, with each tab's folded groups (editor/tab_parts.h:
// LayerRowsView). The hub builds it with the commit road, the change signal, the tool state and
// the selection part; each setter announces its own change. UI thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/tab_parts.h"

namespace corvel_app::editor {

class CanvasTools;
class SelectionPathsPart;

struct LayerQueueServices {
    DocumentEditing& documents;  // the shown tab and the road of the steps the changes make
    ChangeSignal& changes;
    CanvasTools& tools;             // the painting tool a mask's editing brings
    SelectionPathsPart& selection;  // the selection a layer mask becomes
};

class LayerQueuePart {
  public:
    explicit LayerQueuePart(LayerQueueServices services) : s_(services) {}

    // Appends `op` to the queue; the window draws its next frame, after which the queue is
    // applied.
    void queue_layer_op(LayerOp op);
    // How many changes wait for the next frame.
    std::size_t layer_ops_waiting() const { return pending_.size(); }
    // Applies every queued change in one pass, in order, on the shown tab; each change that
    // edits the document is a step with the tab's layer and selection kept.
    void apply_layer_ops();

    // The adjustment panel's rows, for the queued toggles of adjustment settings (installed by
    // the panels; unset: a toggle changes nothing).
    const AdjustmentRows& adjustment_rows() const { return adjustment_rows_; }
    void set_adjustment_rows(AdjustmentRows rows) { adjustment_rows_ = std::move(rows); }

    // The shown tab paints into its active layer's mask (true) or into its pixels; while the
    // mask is edited only a tool that paints stays active (another gives way to the Brush).
    bool mask_editing() const;
    void set_mask_editing(bool on);
    // Tab `tab_id` paints into its layer's pixels again, unannounced: the caller's change of the
    // active layer shows it.
    void leave_mask_editing(std::uint32_t tab_id) { rows_.of(tab_id).mask_editing = false; }
    // The shown tab's selection becomes `plane` as it stands, sharing its tiles (a layer mask's
    // grey plane), as the step `label`; the picture redraws with its outline.
    void select_plane(std::string label, Selection plane);
    // The shown tab's group `id` folds in the Layers list, or unfolds when it was folded; not a
    // step. Without a tab the list is only shown again.
    void toggle_group_fold(std::uint32_t id);

    // Each tab's folded groups and mask editing, for reading (the Layers list, the properties).
    const PerTab<LayerRowsView>& layer_rows() const { return rows_; }
    // The tab went, or starts over with a fresh history.
    void forget_tab(std::uint32_t tab_id) { rows_.forget(tab_id); }

  private:
    friend struct TabRecordsTesting;

    LayerQueueServices s_;
    PerTab<LayerRowsView> rows_;
    std::vector<LayerOp> pending_;
    AdjustmentRows adjustment_rows_;
};

}  // namespace corvel_app::editor
