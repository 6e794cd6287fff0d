#pragma once
// What the view renderer's sources share: a level 0 view tile, the table road of a faded or
// adjusted photo that it takes, and the steps both take to the shown bytes. Inside the raster
// library only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "raster/view_level.h"
#include "raster/view_render.h"

namespace raster::view_detail {

// The tile's view bytes; with `rows` under 256, only its top rows are composited and the rest
// stays zeros. Without `look_up`, never from a table of looked_up_tile (the table's own probe).
ViewTile render_level0(ViewCache& cache, const Document& doc, std::int32_t col, std::int32_t row,
                       const ViewRenderOptions& options, bool look_up = true,
                       std::uint32_t rows = 256);

// The tile of a picture that is one opaque 8-bit RGB layer at any opacity under adjustments
// that keep the channels apart (a Levels or Curves layer over a photo, or the photo faded): a
// view byte is then a function of the layer's byte in its channel, so a table made by drawing
// every byte through the compositor once gives the very bytes the composite gives, at the cost
// of a lookup a sample. Through a transform between RGB profiles (a wide-gamut photo) a
// composited colour is still a function of its channel's byte, and the table gives the linear
// light the screen's road reads for it, the road's mixing of the channels following: the same
// bits again, without compositing. None where any of that does not hold.
// With `through`, the transform the colours go to the screen by.
std::optional<ViewTile> looked_up_tile(ViewCache& cache, const Document& doc, std::int32_t col,
                                       std::int32_t row, const ViewRenderOptions& options,
                                       const ColourTransform* through);

// The tile `key` of reduced_document(doc, level, kept) and nothing else (raster/view_level.h): a
// document of the reduced size whose images hold that one tile, of which only the quarters whose
// bit is set in `quarters` (quarter i at column i & 1, row i >> 1) are reduced from the layers'
// pixels. Its composite at the tile is the reduced document's there, for each pixel reads only
// its own.
// With `whole_only`, `kept` lends only the images it holds reduced whole; no tile's reduction is
// made or kept there.
std::optional<Document> reduced_document_tile(const Document& doc, std::uint32_t level, TileKey key,
                                              std::uint8_t quarters, LevelReductions* kept,
                                              bool whole_only = false);

// The samples of a whole tile of an 8-bit RGBA image whose every pixel is opaque; none else.
std::shared_ptr<const SampleBuffer> opaque_tile_samples(const TiledImage& image, std::int32_t col,
                                                        std::int32_t row);

// The colours of `count` rgb pixels (premultiplied, alpha fourth) divided by their alpha, three
// floats a pixel, on the widest lanes there are: how many of them it did, the rest left to the
// caller.
std::size_t unpremultiplied_colours_lanes(const float* p, float* colour, std::size_t count);

// Screen colours under the coverages at `alpha` (`stride` floats apart) as view bytes.
void shown_colour_bytes(const float* rgb, const float* alpha, std::size_t stride, std::uint8_t* out,
                        std::size_t count);

}  // namespace raster::view_detail
