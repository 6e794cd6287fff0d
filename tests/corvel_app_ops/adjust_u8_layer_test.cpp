// An adjustment of an 8-bit layer's pixels, worked from its bytes, stores the very tiles the
// float road stores: noisy colour, alpha from clear to opaque, tiles holding part of their
// square, a tile missing inside the rect, with and without selections, on a masked faded layer.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "corvel_app/ops/tile_ops.h"
#include "fixtures.h"
#include "raster/adjust.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;
using raster::SampleDepth;
namespace adjust = records::adjust;

namespace {

// 700 x 500 pixels from (10, 5): edge tiles store part of their square; the tile at (1, 1)
// stores nothing; a band of the picture is see-through, some of it wholly clear.
raster::TiledImage noisy_layer(ColourMode mode) {
    // Alpha is the last sample, at index cc: RGB has four samples per pixel, gray two.
    const unsigned cc = raster::colour_channels(mode), spp = cc + 1;
    // The fixed seed gives the same noise on every run, so a failing tile can be reproduced.
    std::mt19937 rng(42);
    // Filling with 1 makes alpha opaque wherever the loop below leaves it alone, which is outside
    // rows 300 to 379 of the buffer.
    raster::FloatBuffer b = raster::FloatBuffer::filled(700, 500, spp, 1.0f);
    for (std::size_t y = 0; y < 500; ++y)
        for (std::size_t x = 0; x < 700; ++x) {
            float* p = b.pixel(x, y);
            for (unsigned c = 0; c < cc; ++c) p[c] = raster::u8_to_float(std::uint8_t(rng()));
            if (y >= 300 && y < 360) p[cc] = raster::u8_to_float(std::uint8_t(rng()));
            // Clear pixels keep their random colour, so a difference in how the two roads treat
            // colour under zero alpha shows up too.
            if (y >= 360 && y < 380) p[cc] = 0;
        }
    raster::TiledImage img = raster::TiledImage::new_layer_image(pool(), mode, SampleDepth::u8);
    img.write_buffer(10, 5, b);
    // This has to come after write_buffer, which would otherwise store the tile again.
    img.set_tile({1, 1}, nullptr);
    return img;
}

// Covers (100, 60) up to (620, 460), inside the noisy layer's (10, 5) to (710, 505), so the layer
// has pixels beyond the selection on every side. About one value in eight is set to 0 and one in
// eight to 1; the others are random 8-bit levels.
raster::TiledImage soft_selection() {
    std::mt19937 rng(7);
    raster::FloatBuffer b = raster::FloatBuffer::filled(520, 400, 1, 0.0f);
    for (float& v : b.data) {
        const unsigned r = rng() % 8;  // plenty of wholly in and wholly out
        v = r == 0 ? 0.0f : r == 1 ? 1.0f : raster::u8_to_float(std::uint8_t(rng()));
    }
    raster::TiledImage s = raster::TiledImage::new_selection(pool());
    s.write_buffer(100, 60, b);
    return s;
}

// What the pass did before 8-bit layers were worked from their bytes.
raster::TiledImage float_road(const raster::TiledImage& target, const raster::TiledImage* coverage,
                              const records::Adjustment& a, ColourMode mode) {
    // Without a selection the pass runs over all stored tiles; with one, only over the selection's
    // bounds within them.
    const raster::Rect stored = stored_tiles_rect(target);
    const raster::Rect rect = coverage ? coverage_bounds(*coverage, stored) : stored;
    const raster::CompiledAdjustment compiled = raster::compile_adjustment(a, mode);
    // Leaves alpha out of the adjustment: an RGB layer has four samples but n is 3, while the loop
    // below still steps by the buffer's full channel count.
    const unsigned n = std::min(raster::colour_channels(mode), target.samples_per_pixel());
    return run_tile_pass(target, rect, coverage, false, [&](FloatBuffer& b, TileKey) {
        for (std::size_t i = 0; i < b.width * b.height; ++i)
            raster::apply_compiled_adjustment(b.data.data() + i * b.channels, n, compiled, mode);
    });
}

void expect_same_tiles(const raster::TiledImage& got, const raster::TiledImage& want) {
    // The keys of both images are joined, so a tile that only one of them stores is found
    // whichever side it is on.
    std::set<std::pair<std::int32_t, std::int32_t>> keys;
    for (const TileKey& k : got.tile_coords()) keys.insert({k.col, k.row});
    for (const TileKey& k : want.tile_coords()) keys.insert({k.col, k.row});
    for (const auto& [col, row] : keys) {
        const raster::TileRef g = got.tile({col, row}), w = want.tile({col, row});
        // This must stop before the loads, since one of the two may be null. An ASSERT leaves only
        // this function, so the caller carries on with its remaining checks and cases.
        ASSERT_EQ(bool(g), bool(w)) << "tile " << col << "," << row;
        const auto gs = g->load(), ws = w->load();
        ASSERT_EQ(gs->depth(), SampleDepth::u8);
        ASSERT_TRUE(*gs == *ws) << "tile " << col << "," << row;
    }
}

TEST(AdjustEightBitLayer, StoresTheTilesOfTheFloatRoad) {
    const std::vector<records::CurvePoint> s_curve{{0, 0}, {0.3f, 0.2f}, {0.7f, 0.85f}, {1, 1}};
    // Ten adjustments, by four coverages, two modes, and plain or masked and faded, make 160
    // comparisons.
    const std::pair<const char*, records::Adjustment> adjustments[] = {
        {"levels", adjust::Levels{{{0.1f, 0.8f, 1.4f, 0.05f, 0.95f}, {0.05f, 0.9f, 0.6f, 0, 1}}}},
        {"curves", adjust::Curves{{s_curve}}},
        {"invert", adjust::Invert{}},
        {"posterize", adjust::Posterize{5}},
        {"brightness-contrast", adjust::BrightnessContrast{30, 45, false}},
        {"exposure", adjust::Exposure{0.7f, 0.01f, 1.2f}},
        {"photo filter", adjust::PhotoFilter{{1, 0.6f, 0.1f}, 0.4f, false}},
        {"hue-saturation", adjust::HueSaturation{25, -30, 10, false, {}}},
        {"threshold", adjust::Threshold{0.45f}},
        {"channel mixer",
         adjust::ChannelMixer{{{{60, 30, 10, 0}, {0, 100, 0, 5}, {20, 0, 80, 0}}}, false}},
    };
    const raster::TiledImage soft = soft_selection();
    // Runs to x = 900, past the layer's right edge at 710, so the bounds have to be cut to what
    // the layer stores. Its rows 200 to 419 also cross the see-through band.
    const raster::TiledImage hard = selection_with({300, 200, 900, 420}, 1.0f);
    const raster::TiledImage mask = selection_with({0, 0, 300, 300}, 0.5f);
    const raster::TiledImage everything = raster::TiledImage::new_mask_filled(pool(), 1.0f);
    const std::pair<const char*, const raster::TiledImage*> coverages[] = {
        {"no selection", nullptr},
        {"a rectangle", &hard},
        {"a soft selection", &soft},
        {"everything", &everything},
    };
    for (ColourMode mode : {ColourMode::rgb, ColourMode::gray}) {
        // One layer per mode serves as input to both roads and to every case, so the comparison
        // relies on an adjustment leaving this image unchanged.
        const raster::TiledImage layer = noisy_layer(mode);
        for (const auto& [name, a] : adjustments)
            for (const auto& [where, coverage] : coverages)
                for (bool masked_and_faded : {false, true}) {
                    SCOPED_TRACE(std::string(name) + ", " + where +
                                 (masked_and_faded ? ", masked" : "") +
                                 (mode == ColourMode::gray ? ", gray" : ""));
                    // A fresh document for each case keeps one adjustment from being applied on
                    // top of another.
                    raster::Document d = document(720, 510, mode, SampleDepth::u8);
                    const std::uint32_t id = add_pixel_layer(d, layer);
                    // Opacity and mask belong to the layer, not to its pixels. The expected tiles
                    // are computed without them, so an adjustment that let either one weaken its
                    // effect would fail.
                    if (masked_and_faded) {
                        raster::Layer& l = *d.layer_by_id_mut(id);
                        l.opacity = 0.45f;
                        l.mask = raster::Mask::create(pool(), true);
                        l.mask->image = mask;
                    }
                    const auto changed = apply_adjustment_to_layer(d, id, coverage, a);
                    ASSERT_TRUE(changed.ok());
                    const raster::Layer& l = *d.layer_by_id_mut(id);
                    expect_same_tiles(*l.content_image(), float_road(layer, coverage, a, mode));
                    if (masked_and_faded) {
                        EXPECT_EQ(l.opacity, 0.45f);
                        // Asks for shared tiles, not just equal ones: the adjustment may not even
                        // rewrite the mask with the same content.
                        EXPECT_TRUE(l.mask->image.shares_tiles_with(mask));
                    }
                }
    }
}

}  // namespace
