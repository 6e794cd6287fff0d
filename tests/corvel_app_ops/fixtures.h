#pragma once
// Small documents for the image-operation and live-layer tests.
#include <cstdint>
#include <vector>

#include "raster/document.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"

namespace ops_test {

inline std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(1ULL << 30);
    return p;
}

// An image of the mode at f32 whose pixels in `rect` are `px` (colour then alpha).
inline raster::TiledImage image_with(raster::ColourMode mode, const raster::Rect& rect,
                                     const std::vector<float>& px,
                                     raster::SampleDepth depth = raster::SampleDepth::f32) {
    raster::TiledImage img = raster::TiledImage::new_layer_image(pool(), mode, depth);
    raster::FloatBuffer b = raster::FloatBuffer::filled(rect.width(), rect.height(), px.size(), 0);
    for (std::size_t i = 0; i < b.width * b.height; ++i)
        std::copy(px.begin(), px.end(), b.data.begin() + std::ptrdiff_t(i * px.size()));
    img.write_buffer(rect.x0, rect.y0, b);
    return img;
}

inline raster::TiledImage selection_with(const raster::Rect& rect, float v) {
    raster::TiledImage s = raster::TiledImage::new_selection(pool());
    s.write_buffer(rect.x0, rect.y0,
                   raster::FloatBuffer::filled(rect.width(), rect.height(), 1, v));
    return s;
}

inline std::vector<float> pixel(const raster::TiledImage& img, std::int32_t x, std::int32_t y) {
    raster::FloatBuffer b = img.read_rect({x, y, x + 1, y + 1});
    return b.data;
}

inline raster::Document document(std::uint32_t w, std::uint32_t h,
                                 raster::ColourMode mode = raster::ColourMode::rgb,
                                 raster::SampleDepth depth = raster::SampleDepth::f32) {
    raster::Document d;
    d.pool = pool();
    d.width = w;
    d.height = h;
    d.mode = mode;
    d.depth = depth;
    return d;
}

// Appends a pixel layer holding `image` and returns its id.
inline std::uint32_t add_pixel_layer(raster::Document& d, raster::TiledImage image,
                                     const char* name = "Layer") {
    const std::uint32_t id = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(id, name, raster::PixelContent{std::move(image)}));
    return id;
}

// An 8-bit RGB layer image of `pool` whose pixels in `rect` are opaque noise from `seed`.
inline raster::TiledImage noise_image(const std::shared_ptr<raster::TilePool>& pool,
                                      const raster::Rect& rect, std::uint32_t seed) {
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool, raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::FloatBuffer b = raster::FloatBuffer::filled(rect.width(), rect.height(), 4, 1.0f);
    std::uint32_t v = seed;
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        if (i % 4 == 3) continue;
        v = v * 1664525u + 1013904223u;
        b.data[i] = float((v >> 24) & 0xff) / 255.0f;
    }
    img.write_buffer(rect.x0, rect.y0, b);
    return img;
}

// A w x h 8-bit RGB picture whose one layer, "Background", is opaque noise from `seed`, as a
// camera's photo opens: every channel of every pixel tells a change.
inline raster::Document noisy_photo(std::uint32_t w, std::uint32_t h, std::uint32_t seed = 4242) {
    raster::Document d = document(w, h, raster::ColourMode::rgb, raster::SampleDepth::u8);
    add_pixel_layer(d, noise_image(d.pool, {0, 0, std::int32_t(w), std::int32_t(h)}, seed),
                    "Background");
    return d;
}

}  // namespace ops_test
