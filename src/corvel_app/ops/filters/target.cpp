/*
 * Finds the plane an edit of a layer may write into, or the refusal that explains why there is
 * none. The checks run in order, so the first that applies is the one reported; the pointer
 * returned leads into the document and lives no longer than the layer's content.
 */
#include "corvel_app/ops/filters/target.h"

#include "records/layer_extra.h"

namespace corvel_app::ops::filters {

common::Result<raster::TiledImage*, EditRefusal> paint_target(raster::Document& doc,
                                                               std::uint32_t layer_id,
                                                               bool edit_mask) {
    raster::Layer* layer = doc.layer_by_id_mut(layer_id);
    if (!layer) return common::err(EditRefusal::choose_layer_first);
    if (layer->locks.all) return common::err(EditRefusal::layer_locked);
    // Comes before the pixel lock, which therefore does not stop an edit of the mask.
    if (edit_mask) {
        if (!layer->mask) return common::err(EditRefusal::nothing_to_change);
        return &layer->mask->image;
    }
    if (layer->locks.pixels) return common::err(EditRefusal::layer_locked);
    if (auto* px = std::get_if<raster::PixelContent>(&layer->kind)) {
        // A pixel layer with a shape on record is refused like the other layers drawn from
        // settings.
        const auto extra = records::read_layer_extra(layer->kept_blocks);
        if (extra && extra->shape) return common::err(EditRefusal::drawn_from_settings);
        return &px->image;
    }
    if (layer->is_group()) return common::err(EditRefusal::group_has_no_pixels);
    if (std::holds_alternative<raster::AdjustmentContent>(layer->kind) ||
        std::holds_alternative<raster::KeptAdjustmentContent>(layer->kind))
        return common::err(EditRefusal::adjustment_layer);
    return common::err(EditRefusal::drawn_from_settings);
}

}  // namespace corvel_app::ops::filters
