#pragma once
// The refusals of edits on a layer and the plane an edit of a layer writes into. The image
// operations own the shared versions; until their library is in the build these stand in
// with the same kinds and rules, behind this one header.
#include <cstdint>

#include "common/result.h"
#include "raster/document.h"

namespace corvel_app::ops::filters {

// Numbered as the editor's refusal kinds.
enum class EditRefusal : std::uint8_t {
    layer_locked = 0,  // "The layer is locked. Unlock it in the Layers tab first."
    drawn_from_settings = 1,  // "This layer is drawn from its settings. Turn it into pixels ..."
    group_has_no_pixels = 2,  // "A group has no pixels of its own. Choose a layer inside it."
    adjustment_layer = 3,  // "This is an adjustment layer: it has no pixels to paint on."
    select_area_first = 4,  // "Select an area first."
    last_layer = 5,
    no_layer_below = 6,
    choose_layer_first = 7,  // "Choose a layer first."
    nothing_to_change = 8,    // "There is nothing to change here."
};

// The pixel store (or, with `edit_mask`, the mask) that editing the layer writes into, or why
// the layer cannot be edited.
common::Result<raster::TiledImage*, EditRefusal> paint_target(raster::Document& doc,
                                                               std::uint32_t layer_id,
                                                               bool edit_mask);

}  // namespace corvel_app::ops::filters
