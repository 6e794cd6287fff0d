#pragma once
// The editor's names for the picture turn and the path offset of corvel_app/ops/picture_turn.h,
// which the replay of recorded actions shares.
#include <cstdint>

#include "raster/document.h"

namespace corvel_app::editor {

// Turns the document (0 clockwise, 1 counter-clockwise, 2 half, 3 mirror left to right, 4 top to
// bottom) with its guides and paths; each layer loses its text and shape descriptions and keeps
// the rest of its kept record.
void turn_picture_document(raster::Document& doc, std::uint8_t kind);
// Moves the saved and work paths by (dx, dy), as cutting the canvas at (-dx, -dy) needs (the
// guides move with the layers' descriptions, ops::transform_vector_layers).
void offset_picture_paths(raster::Document& doc, double dx, double dy);
// Moves every store by (-left, -top) and the canvas to the rect's size, with the descriptions,
// guides and paths; `clear` drops the pixels that end outside.
void cut_picture_canvas(raster::Document& doc, const raster::Rect& r, bool clear);
// Each layer's text and shape descriptions dropped, its other kept keys left.
void drop_text_and_shape_specs(raster::LayerList& layers);

}  // namespace corvel_app::editor
