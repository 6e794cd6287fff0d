#pragma once
// Pictures and options shared by the view renderer's tests.
#include <cstdint>

#include "doc_builder.h"
#include "raster/view_render.h"

namespace composite_test {

// An RGB picture whose samples, alpha too, are pseudo-random: every pixel differs from its
// neighbours, so a wrong tile, quarter or level shows.
inline Document noise_document(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    Document d = make_doc(w, h, ColourMode::rgb, SampleDepth::u8);
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    FloatBuffer b = FloatBuffer::filled(w, h, 4, 0.0f);
    std::uint32_t r = seed;
    for (float& v : b.data) {
        r = r * 1664525u + 1013904223u;
        v = float(r >> 24) / 255.0f;
    }
    img.write_buffer(0, 0, b);
    d.layers = {Layer::make(1, "noise", PixelContent{img})};
    return d;
}

inline ViewRenderOptions checker_options() {
    ViewRenderOptions o;
    o.background = ViewRenderOptions::Background::checkerboard;
    o.colours = {{{255, 255, 255}, {204, 204, 204}}};
    o.square = 6;
    o.outside = {40, 30, 20, 255};
    return o;
}

}  // namespace composite_test
