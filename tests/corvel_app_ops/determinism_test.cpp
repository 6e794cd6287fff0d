// Every operation gives the same samples with one worker thread as with all of them.
#include <gtest/gtest.h>

#include "common/pool.h"
#include "corvel_app/ops/histogram_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/local_adjust.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops/stroke_start.h"
#include "fixtures.h"
#include "raster/composite.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

namespace {

// The seed is fixed and the unsigned arithmetic wraps, so calls with the same size give the same
// picture and both runs start from equal input. The loop fills alpha as well as colour, so the
// operations meet partly transparent pixels.
raster::TiledImage noisy(std::uint32_t w, std::uint32_t h) {
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::u8);
    raster::FloatBuffer b = raster::FloatBuffer::filled(w, h, 4, 1.0f);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte over 255 is an exact 8-bit level, the depth this image is stored at.
        b.data[i] = float(x >> 24) / 255.0f;
    }
    img.write_buffer(3, 5, b);
    return img;
}

struct Outcome {
    raster::FloatBuffer local, tone, range, turned;
    raster::Histograms hist;
};

Outcome run_all() {
    raster::Document d = document(600, 300);
    add_pixel_layer(d, noisy(590, 290));
    Outcome o;
    // `auto` makes a copy, so the local adjustment changes `img` alone; the colour range, the
    // histogram and the rotation below still work on the layer as it was added.
    auto img = *d.layers[0].content_image();
    auto sel = selection_with({50, 40, 500, 280}, 0.6f);
    apply_local_adjustment(img, LocalReplaceColor{10, 40, 30, 20, -10}, &sel, ColourMode::rgb);
    o.local = img.read_rect({0, 0, 600, 300});
    o.tone = prepare_tone_brush_result(img, true, 1, ColourMode::rgb, ToneBrush::lighten)
                 .read_rect({0, 0, 600, 300});
    o.range = colour_range_selection(d, raster::composite_all(d), {2, 0.5f, true, false})
                  .read_rect({0, 0, 600, 300});
    o.hist = compute_histogram(d);
    // Rotation comes last because it edits the document itself; the read after it uses the width
    // and height the document has by then.
    EXPECT_TRUE(rotate_by_degrees(d, 17).ok());
    o.turned = d.layers[0].content_image()->read_rect({0, 0, int(d.width), int(d.height)});
    return o;
}

}  // namespace

TEST(Determinism, OneThreadAndAllAgree) {
    common::set_worker_count(1);
    const Outcome one = run_all();
    // 0 stands for all workers, and it is also the setting that later tests are left with.
    common::set_worker_count(0);
    const Outcome all = run_all();
    EXPECT_TRUE(one.local == all.local);
    EXPECT_TRUE(one.tone == all.tone);
    EXPECT_TRUE(one.range == all.range);
    EXPECT_TRUE(one.turned == all.turned);
    EXPECT_EQ(one.hist.channels, all.hist.channels);
    EXPECT_EQ(one.hist.luminosity, all.hist.luminosity);
}
