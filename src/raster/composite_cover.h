#pragma once
// Where a composite may start: below a layer whose own opaque pixels cover the whole rect,
// nothing shows, and laying it over zeros gives the bits of laying it over whatever lies below,
// as long as that is finite. So the compositor skips what such a layer covers, and stores a tile
// that the layer alone makes as a copy of the layer's samples.
#include <cstddef>

#include "raster/document.h"

namespace raster {

// The index in doc.layers from which compositing `rect` gives the bits of compositing every
// layer: the highest layer that covers rect's part of the canvas with opaque pixels of its own
// (normal, at full opacity, without masks or visible clipped layers, of 8 or 16 bits), over
// layers that only lay samples between 0 and 1 by the normal over; 0 when there is none, or
// when a layer of the document reads around its pixels.
std::size_t covering_layer(const Document& doc, const Rect& rect);

// The tile composite_all stores under `key` when a covering layer of the document's depth has
// nothing visible above it there: its colour samples with an opaque alpha inside the canvas,
// zeros outside; none when that is not so.
TileRef covering_tile_copy(const Document& doc, TileKey key);

}  // namespace raster
