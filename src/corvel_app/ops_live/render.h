#pragma once
// The pixels of live layers: text and shape specs rendered, anti-aliased, into new layer
// images of the document (its mode, depth and pool; one alpha channel; transparent default).
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "records/layer_extra.h"

namespace corvel_app::ops {

raster::TiledImage render_shape_layer_pixels(const raster::Document& doc,
                                             const records::ShapeSpec& spec);
raster::TiledImage render_text_layer_pixels(const raster::Document& doc,
                                            const records::TextSpec& spec);

// The outline a shape spec draws and whether it is closed (fillable).
struct ShapeOutline {
    std::vector<raster::PathElement> path;
    bool closed = false;
};
ShapeOutline shape_outline(const records::ShapeSpec& spec);

// The pixel rect of live-layer bounds grown by `margin`, kept within 4096 pixels of the canvas.
raster::Rect live_pixel_rect(const raster::Document& doc, double x0, double y0, double x1,
                             double y1, double margin);

// Lays `colour` (mode values, then alpha) through a coverage of `rect` into the image.
void fill_with_coverage(raster::TiledImage& image, const raster::Rect& rect,
                        const std::vector<float>& colour, const raster::FloatBuffer& coverage);

}  // namespace corvel_app::ops

namespace corvel_app::ops {
// Text renders keep the coverage of single glyphs, shared by every thread, within this many
// bytes: their sum now, and letting all of them go (and the glyph outlines, the shaped runs
// and layouts of recent texts and the tile buffers kept with them).
inline constexpr std::size_t text_glyph_cache_limit = std::size_t(64) << 20;
std::size_t text_glyph_cache_bytes();
void clear_text_glyph_cache();

// The glyph outlines of a text spec, placed in picture pixels.
std::vector<raster::PathElement> text_outline_path(const records::TextSpec& spec);
}  // namespace corvel_app::ops

namespace corvel_app::ops {
// As render_text_layer_pixels, refused with too_large when the text's pixel rect would be wider
// or taller than `max_side`.
EditResult<raster::TiledImage> render_text_layer_checked(const raster::Document& doc,
                                                         const records::TextSpec& spec,
                                                         std::uint32_t max_side);
}  // namespace corvel_app::ops
