/*
 * Builds in-memory documents and single layers for tests, with the documents sharing one tile
 * pool. A test makes its document first, because a solid layer takes pool, mode and depth from it;
 * the other layers need only an id and their content. None of these functions puts a layer into a
 * document, so the caller does that itself.
 */
#pragma once
// Small documents for the compositor tests: layers of plain or random content.
#include <cstdint>
#include <memory>
#include <random>

#include "raster/document.h"
#include "records/adjust/adjustment.h"

namespace composite_test {

using namespace raster;

// The local static creates the pool at the first call, and later calls hand out the same one.
inline std::shared_ptr<TilePool> test_pool() {
    static auto pool = TilePool::create(TilePool::unlimited);
    return pool;
}

inline Document make_doc(std::uint32_t w, std::uint32_t h, ColourMode mode = ColourMode::rgb,
                         SampleDepth depth = SampleDepth::f32) {
    Document d;
    d.pool = test_pool();
    d.width = w;
    d.height = h;
    d.mode = mode;
    d.depth = depth;
    return d;
}

// A pixel layer filled with one straight colour (colour channels, then alpha) over `r`.
inline Layer solid_layer(const Document& d, std::uint32_t id, const Rect& r,
                         std::vector<float> px) {
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    const unsigned ch = colour_channels(d.mode) + 1;
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), ch, 0.0f);
    // `px` is read without a length check, so it needs a value for each channel including alpha: 4
    // for rgb.
    for (std::size_t i = 0; i < std::size_t(r.width()) * r.height(); ++i)
        for (unsigned c = 0; c < ch; ++c) b.data[i * ch + c] = px[c];
    img.write_buffer(r.x0, r.y0, b);
    return Layer::make(id, "solid", PixelContent{img});
}

inline Layer adjustment_layer(std::uint32_t id, records::Adjustment a) {
    AdjustmentContent c;
    // The kind is the variant's index, so it agrees with the adjustment stored beside it.
    c.kind = std::uint8_t(a.index());
    c.adjustment = std::make_shared<const records::Adjustment>(std::move(a));
    return Layer::make(id, "adjustment", c);
}

inline Layer group_layer(std::uint32_t id, raster::LayerList children, BlendMode blend) {
    GroupContent g;
    g.children = std::move(children);
    Layer l = Layer::make(id, "group", std::move(g));
    l.blend = blend;
    return l;
}

inline Layer fill_layer(std::uint32_t id, Fill f) {
    return Layer::make(id, "fill", FillContent{std::make_shared<const Fill>(std::move(f))});
}

}  // namespace composite_test
