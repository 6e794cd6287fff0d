// Builds "River days poster.psd", the layered sample: a drawn river photo filling the canvas,
// a vibrance adjustment, a gradient fill that darkens the sky behind the title, and four text
// layers, written by the program's own PSD writer so that every layer opens as what it is.
// Run by make_samples.sh (target make_poster_sample); the file is committed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/live_layers.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "raster/document.h"
#include "raster/fill.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"
#include "records/adjust/adjustment.h"

namespace {

constexpr std::uint32_t width = 1080, height = 1350;

float smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A summer river at dusk: sky, sun, two ranges of hills, the river winding to the front, with
// a little grain on the water.
raster::TiledImage river_photo(const std::shared_ptr<raster::TilePool>& pool) {
    raster::FlatPicture pic;
    pic.width = width;
    pic.height = height;
    pic.mode = raster::ColourMode::rgb;
    pic.extra_channels = 1;
    pic.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(width) * height * 4);
    auto& px = pic.samples.u8();
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float fx = float(x) / width, fy = float(y) / height;
            // Sky: deep blue at the top to a warm haze at the horizon.
            float r = 31 + (240 - 31) * smooth(0.0f, 0.55f, fy);
            float g = 78 + (190 - 78) * smooth(0.0f, 0.55f, fy);
            float b = 121 + (150 - 121) * smooth(0.0f, 0.55f, fy);
            const float sun = std::hypot(fx - 0.68f, (fy - 0.42f) * float(height) / float(width));
            const float glow = std::exp(-sun * sun * 60.0f);
            r += (255 - r) * glow;
            g += (214 - g) * glow * 0.9f;
            b += (120 - b) * glow * 0.6f;
            if (sun < 0.055f) r = 255, g = 226, b = 140;
            const float far = 0.55f + 0.04f * std::sin(fx * 9.0f) + 0.02f * std::sin(fx * 23.0f);
            const float near = 0.64f + 0.05f * std::sin(fx * 5.0f + 1.0f);
            if (fy > far) r = 96, g = 120, b = 126;
            if (fy > near) {
                const float d = smooth(near, 1.0f, fy);
                r = 46 + 30 * d, g = 111 - 30 * d, b = 64 - 20 * d;
            }
            // The river: a band that widens towards the bottom and swings left and right.
            const float centre = 0.5f + 0.18f * std::sin(fy * 11.0f);
            const float half = 0.01f + 0.3f * smooth(near, 1.0f, fy);
            if (fy > near && std::abs(fx - centre) < half) {
                const float shine = 0.5f + 0.5f * std::sin(fy * 180.0f + fx * 20.0f);
                r = 63 + 60 * shine * (1 - fy);
                g = 134 + 50 * shine * (1 - fy);
                b = 196 + 40 * shine * (1 - fy);
            }
            // Grain only in the water's shine: elsewhere flat runs keep the embedded file small.
            seed = seed * 1664525u + 1013904223u;
            const bool water = fy > near && std::abs(fx - centre) < half;
            const float grain = water ? float(int(seed >> 24) - 128) / 128.0f * 4.0f : 0.0f;
            std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(std::clamp(r + grain, 0.0f, 255.0f));
            p[1] = std::uint8_t(std::clamp(g + grain, 0.0f, 255.0f));
            p[2] = std::uint8_t(std::clamp(b + grain, 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    return raster::TiledImage::from_samples(
        pool, std::move(pic),
        raster::PlaneLayout{1, raster::ColourMode::rgb, raster::SampleDepth::u8});
}

records::TextSpec text(const char* s, float size, bool bold, double y, records::Rgb colour) {
    records::TextSpec t;
    t.text = s;
    t.font = "DejaVu Sans";
    t.size = size;
    t.bold = bold;
    t.color = colour;
    t.align = records::TextAlign::center;
    t.x = width / 2.0;
    t.y = y;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_poster_sample OUT.psd\n");
        return 2;
    }
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    raster::Document doc;
    doc.pool = pool;
    doc.width = width;
    doc.height = height;
    doc.resolution = 72;
    doc.mode = raster::ColourMode::rgb;
    doc.depth = raster::SampleDepth::u8;
    doc.layers.push_back(
        raster::Layer::make(1, "River photo", raster::PixelContent{river_photo(pool)}));
    auto vibrance = std::make_shared<const records::Adjustment>(records::adjust::Vibrance{35, 5});
    doc.layers.push_back(raster::Layer::make(
        2, "Vibrance", raster::AdjustmentContent{vibrance, std::uint8_t(vibrance->index())}));
    raster::Gradient shade;
    // Dark blue at the top fading out by the middle, so the white title reads on the sky.
    const std::vector<float> night = corvel_app::ops::live_mode_colour(doc, {0.05f, 0.12f, 0.25f});
    shade.stops = {{night, 0.0f}, {night, 1.0f}};
    shade.opacity = {{0.0f, 0.0f}, {0.55f, 0.0f}, {1.0f, 0.9f}};
    shade.angle = 90;
    shade.scale = 100;
    raster::Layer fill = raster::Layer::make(
        3, "Sky shade",
        raster::FillContent{std::make_shared<const raster::Fill>(raster::Fill(shade))});
    fill.opacity = 0.8f;
    doc.layers.push_back(std::move(fill));
    doc.next_layer_id = 4;
    const records::Rgb white{1, 1, 1}, sand{0.957f, 0.827f, 0.369f};
    const records::TextSpec texts[] = {
        text("RIVER DAYS", 128, true, 120, white),
        text("A summer on the water", 44, false, 290, white),
        text("12 – 14 JULY", 56, true, 1120, sand),
        text("Music · Boats · Food · Lanterns at dusk", 34, false, 1220, white),
    };
    std::optional<std::uint32_t> anchor = 3;
    for (const records::TextSpec& t : texts) {
        auto added = corvel_app::ops::add_text_layer(doc, anchor, t);
        if (!added.ok()) {
            std::fprintf(stderr, "text layer: failed\n");
            return 1;
        }
        anchor = added.value();
    }
    psd::PsdMemorySink sink;
    if (!psd::write_psd_document(doc, sink)) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    const std::vector<std::uint8_t>& bytes = sink.bytes();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    return 0;
}
