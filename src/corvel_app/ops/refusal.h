#pragma once
// Why an edit was refused. The caller shows the localised text and changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "raster/pixel_layout.h"
#include "raster/tile_pool.h"

namespace corvel_app::ops {

// Numbered in the order the editor's refusal texts are listed.
enum class EditRefusal : std::uint8_t {
    layer_locked = 0,
    drawn_from_settings = 1,
    group_has_no_pixels = 2,
    adjustment_layer = 3,
    select_area_first = 4,
    last_layer = 5,
    no_layer_below = 6,
    choose_layer_first = 7,
    nothing_to_change = 8,
    too_large = 9,
    colour_pictures_only = 10,
    scratch_full = 11,  // over the memory setting, with no room for more in the scratch folder
};

// The message in the current UI language.
std::string_view edit_refusal_text(EditRefusal r);
// The same, naming what `pool` knows where the message has more to say (the scratch folder).
std::string edit_refusal_message(EditRefusal r, const raster::TilePool* pool);

template <class T>
using EditResult = common::Result<T, EditRefusal>;
using EditStatus = common::Status<EditRefusal>;

}  // namespace corvel_app::ops
