// A JPEG export is made band by band while the encoder works; the file is the one the
// whole-picture road writes, to the byte, whatever the picture's size against the bands, its
// depth, its colour mode, its layers or its metadata.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "corvel_app/encode/encode_steps.h"
#include "fixture.h"
#include "picture_io/export.h"
#include "records/adjust/adjustment.h"

namespace {

using picture_io::ExportFormat;
using raster::ColourMode;
using raster::SampleDepth;
using namespace export_test;

// Noise with a varying alpha over the blocks, laid on with multiply at 70 %, so every band
// holds its own values and the matte shows through.
raster::Document layered(ColourMode mode, SampleDepth depth, std::uint32_t w, std::uint32_t h) {
    raster::Document doc = block_document(mode, depth, w, h);
    const unsigned cc = raster::colour_channels(mode);
    auto buf = raster::FloatBuffer::filled(w, h, cc + 1, 0.0f);
    std::uint32_t seed = 7;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            float* px = buf.pixel(x, y);
            for (unsigned k = 0; k <= cc; ++k) {
                seed = seed * 1664525u + 1013904223u;
                px[k] = float(seed >> 8) / float(1u << 24);
            }
        }
    auto img = raster::TiledImage::new_layer_image(doc.pool, mode, depth);
    img.write_buffer(0, 0, buf);
    raster::Layer noise = raster::Layer::make(2, "Noise", raster::PixelContent{std::move(img)});
    noise.blend = raster::BlendMode::multiply;
    noise.opacity = 0.7f;
    doc.layers.push_back(std::move(noise));
    doc.next_layer_id = 3;
    return doc;
}

// An adjustment that reads around each pixel, so tiles composite with their neighbours.
raster::Document with_shadows_lifted(raster::Document doc) {
    auto lift =
        std::make_shared<const records::Adjustment>(records::adjust::ShadowsHighlights{60, 20});
    doc.layers.push_back(
        raster::Layer::make(doc.next_layer_id++, "Shadows",
                            raster::AdjustmentContent{lift, std::uint8_t(lift->index())}));
    return doc;
}

TEST(JpegBands, TheFileIsTheWholePictureRoadsToTheByte) {
    struct Case {
        const char* what;
        raster::Document doc;
        float scale = 1.0f;
        std::uint8_t quality = 90;
    } cases[] = {
        {"rgb, a short last band", layered(ColourMode::rgb, SampleDepth::u8, 300, 300)},
        {"rgb, bands exactly", layered(ColourMode::rgb, SampleDepth::u8, 130, 512)},
        {"grey", layered(ColourMode::gray, SampleDepth::u8, 270, 700), 1.0f, 40},
        {"16-bit", layered(ColourMode::rgb, SampleDepth::u16, 333, 600), 1.0f, 100},
        {"32-bit float", layered(ColourMode::rgb, SampleDepth::f32, 200, 260)},
        {"one row", layered(ColourMode::rgb, SampleDepth::u8, 517, 1)},
        {"one column", layered(ColourMode::rgb, SampleDepth::u8, 1, 517)},
        {"scaled", layered(ColourMode::rgb, SampleDepth::u8, 800, 600), 0.55f},
        {"an adjustment reading around each pixel",
         with_shadows_lifted(layered(ColourMode::rgb, SampleDepth::u8, 600, 540))},
        {"with EXIF", block_document(ColourMode::rgb, SampleDepth::u8, 280, 290)},
        {"cmyk, converted to sRGB", layered(ColourMode::cmyk, SampleDepth::u8, 300, 290)},
        {"lab at 16 bits, converted to sRGB", layered(ColourMode::lab, SampleDepth::u16, 270, 520)},
        {"cmyk, scaled", layered(ColourMode::cmyk, SampleDepth::u8, 600, 300), 0.6f},
    };
    cases[9].doc.metadata.exif = exif_with_orientation(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvel_app::encode::ExportSettings s;
        s.format = ExportFormat::jpeg;
        s.scale = c.scale;
        s.quality = c.quality;
        s.matte = {0.9f, 0.3f, 0.1f};
        auto banded = corvel_app::encode::encode_document_file(c.doc, s);
        ASSERT_TRUE(banded.ok()) << banded.error();
        const std::vector<std::uint8_t> whole = whole_picture_jpeg(c.doc, s);
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(*banded == whole) << banded->size() << " against " << whole.size() << " bytes";
    }
}

}  // namespace
