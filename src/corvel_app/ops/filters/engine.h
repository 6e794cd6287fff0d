#pragma once
// The filter engine: applies one filter with its values to a picture plane, limited to a
// selection, and to a layer of a document (its pixels or its mask, keeping the alpha of a
// layer whose transparency is locked).
#include <cstdint>
#include <vector>

#include "common/result.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/refusal.h"
#include "raster/colour_mode.h"
#include "raster/document.h"
#include "raster/tile_filters.h"

namespace corvel_app::ops::filters {

// Setting value to unsigned 32 bits: truncated, 0 below zero, saturating above.
std::uint32_t to_u32(float v);

struct FilterColours {
    std::vector<float> main;    // the main colour in the document's colour mode
    std::vector<float> second;  // the second colour
};

// Applies the filter to `image`. The values are repaired first (clamp_filter_values). `width`
// and `height` are the picture's. On a Lab or CMYK plane the kinds whose formula treats each
// channel as an intensity run on its RGB form (through `profile`, or the mode's standard one)
// and only their changed pixels are converted back. `limits` narrows the run to the tiles on
// screen, or stops it when a newer preview supersedes it (then the plane holds a part of the
// result, to be thrown away); a filter that first works a copy of the whole plane works that
// copy whole, and only its last pass is narrowed.
void run_filter(raster::TiledImage& image, const AnyFilter& filter,
                const raster::TiledImage* selection, std::uint32_t width, std::uint32_t height,
                const FilterColours& colours, const raster::SharedProfile& profile = {},
                const raster::TileRunLimits& limits = {});

// Where the filters hold the plane's edges. Content that reaches an edge of the picture is cut
// there by the picture's frame, not ended by its own outline: what lies beyond is unseen, so on
// that side the filters read on as if the plane's last pixels continued and write nothing
// beyond its content. A photo that covers the picture keeps its extent and its opaque border,
// and a flat one stays flat. Sides whose content ends inside the picture are not held: there
// the filters read the transparent surroundings and a blur spreads into them. The rect's
// unheld sides lie at the ends of the 32-bit plane.
raster::Rect held_edges(const raster::TiledImage& image, std::uint32_t width, std::uint32_t height);

// With `limits`, as run_filter says.
common::Status<EditRefusal> apply_filter_to_layer(raster::Document& doc, std::uint32_t layer_id,
                                                  bool edit_mask,
                                                  const raster::TiledImage* selection,
                                                  const AnyFilter& filter,
                                                  const FilterColours& colours,
                                                  const raster::TileRunLimits& limits = {});

// Whether a filter on the layer (its pixels, or with edit_mask its mask) must keep the alpha:
// the layer's transparency is locked. A mask has no alpha to keep; an unknown layer keeps none.
bool alpha_locked(const raster::Document& doc, std::uint32_t layer_id, bool edit_mask);

// The tiles `after` holds otherwise than `before`, in key order, out of every tile either side
// stores: a tile whose content moved away counts though `after` no longer stores it.
std::vector<raster::TileKey> changed_tiles(const raster::TiledImage& after,
                                           const raster::TiledImage& before);

// Puts the alpha of `before` back into every tile that `after` changed (a layer whose
// transparency is locked); a plane of one channel has no alpha and stays as it is.
void restore_alpha(raster::TiledImage& after, const raster::TiledImage& before);

}  // namespace corvel_app::ops::filters
