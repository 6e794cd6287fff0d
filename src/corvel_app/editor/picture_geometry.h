#pragma once
// The editor's names for the picture turn and the path offset of corvel_app/ops/picture_turn.h,
// which the replay of recorded actions shares; and where a straightened crop frame lies.
#include <array>
#include <cstdint>

#include "corvel_app/editor/gesture.h"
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

// A point of the crop box as the straightened crop takes it: turned by the box's angle (degrees;
// clockwise on screen, the picture's y axis pointing down) about the box's centre. An angle that
// is not a finite number turns nothing.
raster::PointF turned_crop_point(const CropBox& box, raster::PointF p);
// The straightened frame's corners, top-left, top-right, bottom-right, bottom-left: the picture
// points that become the corners of the cropped picture.
std::array<raster::PointF, 4> turned_crop_corners(const CropBox& box);
// The rule-of-thirds lines across the straightened frame, each from one side to the opposite:
// the two at one and two thirds of its width, then the two at one and two thirds of its height.
std::array<std::array<raster::PointF, 2>, 4> turned_crop_thirds(const CropBox& box);

}  // namespace corvel_app::editor
