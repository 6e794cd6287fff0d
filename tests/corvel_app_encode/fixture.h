#pragma once
// Small documents for the export tests: blocks of flat colour beside a transparent strip, so that
// scaled pictures keep known colours inside the blocks.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/blake3.h"
#include "corvel_app/encode/encode_steps.h"
#include "picture_io/export.h"
#include "raster/composite.h"
#include "raster/document.h"

namespace export_test {

inline std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

using Colour = std::array<float, 4>;  // values of the mode's colour channels, unused ones 0

// The stored colours of the three blocks (left top, left bottom, right) in each mode.
inline std::array<Colour, 3> block_colours(raster::ColourMode mode) {
    switch (mode) {
        case raster::ColourMode::gray:
            return {{{0.2f}, {0.6f}, {1.0f}}};
        case raster::ColourMode::cmyk:  // stored as 1 - ink: no ink, full cyan, full black
            return {{{1, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}}};
        case raster::ColourMode::lab:  // white, mid grey, black
            return {{{1.0f, 128.f / 255, 128.f / 255},
                     {0.5f, 128.f / 255, 128.f / 255},
                     {0, 128.f / 255, 128.f / 255}}};
        default:
            return {{{1, 0, 0}, {0, 0.8f, 0.2f}, {0, 0, 1}}};
    }
}

// A w x h picture: the left quarter transparent; of the rest, the left half split into a top and
// a bottom block, the right half one block.
inline raster::Document block_document(raster::ColourMode mode, raster::SampleDepth depth,
                                       std::uint32_t w, std::uint32_t h,
                                       std::shared_ptr<raster::TilePool> p = pool()) {
    raster::Document doc;
    doc.pool = p;
    doc.width = w;
    doc.height = h;
    doc.mode = mode;
    doc.depth = depth;
    doc.resolution = 150;
    const unsigned cc = raster::colour_channels(mode);
    const auto colours = block_colours(mode);
    auto img = raster::TiledImage::new_layer_image(p, mode, depth);
    auto buf = raster::FloatBuffer::filled(w, h, cc + 1, 0.0f);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = w / 4; x < w; ++x) {
            const Colour& c = x < w * 5 / 8 ? colours[y < h / 2 ? 0 : 1] : colours[2];
            float* px = buf.pixel(x, y);
            for (unsigned k = 0; k < cc; ++k) px[k] = c[k];
            px[cc] = 1.0f;
        }
    img.write_buffer(0, 0, buf);
    doc.layers.push_back(raster::Layer::make(1, "Blocks", raster::PixelContent{std::move(img)}));
    doc.next_layer_id = 2;
    return doc;
}

// The whole-picture road a banded JPEG must match: the merged picture whole, then the encoder
// over all of it. Empty when a step fails.
inline std::vector<std::uint8_t> whole_picture_jpeg(const raster::Document& doc,
                                                    const corvel_app::encode::ExportSettings& s) {
    auto copy = corvel_app::encode::apply_export_settings(doc, s);
    if (!copy) return {};
    auto flat = corvel_app::encode::flatten_for_export(*copy, s);
    if (!flat) return {};
    auto bytes = picture_io::encode_export_picture(flat->picture, flat->kind, flat->options);
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

// EXIF (with its "Exif\0\0" header) holding only the orientation.
inline std::vector<std::uint8_t> exif_with_orientation(std::uint16_t orientation) {
    return {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,
            0,    8,    0,   0,   0,  // header, IFD at 8
            1,    0,                  // one entry
            0x12, 0x01, 3,   0,   1, 0, 0,   0,   std::uint8_t(orientation),
            0,    0,    0,   0,   0, 0, 0};  // no next IFD
}

// A hash of the document's composite samples and its shape, to show it did not change.
inline common::Blake3Digest document_hash(const raster::Document& doc) {
    const raster::TiledImage c = raster::composite_all(doc);
    const raster::FloatBuffer b =
        c.read_rect({0, 0, std::int32_t(doc.width), std::int32_t(doc.height)});
    common::Blake3Hasher h;
    h.update({reinterpret_cast<const std::uint8_t*>(b.data.data()), b.data.size() * sizeof(float)});
    const std::uint32_t shape[] = {doc.width, doc.height, std::uint32_t(doc.layers.size()),
                                   doc.next_layer_id};
    h.update({reinterpret_cast<const std::uint8_t*>(shape), sizeof shape});
    return h.finalize();
}

}  // namespace export_test
