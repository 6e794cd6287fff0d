#pragma once
// Selecting by colour: a region grown from a clicked pixel (magic wand, bucket), and a soft
// selection by the distance from a colour (colour range).
#include <span>

#include "common/result.h"
#include "raster/raster_ops_error.h"
#include "raster/tiled_image.h"

namespace raster {

// Selection of the pixels of `rect` matching the seed's colour within `tolerance` (0..255 of
// full scale, every channel and alpha), four-connected to the seed when `contiguous`. Empty when
// the seed lies outside `rect`; too_large when the visit state (a byte per pixel of `rect`)
// would exceed the working-memory limit of the source's pool. A selection shaped by a lost tile
// of the source (see TiledImage::read_lost_pixels) carries the loss, as both functions' do.
common::Result<TiledImage, RasterOpError> flood_fill_select(const TiledImage& source,
                                                            std::int32_t seed_x,
                                                            std::int32_t seed_y, float tolerance,
                                                            bool contiguous, bool anti_alias,
                                                            const Rect& rect);

// Full selection within half the tolerance of `target` (the first `count` values, at most the
// mode's colour channels), falling linearly to 0 at the tolerance, scaled by alpha.
TiledImage select_by_colour(const TiledImage& source, std::span<const float> target,
                            std::size_t count, float tolerance, const Rect& rect);

}  // namespace raster
