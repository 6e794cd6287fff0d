#pragma once
// The benchmarks' one picture to edit: an 8-bit RGB document whose layers hold the photo-like
// picture of noisy_picture.h. Each layer is written a band of tile rows at a time, so that no
// float copy of a whole layer is ever held beside it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "raster/document.h"
#include "raster/float_buffer.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"
#include "support/noisy_picture.h"

namespace bench_support {

// A `w` x `h` 8-bit RGB layer plane holding the picture of `seed`.
inline raster::TiledImage noisy_layer_image(const std::shared_ptr<raster::TilePool>& pool,
                                            std::uint32_t w, std::uint32_t h, unsigned seed) {
    auto img =
        raster::TiledImage::new_layer_image(pool, raster::ColourMode::rgb, raster::SampleDepth::u8);
    constexpr std::uint32_t band = 256;
    for (std::uint32_t y0 = 0; y0 < h; y0 += band) {
        raster::FloatBuffer b;
        b.width = w;
        b.height = std::min(band, h - y0);
        b.channels = 4;
        b.data = noisy_rgba_float_rows(w, y0, b.height, seed);
        img.write_buffer(0, std::int32_t(y0), b);
    }
    return img;
}

// A `w` x `h` 8-bit RGB document on `pool`, else on a tile pool without a budget, holding
// `layers` pixel layers (ids from 1, layer i showing the picture of seed `first_seed` + i, all
// named `name`).
inline raster::Document noisy_document(std::uint32_t w, std::uint32_t h, unsigned layers = 1,
                                       unsigned first_seed = 7, const std::string& name = "Layer",
                                       std::shared_ptr<raster::TilePool> pool = nullptr) {
    raster::Document doc;
    doc.pool = pool ? std::move(pool) : raster::TilePool::create(raster::TilePool::unlimited);
    doc.width = w;
    doc.height = h;
    doc.mode = raster::ColourMode::rgb;
    doc.depth = raster::SampleDepth::u8;
    for (unsigned i = 0; i < layers; ++i) {
        const std::uint32_t id = doc.next_layer_id++;
        doc.layers.push_back(raster::Layer::make(
            id, name, raster::PixelContent{noisy_layer_image(doc.pool, w, h, first_seed + i)}));
    }
    return doc;
}

}  // namespace bench_support
