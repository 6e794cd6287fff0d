/*
 * Builds the red overlay as a copy of the document with one masked fill layer on top, and switches
 * the quick mask for the shown tab. Switching sets the tab's flag, drops the kept overlay and then
 * refreshes; CanvasRefresh builds a new one when tab id or change count differ.
 */
#include "corvel_app/editor/quick_mask.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/colour_convert.h"
#include "raster/fill.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor {

QuickMaskOverlay build_quick_mask_overlay(const raster::Document& document,
                                          const std::optional<Selection>& selection) {
    QuickMaskOverlay out{document.shallow_clone()};
    raster::Document& doc = out.document;
    // Width and height are unsigned; capping them first keeps the casts below from wrapping to
    // negative.
    constexpr std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    const raster::Rect whole{0, 0, std::int32_t(std::min(doc.width, most)),
                             std::int32_t(std::min(doc.height, most))};
    raster::Mask mask;
    // The mask holds where red shows: a pixel selected at 0.25 gets 0.75, which the layer's 0.5
    // opacity makes 0.375 red.
    mask.image = selection ? raster::invert_mask_in_rect(*selection, whole)
                           : raster::TiledImage::new_mask_filled(doc.pool, 1.0f);
    mask.density = 1;
    mask.enabled = true;
    auto fill = std::make_shared<raster::Fill>(
        raster::SolidFill{ops::rgb_to_mode_colour(doc.profile, doc.mode, {0.95f, 0.15f, 0.15f})});
    // Taken from the copy's counter, so the source document's ids do not advance.
    const std::uint32_t id = doc.next_layer_id++;
    raster::Layer layer = raster::Layer::make(id, "quick mask", raster::FillContent{fill});
    layer.opacity = 0.5f;
    layer.fill_opacity = 1.0f;
    layer.visible = true;
    layer.mask = std::move(mask);
    doc.layers.push_back(std::move(layer));
    out.layer_id = id;
    return out;
}

bool SelectionPathsPart::quick_mask_shown() const {
    const DocumentTab* tab = shown_tab();
    return tab && s_.view.tab_views().of(tab->id).quick_mask;
}

void SelectionPathsPart::show_quick_mask(bool shown) {
    const DocumentTab* tab = shown_tab();
    // False from the view means no change, so no refresh follows.
    if (!tab || !s_.view.set_quick_mask(tab->id, shown)) return;
    s_.drop_quick_mask_overlay();
    // The canvas shows the red overlay, or the picture without it; the status bar says which.
    s_.refresh_canvas(ChangeKind::status);
}

}  // namespace corvel_app::editor
