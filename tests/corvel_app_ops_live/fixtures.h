#pragma once
// Small documents for the live-layer and subject tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "corvel_app/ops_live/colour.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/document.h"
#include "raster/tile_pool.h"

namespace live_test {

using ops_test::pool;

// An 8-bit document of the mode without layers.
inline raster::Document make_doc(std::uint32_t w, std::uint32_t h,
                                 raster::ColourMode mode = raster::ColourMode::rgb) {
    return ops_test::document(w, h, mode, raster::SampleDepth::u8);
}

using RgbaAt = std::function<std::array<float, 4>(std::uint32_t x, std::uint32_t y)>;

// One pixel layer painted pixel by pixel with RGB colours (converted to the document's mode).
inline void add_painted_layer(raster::Document& d, const RgbaAt& at) {
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    const unsigned cc = raster::colour_channels(d.mode);
    raster::FloatBuffer b = raster::FloatBuffer::filled(d.width, d.height, cc + 1, 0.0f);
    std::map<std::array<float, 3>, std::vector<float>> converted;
    for (std::uint32_t y = 0; y < d.height; ++y)
        for (std::uint32_t x = 0; x < d.width; ++x) {
            const auto c = at(x, y);
            auto [it, fresh] = converted.try_emplace({c[0], c[1], c[2]});
            if (fresh) it->second = corvel_app::ops::live_mode_colour(d, {c[0], c[1], c[2]});
            const auto& m = it->second;
            float* p = b.pixel(x, y);
            for (unsigned i = 0; i < cc; ++i) p[i] = m[i];
            p[cc] = c[3];
        }
    img.write_buffer(0, 0, b);
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "paint", raster::PixelContent{img}));
}

inline float sample(const raster::TiledImage& img, std::int32_t x, std::int32_t y, unsigned c = 0) {
    return img.read_rect({x, y, x + 1, y + 1}).data[c];
}

// The alpha (last channel) of a layer image over a rect.
inline raster::FloatBuffer read_all(const raster::TiledImage& img, const raster::Rect& r) {
    return img.read_rect(r);
}

}  // namespace live_test
