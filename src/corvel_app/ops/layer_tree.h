#pragma once
// Operations on a document's layer tree. Each changes the document it is handed, or refuses and
// leaves it as it was; committing a history step is the caller's business.
#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "raster/transform.h"

namespace corvel_app::ops {

// Row by row, mapping a point of the layer before the change to the point after it.
using Matrix3 = raster::Matrix3;

// Gives the layer the next layer id and puts it directly above the anchor (in the anchor's
// list), or on top of the top-level list without a found anchor. Returns the new id.
std::uint32_t insert_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                           raster::Layer layer);
EditStatus delete_layer(raster::Document& doc, std::uint32_t id);
EditStatus toggle_clipping(raster::Document& doc, std::uint32_t id);
// The list holding the layer; the top-level list when it is not found.
const raster::LayerList& sibling_layers(const raster::Document& doc, std::uint32_t id);
std::optional<std::uint32_t> parent_group_id(const raster::Document& doc, std::uint32_t id);
// The ids of every layer in the list at any depth, groups included, each before its children.
std::vector<std::uint32_t> collect_layer_ids(const raster::LayerList& layers);
// A copy sharing tiles of the layer's pixels, or the composite of the document with all_layers,
// for an unknown layer or one without pixels.
raster::TiledImage layer_pixels_or_merged(const raster::Document& doc, std::uint32_t id,
                                          bool all_layers);
// The plane painting on the layer writes into: its pixels, or its mask with edit_mask.
EditResult<raster::TiledImage*> paint_target(raster::Document& doc, std::uint32_t id,
                                             bool edit_mask);
EditStatus rasterize_layer(raster::Document& doc, std::uint32_t id);
EditStatus offset_layer(raster::Document& doc, std::uint32_t id, std::int32_t dx, std::int32_t dy);
// Where offsetting the layer `id` (as offset_layer does) can change the picture: the union of the
// stored extents of the stores it moves, its children's for a group, found without reading a
// tile. None when a moved layer draws past its stores (a fill, a vector mask) or `id` is absent.
std::optional<raster::Rect> offset_layer_extent(const raster::Document& doc, std::uint32_t id);
// Warps the layer (a group: each child, and the group's own linked mask) through the matrix,
// with its linked mask and its vector mask. On a refusal the document is as it was. Once `stop`
// is asked the pixels come out incomplete: the caller throws such a document away.
EditStatus transform_layer(raster::Document& doc, std::uint32_t id, const Matrix3& m,
                           std::stop_token stop = {});
// Turns the whole picture about its centre, clockwise on screen for a positive angle.
EditStatus rotate_by_degrees(raster::Document& doc, double degrees);
// The size a turn by `degrees` gives a picture of width x height.
std::array<double, 2> rotated_size(std::uint32_t width, std::uint32_t height, double degrees);
// Replaces every layer by one pixel layer "Background" holding the composite; returns its id.
std::uint32_t flatten(raster::Document& doc);

// A vector mask mapped through the affine part of the matrix.
void transform_vector_mask(raster::VectorMask& mask, const Matrix3& m);

}  // namespace corvel_app::ops
