/*
 * Builds what a fill layer shows and puts it into a document. A pattern starts as two colours,
 * which are widened to opaque pixels and painted as plain rectangles into a 32 x 32 tile, the
 * second colour first and the first one over it. Such a tile, a two-stop gradient or a single
 * colour is then returned as one fill value, and inserting it wraps that value in a new layer. The
 * names and control ids fall back to the checkerboard for an unlisted kind, just as the painting
 * does.
 */
#include "corvel_app/ops_live/fill_layers.h"

#include <cmath>

#include "corvel_app/ops/layer_tree.h"
#include "l10n/fill_layer_texts.h"
#include "raster/fill_render.h"

namespace corvel_app::ops {

namespace {

// The colour followed by an opaque alpha, as many values as the mode has channels.
std::vector<float> opaque(std::span<const float> c, raster::ColourMode mode) {
    const unsigned n = raster::colour_channels(mode);
    std::vector<float> out(n + 1, 0.0f);
    // Both limits matter: with three colour channels, {0.2, 0.4} becomes {0.2, 0.4, 0, 1}, and a
    // fourth value in `c` cannot reach the alpha slot at index n.
    for (unsigned i = 0; i < n && i < c.size(); ++i) out[i] = c[i];
    out[n] = 1.0f;
    return out;
}

void paint(raster::TiledImage& tile, std::int32_t x0, std::int32_t y0, std::int32_t x1,
           std::int32_t y1, const std::vector<float>& colour) {
    raster::fill_rect_with_colour(tile, nullptr, {x0, y0, x1, y1}, colour);
}

}  // namespace

std::string_view pattern_kind_label(PatternKind kind) {
    const auto& t = l10n::fill_layers();
    switch (kind) {
        case PatternKind::stripes:
            return t.pattern_stripes;
        case PatternKind::dots:
            return t.pattern_dots;
        case PatternKind::grid:
            return t.pattern_grid;
        default:
            return t.pattern_checkerboard;
    }
}

std::string_view pattern_kind_element_id(PatternKind kind) {
    switch (kind) {
        case PatternKind::stripes:
            return "pattern-stripes";
        case PatternKind::dots:
            return "pattern-dots";
        case PatternKind::grid:
            return "pattern-grid";
        default:
            return "pattern-checker";
    }
}

raster::PatternFill build_pattern_tile(std::shared_ptr<raster::TilePool> pool,
                                       raster::ColourMode mode, raster::SampleDepth depth,
                                       PatternKind kind, std::span<const float> a,
                                       std::span<const float> b, float scale) {
    constexpr std::int32_t n = std::int32_t(pattern_tile_size);
    raster::TiledImage tile = raster::TiledImage::new_layer_image(std::move(pool), mode, depth);
    const std::vector<float> ca = opaque(a, mode), cb = opaque(b, mode);
    paint(tile, 0, 0, n, n, cb);
    switch (kind) {
        case PatternKind::stripes:
            paint(tile, 0, 0, n, 12, ca);
            break;
        case PatternKind::dots:
            for (std::int32_t r = 0; r < n; ++r) {
                // The dot is a disc of radius 8 about (16, 16), drawn as one run per row; w is
                // half the chord at the row's centre. Row 8 has e = -7.5 and w = 2.78, so its run
                // is columns 13 to 18. Row 7 has e = -8.5, where the max turns a negative value
                // into 0 and the row is skipped.
                const double e = r + 0.5 - 16;
                const double w = std::sqrt(std::max(64 - e * e, 0.0));
                if (w < 0.5) continue;
                const auto x0 = std::int32_t(std::round(16 - w)),
                           x1 = std::int32_t(std::round(16 + w));
                paint(tile, x0, r, x0 + std::max(x1 - x0, 1), r + 1, ca);
            }
            break;
        case PatternKind::grid:
            // Lines on the top and left edges are enough, because the next repeat of the tile
            // supplies the other two sides; lines on all four would meet as 4 pixels.
            paint(tile, 0, 0, n, 2, ca);
            paint(tile, 0, 0, 2, n, ca);
            break;
        case PatternKind::checkerboard:
        default:
            paint(tile, 0, 0, 16, 16, ca);
            paint(tile, 16, 16, n, n, ca);
            break;
    }
    return {std::move(tile), pattern_tile_size, pattern_tile_size, scale};
}

raster::Fill new_layer_fill(const raster::Document& doc, FillKind kind,
                            const std::vector<float>& main, const std::vector<float>& second) {
    switch (kind) {
        case FillKind::gradient: {
            raster::Gradient g;
            g.stops = {{main, 0.0f}, {second, 1.0f}};
            g.angle = 90;
            // The renderer counts the length in percent: 100 is the full extent once.
            g.scale = 100;
            g.kind = raster::GradientKind::linear;
            return g;
        }
        case FillKind::pattern:
            return build_pattern_tile(doc.pool, doc.mode, doc.depth, PatternKind::checkerboard,
                                      main, second, 1.0f);
        case FillKind::solid:
        default:
            return raster::SolidFill{main};
    }
}

std::uint32_t add_fill_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                             std::string name, raster::Fill fill) {
    // The layer is made with id 0; the id to use afterwards is the one insert_layer returns.
    raster::Layer layer = raster::Layer::make(
        0, std::move(name),
        raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))});
    return insert_layer(doc, anchor, std::move(layer));
}

}  // namespace corvel_app::ops
