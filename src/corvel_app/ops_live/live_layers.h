#pragma once
// Text and shape layers that stay editable: their specs live in the layer's "qvlx" record and
// their pixels are rendered from them. Creating, rendering again, and moving and scaling the
// specs with the picture.
#include <cstdint>
#include <optional>

#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "records/layer_extra.h"

namespace corvel_app::ops {

// A text layer above the anchor (or on top); its id. Refused with too_large when the rendered
// text would be wider or taller than a picture may be.
EditResult<std::uint32_t> add_text_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                                         const records::TextSpec& spec);
std::uint32_t add_shape_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                              const records::ShapeSpec& spec);

// Render the layer again from the new spec, which replaces the old one. Refused when the layer
// is gone (choose_layer_first) or has its all lock (layer_locked).
EditStatus rerender_text_layer(raster::Document& doc, std::uint32_t id, records::TextSpec spec);
EditStatus rerender_shape_layer(raster::Document& doc, std::uint32_t id, records::ShapeSpec spec);
// Every live layer from its own spec (text first when a record holds both); refusals skipped.
void rerender_live_layers(raster::Document& doc);

// Specs and guides follow a change of the canvas: p becomes (p + offset) * scale per axis; sizes
// scale by the smaller factor.
void transform_vector_layers(raster::Document& doc, double ox, double oy, double sx, double sy);
void offset_shape_spec(records::ShapeSpec& spec, double dx, double dy);

// The layer name of a text: its first line, at most 40 characters; "Text" when blank.
std::string text_layer_name(const std::string& text);

}  // namespace corvel_app::ops
