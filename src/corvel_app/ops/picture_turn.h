#pragma once
// What follows the canvas when the whole picture turns or is cut: the guides and the saved and
// work paths kept beside the layers, and the text and shape descriptions that no longer match
// turned pixels. The one turn the editor and the replay of recorded actions share.
#include <cstdint>
#include <vector>

#include "raster/document.h"

namespace corvel_app::ops {

// Turns the document (0 clockwise, 1 counter-clockwise, 2 half, 3 mirror left to right, 4 top to
// bottom) with its guides and paths; each layer loses its text and shape descriptions and keeps
// the rest of its kept record. Other kinds change nothing.
void turn_picture(raster::Document& doc, std::uint8_t kind);
// Moves the saved and work paths by (dx, dy), as cutting the canvas at (-dx, -dy) needs (the
// guides move with the layers' descriptions, ops::transform_vector_layers).
void offset_picture_paths(raster::Document& doc, double dx, double dy);
// Each layer's text and shape descriptions dropped, its other kept keys left.
void drop_text_and_shape_specs(raster::LayerList& layers);

}  // namespace corvel_app::ops
