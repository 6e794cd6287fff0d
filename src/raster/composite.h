#pragma once
// The compositor: turns a document's layer tree into premultiplied pixels over any rect, or
// into a new image of the whole canvas. Visibility, clipping runs, isolated and pass-through
// groups, masks, opacities, blend modes and adjustment layers all take effect here. It only
// reads the document and may run on many threads at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "raster/document.h"
#include "raster/float_buffer.h"

namespace raster {

// Given a rect, a new premultiplied buffer of what lies below the layer list being composited.
using BackdropSource = std::function<FloatBuffer(const Rect&)>;

// A zero buffer of the rect with the document's colour channels and one alpha.
BackdropSource transparent_backdrop(const Document& doc);

// The merged picture over `rect`, premultiplied; zero outside the canvas.
FloatBuffer composite_rect(const Document& doc, const Rect& rect);
// The same into `b`, whose storage is reused when it is large enough.
void composite_rect_into(const Document& doc, const Rect& rect, FloatBuffer& b);
// The straight merged picture of the whole canvas, in the document's mode, depth and pool.
TiledImage composite_all(const Document& doc);

// Called with each tile of the canvas as composite_all would store it under `key` (none where
// it would store nothing), on the worker that composited it, right after: a caller that only
// reads the picture (counts, sums, a check) does its work while the samples are still in that
// core's cache and keeps no image. Calls run on many threads at once, in no order, each key
// once.
using TileVisitor = std::function<void(TileKey key, const TileRef& tile)>;
void composite_each_tile(const Document& doc, const TileVisitor& visit);
// The same over the tiles of the canvas that meet `rect` only: a picture made band by band.
void composite_each_tile_in(const Document& doc, const Rect& rect, const TileVisitor& visit);

// Lays `layers` (bottom first) onto `backdrop`, a buffer of `rect`.
void composite_layers(FloatBuffer& backdrop, const Document& doc, LayerSpan layers,
                      const BackdropSource& source, const Rect& rect);
// The layer's own pixels over `rect`, premultiplied and weighted by its masks; none when it has
// nothing there.
std::optional<FloatBuffer> render_layer_content(const Document& doc, const Layer& layer,
                                                const Rect& rect);
// Lays the clipped layers onto the base's content (source-atop: the content's alpha stays).
void composite_clip_run(FloatBuffer& content, const Document& doc, const Layer& base,
                        LayerSpan clipped, const Rect& rect);
void apply_adjustment_layer(FloatBuffer& backdrop, const BackdropSource& source, const Layer& layer,
                            const records::Adjustment& adjustment, const Rect& rect,
                            ColourMode mode);

// The margin the compositor composites around a rect for this layer list.
std::int32_t layer_render_margin(LayerSpan layers);

// Merge Down: the layer with `id` into the pixel layer just below it in the same list.
bool merge_layer_pair(Document& doc, std::uint32_t id);

// Whether the layer is a shadows-highlights adjustment (which reads around each pixel).
bool is_shadows_highlights(const Layer& layer);

}  // namespace raster
