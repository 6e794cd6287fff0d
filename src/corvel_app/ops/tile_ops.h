#pragma once
// The per-tile pattern every pixel operation follows: list the tiles a change can touch, compute
// each tile anew on the worker pool from the unchanged plane, weigh the change by a coverage and
// put the new tiles into a copy that replaces the plane once every tile is done.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "common/pool.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "raster/float_buffer.h"
#include "raster/tiled_image.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::ops {

using raster::Document;
using raster::FloatBuffer;
using raster::Rect;
using raster::TiledImage;
using raster::TileKey;

// The tiles whose results are held at once: enough to keep every worker busy, few enough that
// a whole-picture pass never keeps more than a few dozen tiles outside the tile pool.
std::size_t tile_batch_size();

// Computes compute(i) for i in [0, n) on the worker pool, batch by batch, and hands each result
// to sink(i, result) on the calling thread in index order once its batch is done.
template <class R, class Compute, class Sink>
void run_in_batches(std::size_t n, Compute&& compute, Sink&& sink) {
    const std::size_t batch = tile_batch_size();
    std::vector<R> out;
    for (std::size_t b = 0; b < n; b += batch) {
        const std::size_t e = std::min(n, b + batch);
        out.clear();
        out.resize(e - b);
        common::parallel_for(e - b, [&](std::size_t i) { out[i] = compute(b + i); });
        for (std::size_t i = 0; i < e - b; ++i) sink(b + i, std::move(out[i]));
    }
}

// Pixel rect of the whole picture, sides held to the 32-bit limit.
Rect picture_rect(const Document& doc);
using raster::stored_tiles_rect;
// What a coverage plane selects: its content bounds, or, when the plane reads as more than
// nothing where it stores no tile, `everything` (a default of 1.0 selects everything).
Rect coverage_bounds(const TiledImage& coverage, const Rect& everything);
// The plane's samples over one tile's rect.
FloatBuffer read_tile(const TiledImage& image, TileKey key);

// Mixes `fresh` back toward `old`: new = (new - old) * coverage + old per channel; with
// keep_alpha (counted only with more than one channel) the alpha stays the old one. `coverage`
// holds one value per pixel, or is null for 1 everywhere.
void blend_by_coverage(const FloatBuffer& old, FloatBuffer& fresh, const float* coverage,
                       bool keep_alpha);

// Changes one tile's samples in place; `key` says where the tile lies.
using TileChange = std::function<void(FloatBuffer& samples, TileKey key)>;

// The per-tile pattern over the tiles covering `rect`: each tile changed by `change`, weighed by
// the coverage plane (or by `rect` alone without one) and stored into a copy of `target`, which
// is returned; `target` is only read. A coverage that lost a tile leaves its loss on the copy.
TiledImage run_tile_pass(const TiledImage& target, const Rect& rect, const TiledImage* coverage,
                         bool keep_alpha, const TileChange& change);

// The tile a quicker road makes of `key` with the same samples as the pass's own (none where it
// comes out as the default), or no value where that road does not take the tile; `coverage` is
// the tile's weights, or null for 1 everywhere.
using TileShortcut =
    std::function<std::optional<raster::TileRef>(TileKey key, const float* coverage)>;
// run_tile_pass trying `shortcut` first on each tile.
TiledImage run_tile_pass(const TiledImage& target, const Rect& rect, const TiledImage* coverage,
                         bool keep_alpha, const TileChange& change, const TileShortcut& shortcut);

// A direct adjustment of the layer's pixels inside the coverage (or the whole layer). With
// `view_copies` (a preview about to be shown), an 8-bit layer's new opaque tiles carry the
// view's shrunk copies (raster::adjust_tile_u8); a result kept afterwards gives them up.
EditResult<Rect> apply_adjustment_to_layer(Document& doc, std::uint32_t layer_id,
                                           const TiledImage* coverage,
                                           const records::Adjustment& adjustment,
                                           bool view_copies = false);

// Lays the colour (document's mode, one value per colour channel) at `opacity` over the
// covered area of the layer's pixels or, with edit_mask, of its mask.
EditResult<Rect> fill_layer_area(Document& doc, std::uint32_t layer_id, bool edit_mask,
                                 const TiledImage* coverage, const std::vector<float>& colour,
                                 float opacity);

// Makes the covered pixels transparent, or hides them in the mask with edit_mask.
EditResult<Rect> clear_selected_pixels(Document& doc, std::uint32_t layer_id, bool edit_mask,
                                       const TiledImage* coverage);

// The coverage as a plane with default 0: itself, or, when it reads as more than 0 where it
// stores nothing, its samples over the tiles of `rect` stored explicitly.
TiledImage zero_default_coverage(const TiledImage& coverage, const Rect& rect);

}  // namespace corvel_app::ops
