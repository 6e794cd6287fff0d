#pragma once
// Small planes and documents for the filter tests.
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/document.h"
#include "raster/tiled_image.h"

namespace filters_test {

using raster::ColourMode;
using raster::FloatBuffer;
using raster::Rect;
using raster::SampleDepth;
using raster::TiledImage;

inline std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// A smooth, varied picture: colour ramps and a disc of partial transparency, values in 0..1.
inline float pattern(unsigned c, std::int64_t x, std::int64_t y) {
    const double v = 0.5 + 0.45 * std::sin(0.05 * double(x) * (c + 1) + 0.031 * double(y)) *
                               std::cos(0.07 * double(y) - 0.3 * c);
    return float(v);
}

// A layer plane (colour channels and alpha) of the rect filled with the pattern; alpha dips to
// 0 in a disc and to 0.5 in a band. `shift` moves the content (not its pattern) right.
inline TiledImage layer_plane(ColourMode mode, SampleDepth depth, const Rect& r,
                              std::int64_t shift = 0) {
    TiledImage img = TiledImage::new_layer_image(pool(), mode, depth);
    const unsigned n = img.samples_per_pixel();
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), n, 0.0f);
    for (std::uint32_t y = 0; y < r.height(); ++y)
        for (std::uint32_t x = 0; x < r.width(); ++x) {
            const std::int64_t ax = std::int64_t(r.x0) + x, ay = std::int64_t(r.y0) + y;
            float* p = b.pixel(x, y);
            for (unsigned c = 0; c + 1 < n; ++c) p[c] = pattern(c, ax, ay);
            const double dx = double(ax) - 60, dy = double(ay) - 50;
            p[n - 1] = dx * dx + dy * dy < 400 ? 0.0f : (ay % 40 < 6 ? 0.5f : 1.0f);
        }
    img.write_buffer(r.x0 + std::int32_t(shift), r.y0, b);
    return img;
}

inline TiledImage mask_plane(const Rect& r, SampleDepth depth = SampleDepth::u8) {
    TiledImage img(pool(), ColourMode::gray, depth, 0, 0.0f);
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), 1, 0.0f);
    for (std::uint32_t y = 0; y < r.height(); ++y)
        for (std::uint32_t x = 0; x < r.width(); ++x)
            b.pixel(x, y)[0] = pattern(0, r.x0 + x, r.y0 + y);
    img.write_buffer(r.x0, r.y0, b);
    return img;
}

// A selection: 1 on the left part, 0.5 in a middle band, 0 on the right.
inline TiledImage soft_selection(const Rect& r) {
    TiledImage sel = TiledImage::new_selection(pool());
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), 1, 0.0f);
    for (std::uint32_t y = 0; y < r.height(); ++y)
        for (std::uint32_t x = 0; x < r.width(); ++x)
            b.pixel(x, y)[0] = x < r.width() / 3 ? 1.0f : x < r.width() / 2 ? 0.5f : 0.0f;
    sel.write_buffer(r.x0, r.y0, b);
    return sel;
}

inline FloatBuffer read(const TiledImage& img, const Rect& r) {
    return img.read_rect(r);
}

inline raster::Document document(ColourMode mode, std::uint32_t w, std::uint32_t h,
                                 TiledImage plane) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = w;
    doc.height = h;
    doc.mode = mode;
    doc.depth = plane.depth();
    doc.layers.push_back(raster::Layer::make(1, "Layer", raster::PixelContent{std::move(plane)}));
    doc.next_layer_id = 2;
    return doc;
}

inline TiledImage& pixels(raster::Document& doc, std::uint32_t id = 1) {
    return std::get<raster::PixelContent>(doc.layer_by_id_mut(id)->kind).image;
}

}  // namespace filters_test
