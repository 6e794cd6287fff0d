// A queued change reads the tab as the change before it left it, so each is a step of its own.
#include "corvel_app/editor/layer_queue_part.h"

#include <algorithm>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/refusal.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/layer_edit_texts.h"
#include "records/layer_extra.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

namespace {

// The colour a shape's fill gets when it is switched on without a colour being given.
constexpr records::Rgb new_shape_fill{0.23f, 0.51f, 0.96f};

}  // namespace

// Only stores the change and announces it. Nothing is checked here: whether the tab and layer
// still fit is decided in apply_layer_ops.
void LayerQueuePart::queue_layer_op(LayerOp op) {
    pending_.push_back(std::move(op));
    s_.changes.announce(ChangeKind::layers);
}

// False without a tab, so a queued toggle then asks for true, which set_mask_editing ignores for
// the same reason.
bool LayerQueuePart::mask_editing() const {
    const DocumentTab* tab = s_.documents.current_tab();
    return tab && rows_.of(tab->id).mask_editing;
}

void LayerQueuePart::set_mask_editing(bool on) {
    const DocumentTab* tab = s_.documents.current_tab();
    if (!tab) return;
    // The mask's row and the brush it brings reach the views as one change.
    ChangeSignal::Hold one = s_.changes.hold();
    rows_.of(tab->id).mask_editing = on;
    // Only turning mask editing on can change the tool. Turning it off leaves the Brush active
    // rather than bringing the earlier tool back.
    if (on && !tool_is(s_.tools.active_tool(), tools::kind::paints))
        s_.tools.store_active_tool(Tool::brush);
    s_.changes.announce(ChangeKind::layers);
}

void LayerQueuePart::select_plane(std::string label, Selection plane) {
    // The layer row that asked shows again also when the plane changes nothing.
    s_.selection.replace_shown_selection(std::move(label), std::move(plane), true);
}

void LayerQueuePart::toggle_group_fold(std::uint32_t id) {
    if (const DocumentTab* tab = s_.documents.current_tab()) {
        std::set<std::uint32_t>& folded = rows_.of(tab->id).folded_groups;
        // erase returns how many entries it removed: 1 means the group was folded and is now
        // unfolded, 0 means it was not, so it is folded now.
        if (!folded.erase(id)) folded.insert(id);
    }
    s_.changes.announce(ChangeKind::layers);
}

// Runs the queue against the live tab, looking the tab and its active layer up again for each
// change. A return inside the visitor ends that one change only; the loop goes on with the next.
void LayerQueuePart::apply_layer_ops() {
    // The queue is taken out before the loop, so a change queued while these are applied lands in
    // the emptied pending_ and waits for the next pass instead of disturbing this iteration.
    std::vector<LayerOp> queue_ops = std::move(pending_);
    pending_.clear();
    DocumentEditing& editor = s_.documents;
    const auto& t = l10n::layer_edit();
    for (LayerOp& op : queue_ops) {
        DocumentTab* tab = editor.current_tab();
        // Without a tab or an active layer the change is dropped, not kept for later. This also
        // holds for changes that carry their own layer id.
        if (!tab || !tab->active_layer) continue;
        const std::uint32_t active = *tab->active_layer;
        // Edits go to a fresh clone made from the tab's current document, which already holds the
        // steps committed earlier in this pass. Leaving without commit discards them.
        auto clone = [&] { return tab->document().shallow_clone(); };
        auto refuse = [&](EditRefusal why) { sticky_refusal(editor, ops::edit_refusal_text(why)); };
        auto commit = [&](std::string_view label, raster::Document doc) {
            editor.commit_document(std::string(label), std::move(doc),
                                   {tab->active_layer, tab->selection}, std::nullopt);
        };
        std::visit(
            [&](auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, layer_op::ToggleClip>) {
                    raster::Document doc = clone();
                    if (auto r = ops::toggle_clipping(doc, active); !r)
                        refuse(r.error());
                    else
                        commit(t.show_inside_below, std::move(doc));
                } else if constexpr (std::is_same_v<T, layer_op::TogglePaintLock> ||
                                     std::is_same_v<T, layer_op::TogglePositionLock>) {
                    raster::Document doc = clone();
                    raster::Layer* layer = doc.layer_by_id_mut(active);
                    if (!layer) return refuse(EditRefusal::choose_layer_first);
                    // A reference, so the flip below writes to the cloned layer's own lock. Both
                    // locks share this path and the same step label.
                    bool& lock = std::is_same_v<T, layer_op::TogglePaintLock>
                                     ? layer->locks.pixels
                                     : layer->locks.position;
                    lock = !lock;
                    commit(t.lock, std::move(doc));
                } else if constexpr (std::is_same_v<T, layer_op::ToggleMaskEditing>) {
                    // Switches the tab's flag, not the document, so no clone or commit is made.
                    set_mask_editing(!mask_editing());
                } else if constexpr (std::is_same_v<T, layer_op::ToggleMask>) {
                    raster::Document doc = clone();
                    raster::Layer* layer = doc.layer_by_id_mut(active);
                    if (!layer) return refuse(EditRefusal::choose_layer_first);
                    if (layer->mask) layer->mask->enabled = !layer->mask->enabled;
                    commit(t.mask, std::move(doc));
                } else if constexpr (std::is_same_v<T, layer_op::MaskToSelection>) {
                    // Reads the tab's document without a clone, since the mask is only looked at
                    // and the selection has its own road to a step.
                    const raster::Layer* layer = raster::find_layer_by_id(tab->document(), active);
                    if (!layer || !layer->mask) return;
                    // The selection is the mask's grey plane itself, sharing its tiles.
                    select_plane(std::string(t.select), layer->mask->image);
                } else if constexpr (std::is_same_v<T, layer_op::ToggleAdjustmentSetting>) {
                    if (o.direct) return refuse(EditRefusal::nothing_to_change);
                    raster::Document doc = clone();
                    raster::Layer* layer = doc.layer_by_id_mut(o.layer_id);
                    // A stale id may name a layer of another kind by now: its pixels stay.
                    if (!layer || !std::holds_alternative<raster::AdjustmentContent>(layer->kind))
                        return refuse(EditRefusal::choose_layer_first);
                    // Both functions are needed: one reads the rows, the other builds the changed
                    // adjustment.
                    if (!adjustment_rows_.values || !adjustment_rows_.set) return;
                    const std::vector<float> rows = adjustment_rows_.values(o.adjustment);
                    // A row above 0.5 counts as on and goes to 0, anything else goes to 1: a row
                    // of 1 gives 0, a row of 0.2 gives 1. A setting beyond the rows is not read
                    // and counts as off, giving 1.
                    const float value = o.setting < rows.size() && rows[o.setting] > 0.5f ? 0 : 1;
                    records::Adjustment changed =
                        adjustment_rows_.set(o.adjustment, std::size_t(o.setting), value);
                    raster::AdjustmentContent content;
                    // The kind is the index of the adjustment stored beside it, so the two have to
                    // be set together.
                    content.kind = std::uint8_t(changed.index());
                    content.adjustment =
                        std::make_shared<const records::Adjustment>(std::move(changed));
                    layer->kind = std::move(content);
                    commit(t.adjust, std::move(doc));
                } else if constexpr (std::is_same_v<T, layer_op::SetGradientStyle>) {
                    raster::Document doc = clone();
                    raster::Layer* layer = doc.layer_by_id_mut(o.layer_id);
                    if (!layer) return refuse(EditRefusal::choose_layer_first);
                    // The fill pointer is tested before it is looked into, as a fill layer may
                    // hold none. Only a gradient is restyled; another fill stays as it is.
                    if (auto* fill = std::get_if<raster::FillContent>(&layer->kind);
                        fill && fill->fill)
                        if (const auto* g = std::get_if<raster::Gradient>(fill->fill.get())) {
                            // The stored fill is const and shared through its pointer, so the
                            // gradient is copied, changed and put behind a new pointer. Other
                            // holders of the old fill keep the old style.
                            raster::Gradient styled = *g;
                            // Capped so that the cast stays within 0 to 4: a style of 9 becomes 4.
                            styled.kind = raster::GradientKind(std::min<std::uint8_t>(o.style, 4));
                            fill->fill = std::make_shared<const raster::Fill>(std::move(styled));
                        }
                    commit(t.change_fill, std::move(doc));
                } else {
                    // The remaining changes, a shape's kind and its colours, both edit the shape
                    // description and then draw the layer anew from it.
                    raster::Document doc = clone();
                    const raster::Layer* layer = raster::find_layer_by_id(doc, o.layer_id);
                    std::optional<records::LayerExtra> extra =
                        layer ? records::read_layer_extra(layer->kept_blocks) : std::nullopt;
                    // Covers three cases at once: the layer is gone, it has no extra records, or
                    // those records describe no shape.
                    if (!extra || !extra->shape) return refuse(EditRefusal::choose_layer_first);
                    // Edited as a copy; the layer takes the new description only through
                    // rerender_shape_layer, so description and pixels change together.
                    records::ShapeSpec spec = *extra->shape;
                    if constexpr (std::is_same_v<T, layer_op::SetShapeKind>) {
                        spec.kind = records::ShapeKind(std::min<std::uint8_t>(o.kind, 4));
                    } else {
                        auto& slot = o.slot == 0 ? spec.fill : spec.stroke;
                        // A given colour is set as it is. Without one the slot toggles: a present
                        // colour is removed, an absent one comes back as the default fill or, for
                        // the stroke, black.
                        if (o.colour)
                            slot = *o.colour;
                        else if (slot)
                            slot.reset();
                        else
                            slot = o.slot == 0 ? new_shape_fill : records::Rgb{0, 0, 0};
                        // A stroke switched on with no width would not be visible, so it gets a
                        // width of 4; a width above 0 is kept.
                        if (o.slot == 1 && spec.stroke && spec.stroke_width <= 0)
                            spec.stroke_width = 4;
                    }
                    // A failed redraw leaves before the commit, so the tab keeps its shape as it
                    // was and only the refusal is shown.
                    if (auto r = ops::rerender_shape_layer(doc, o.layer_id, std::move(spec)); !r)
                        return refuse(r.error());
                    commit(t.change_shape, std::move(doc));
                }
            },
            op);
    }
}

}  // namespace corvel_app::editor
