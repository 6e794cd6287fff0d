/*
 * Checks histogram counting and the automatic corrections derived from it. One group of tests
 * compares the counts, sample for sample, with a slow reference that reads every stored tile as
 * floats, over several modes, depths and worker counts. Another builds documents or hand-filled
 * bins and looks at the black points, white points and gammas that come out. The document
 * histogram is then held against the histogram of the merged picture, which relies on the image
 * counter that the reference test covers. Tests that lower the worker count set it back to 0.
 */
#include "corvel_app/ops/histogram_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/pool.h"

#include "fixtures.h"
#include "raster/composite.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

namespace {

// A document of n x 1 grey pixels (plus alpha) with the given values.
raster::Document grey_doc(const std::vector<float>& values, float alpha = 1.0f) {
    raster::Document d = document(std::uint32_t(values.size()), 1, ColourMode::gray);
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::gray, raster::SampleDepth::f32);
    raster::FloatBuffer b = raster::FloatBuffer::filled(values.size(), 1, 2, alpha);
    // Two samples per pixel: the grey value goes to the even places, and the odd ones keep the
    // alpha from the fill.
    for (std::size_t i = 0; i < values.size(); ++i) b.data[i * 2] = values[i];
    img.write_buffer(0, 0, b);
    add_pixel_layer(d, img);
    return d;
}

// `std::get` throws if the adjustment is of another kind, so this also checks that a correction
// produced levels. Entry 0 applies to the composite and the entries after it to the single colour
// channels.
const records::adjust::Levels& levels(const records::Adjustment& a) {
    return std::get<records::adjust::Levels>(a.variant());
}

}  // namespace

TEST(Histogram, CountsTheCompositeAndSkipsTransparent) {
    raster::Document d = document(600, 2);
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32);
    raster::FloatBuffer b = raster::FloatBuffer::filled(600, 2, 4, 0.0f);
    for (std::size_t i = 0; i < 600; ++i) {
        float* p = b.pixel(i, 0);
        p[0] = 1.0f, p[1] = 0.5f, p[2] = 0.0f,
        p[3] = i < 300 ? 1.0f : 0.5f;  // half-transparent counts
    }
    b.pixel(0, 1)[3] = 0.0f;  // row 1: alpha 0, not counted
    img.write_buffer(0, 0, b);
    add_pixel_layer(d, img);
    const raster::Histograms h = compute_histogram(d);
    ASSERT_EQ(h.channels.size(), 3u);
    // Both opaque and half-transparent pixels count as one whole pixel, so each bin gets 600 and
    // not a sum weighted by alpha. The value 0.5 is 127.5 on the 0..255 scale and lands in bin
    // 128.
    EXPECT_EQ(h.channels[0][255], 600u);
    EXPECT_EQ(h.channels[1][128], 600u);
    EXPECT_EQ(h.channels[2][0], 600u);
    std::uint64_t total = 0;
    for (auto v : h.luminosity) total += v;
    // 600 and not 1200: the row with alpha 0 adds nothing, not even to bin 0, where its black
    // colour would go.
    EXPECT_EQ(total, 600u);
    // Red 1 and green 0.5 give 0.3 + 0.295 = 0.595; blue is 0 and adds nothing.
    EXPECT_EQ(h.luminosity[raster::histogram_bin(0.3f + 0.59f * 0.5f)], 600u);
}

TEST(AutoCorrections, ClipOfTheSingleDarkPixel) {
    // Under 1,000 pixels the dark pixel sets black at bin 0; from 1,000 on it is clipped, and
    // the rest is flat white, which must stay an identity instead of a zero input range.
    std::vector<float> small(999, 1.0f), large(1000, 1.0f);
    // One black pixel among white ones: 1 of 999 is kept as the black point, 1 of 1000 is clipped.
    small[0] = large[0] = 0.0f;
    const auto a = compute_auto_adjustment(grey_doc(small), AutoCorrection::tone);
    ASSERT_EQ(a.size(), 1u);
    // A grey picture has the composite entry and one channel entry.
    ASSERT_EQ(levels(a[0]).channels.size(), 2u);
    EXPECT_EQ(levels(a[0]).channels[1].in_black, 0.0f);
    EXPECT_EQ(levels(a[0]).channels[1].in_white, 1.0f);
    const auto b = compute_auto_adjustment(grey_doc(large), AutoCorrection::tone);
    for (const auto& ch : levels(b[0]).channels) {
        // Once the dark pixel is clipped, black and white points would both fall on white; the
        // range has to stay open for the levels to be usable.
        EXPECT_LT(ch.in_black, ch.in_white);
        EXPECT_TRUE(ch.is_identity());
    }
}

TEST(AutoCorrections, FlatAndEmptyPicturesChangeNothing) {
    // The end values matter for the gamma. In the formula the colour test below uses, a flat
    // picture at 0 gives log 0 / log 0 and one at 1 gives 0 / 0, both of which are NaN.
    for (float v : {0.0f, 0.4f, 1.0f}) {
        for (auto how : {AutoCorrection::tone, AutoCorrection::contrast, AutoCorrection::colour,
                         AutoCorrection::improve}) {
            SCOPED_TRACE(testing::Message() << v << " how " << int(how));
            const auto out = compute_auto_adjustment(grey_doc(std::vector<float>(50, v)), how);
            for (const auto& ch : levels(out[0]).channels) {
                EXPECT_EQ(ch.in_black, 0.0f);
                EXPECT_EQ(ch.in_white, 1.0f);
                EXPECT_FALSE(std::isnan(ch.gamma));
            }
        }
    }
    // No layer at all, so not a single pixel is counted. The improve correction still returns its
    // two adjustments: levels that change nothing, then a vibrance of fixed strength.
    const auto empty = compute_auto_adjustment(document(10, 10), AutoCorrection::improve);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_TRUE(levels(empty[0]).channels[0].is_identity());
    EXPECT_EQ(std::get<records::adjust::Vibrance>(empty[1].variant()).vibrance, 18.0f);
}

TEST(AutoCorrections, ToneStretchesChannelsContrastOnlyTheComposite) {
    raster::Histograms h;
    h.channels.assign(3, raster::Histograms::Bins{});
    // Each channel gets a different filled range with 10 counts per bin, so a black or white point
    // taken from the wrong channel shows up.
    for (int b = 50; b <= 200; ++b) h.channels[0][b] = 10;
    for (int b = 20; b <= 100; ++b) h.channels[1][b] = 10;
    for (int b = 0; b <= 255; ++b) h.channels[2][b] = 10;
    for (int b = 40; b <= 180; ++b) h.luminosity[b] = 10;
    const auto tone = auto_adjustment_from_histogram(h, AutoCorrection::tone);
    const auto& t = levels(tone[0]).channels;
    ASSERT_EQ(t.size(), 4u);
    // Tone leaves the composite entry alone and stretches each channel to its own range.
    EXPECT_TRUE(t[0].is_identity());
    EXPECT_FLOAT_EQ(t[1].in_black, 50 / 255.0f);
    EXPECT_FLOAT_EQ(t[1].in_white, 200 / 255.0f);
    EXPECT_FLOAT_EQ(t[2].in_white, 100 / 255.0f);
    EXPECT_TRUE(t[3].is_identity());  // a full range: s = 2 is below one bin's 10
    const auto contrast = auto_adjustment_from_histogram(h, AutoCorrection::contrast);
    const auto& c = levels(contrast[0]).channels;
    // Contrast returns the composite entry alone, with its range taken from the luminosity bins 40
    // to 180. The differing channel ranges have no effect on it.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FLOAT_EQ(c[0].in_black, 40 / 255.0f);
    EXPECT_FLOAT_EQ(c[0].in_white, 180 / 255.0f);
}

TEST(AutoCorrections, ColourGammasMoveMediansTowardTheMean) {
    raster::Histograms h;
    h.channels.assign(3, raster::Histograms::Bins{});
    h.channels[0][51] = 100;   // median 0.2
    h.channels[1][102] = 100;  // median 0.4
    h.channels[2][255] = 100;  // median 1: gamma 2 (ratio -inf held to 0.5)
    // The single count at bin 0 keeps each channel from being flat, while the other 100 of its 101
    // counts hold the median in place.
    h.channels[0][0] = h.channels[1][0] = h.channels[2][0] = 1;
    const auto out = auto_adjustment_from_histogram(h, AutoCorrection::colour);
    const auto& ch = levels(out[0]).channels;
    // The mean of the three medians: 408 / 255 / 3 = 0.533.
    const double mean = (51 + 102 + 255) / 255.0 / 3;
    auto gamma = [&](double m) {
        // For the median 0.4 the ratio is log 0.533 / log 0.4 = 0.686, so gamma is about 1.46. For
        // 0.2 it is 0.39, held to 0.5, which gives gamma 2.
        return std::clamp(1.0 / std::clamp(std::log(mean) / std::log(m), 0.5, 2.0), 0.5, 2.0);
    };
    EXPECT_NEAR(ch[1].gamma, gamma(0.2), 1e-6);
    EXPECT_NEAR(ch[2].gamma, gamma(0.4), 1e-6);
    EXPECT_EQ(ch[3].gamma, 2.0f);
    // Equal medians leave every gamma at 1.
    raster::Histograms e;
    e.channels.assign(3, raster::Histograms::Bins{});
    // Every median sits at bin 128, so the mean equals each of them and the ratio is 1. The counts
    // at 0 and 200 only spread the range.
    for (auto& c : e.channels) c[0] = 1, c[128] = 50, c[200] = 1;
    const auto eq = auto_adjustment_from_histogram(e, AutoCorrection::colour);
    for (const auto& r : levels(eq[0]).channels) EXPECT_EQ(r.gamma, 1.0f);
}

namespace {

// The histogram the straightforward way: every stored tile read as floats, counted by the
// buffer counter, the counts added up.
raster::Histograms reference_histogram(const raster::TiledImage& img, ColourMode mode) {
    raster::Histograms sum;
    // One set of bins per colour channel; alpha and other extra samples get none. The size does
    // not depend on the tiles, so an image that stores nothing still yields all its channels,
    // filled with zeros.
    sum.channels.assign(raster::colour_channels(mode), raster::Histograms::Bins{});
    // Only stored tiles are visited, so absent areas add no counts, whatever the image's default
    // value is.
    for (const raster::TileKey key : img.tile_coords()) {
        const raster::Histograms h = raster::histogram_of_buffer(img.read_rect(key.rect()), mode);
        for (std::size_t c = 0; c < sum.channels.size(); ++c)
            for (std::size_t b = 0; b < 256; ++b) sum.channels[c][b] += h.channels[c][b];
        for (std::size_t b = 0; b < 256; ++b) sum.luminosity[b] += h.luminosity[b];
    }
    return sum;
}

// `extra` is the number of samples after the colour ones: 0 makes an opaque image, 1 adds alpha,
// and 2 adds another sample behind the alpha.
struct Picture {
    const char* name;
    ColourMode mode;
    raster::SampleDepth depth;
    std::uint8_t extra;  // alpha first
    float default_value;
    // Written areas; the tiles between them stay absent, and areas that start inside a fresh
    // tile leave part tiles.
    std::vector<raster::Rect> areas;
};

// Noise over the whole range with every tenth alpha zero, some samples just around a bin's
// edge and a few outside 0..1 (which only floats keep).
raster::TiledImage noisy_image(const Picture& p, std::uint32_t seed) {
    // Built with the constructor and not with `new_layer_image`, because the cases vary the extra
    // samples and the default value.
    raster::TiledImage img(pool(), p.mode, p.depth, p.extra, p.default_value);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const unsigned spp = img.samples_per_pixel();
    const unsigned cc = raster::colour_channels(p.mode);
    for (const raster::Rect& r : p.areas) {
        raster::FloatBuffer b = raster::FloatBuffer::filled(r.width(), r.height(), spp, 0);
        for (std::size_t i = 0; i < b.width * b.height; ++i) {
            float* px = b.data.data() + i * spp;
            for (unsigned c = 0; c < spp; ++c) {
                // Of 20 equally likely picks, one gives a sample near a bin's edge, one a value
                // below 0 and one a value above 1; the other 17 give plain noise. For the edge,
                // 127 gives 127.5 / 255 = 0.5, halfway between two levels, where a different
                // rounding would move the count to the next bin.
                const std::uint32_t pick = rng() % 20;
                px[c] = pick == 0   ? (float(rng() % 256) + 0.5f) / 255.0f
                        : pick == 1 ? -0.25f
                        : pick == 2 ? 1.5f
                                    : unit(rng);
            }
            // The colour samples come first, so index `cc` is the alpha. This runs after the
            // sample loop, which would otherwise overwrite the zero.
            if (p.extra > 0 && i % 10 == 0) px[cc] = 0.0f;
        }
        img.write_buffer(r.x0, r.y0, b);
    }
    return img;
}

}  // namespace

TEST(Histogram, StoredSamplesCountAsTheirFloats) {
    using raster::SampleDepth;
    // The first set leaves a gap between two larger areas; the second has small areas, one of them
    // reaching into negative coordinates.
    const std::vector<raster::Rect> spread{{0, 0, 300, 260}, {700, 40, 900, 300}};
    const std::vector<raster::Rect> corner{{-40, -30, 20, 10}, {517, 259, 530, 270}};
    const std::vector<Picture> pictures{
        {"rgb 8", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, spread},
        {"rgb 8 part tiles", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, corner},
        {"rgb 16", ColourMode::rgb, SampleDepth::u16, 1, 0.0f, spread},
        {"rgb half", ColourMode::rgb, SampleDepth::f16, 1, 0.0f, spread},
        {"rgb float", ColourMode::rgb, SampleDepth::f32, 1, 0.0f, spread},
        {"rgb 8 opaque", ColourMode::rgb, SampleDepth::u8, 0, 0.0f, spread},
        {"rgb 16 opaque grey default", ColourMode::rgb, SampleDepth::u16, 0, 0.5f, corner},
        {"grey 8", ColourMode::gray, SampleDepth::u8, 1, 0.0f, spread},
        {"grey 16 opaque", ColourMode::gray, SampleDepth::u16, 0, 0.0f, corner},
        {"cmyk 8", ColourMode::cmyk, SampleDepth::u8, 1, 0.0f, spread},
        {"cmyk 16 spot", ColourMode::cmyk, SampleDepth::u16, 2, 0.0f, corner},
        {"lab 8", ColourMode::lab, SampleDepth::u8, 1, 0.0f, spread},
        {"lab 16", ColourMode::lab, SampleDepth::u16, 1, 0.0f, corner},
        {"nothing stored", ColourMode::rgb, SampleDepth::u8, 1, 0.0f, {}},
    };
    std::uint32_t seed = 1;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        // The seed grows with each picture, so the noise differs from case to case but stays the
        // same from run to run.
        const raster::TiledImage img = noisy_image(p, seed++);
        const raster::Histograms want = reference_histogram(img, p.mode);
        const raster::Histograms got = histogram_of_image(img, p.mode);
        // Exact equality is possible because these are whole counts, not sums of floats.
        EXPECT_EQ(got.channels, want.channels);
        EXPECT_EQ(got.luminosity, want.luminosity);
        // One worker sums the same counts as many.
        common::set_worker_count(1);
        const raster::Histograms one = histogram_of_image(img, p.mode);
        // Put back before the comparisons, so the next picture is counted with all workers again.
        common::set_worker_count(0);
        EXPECT_EQ(one.channels, want.channels);
        EXPECT_EQ(one.luminosity, want.luminosity);
    }
}

TEST(Histogram, EveryEightBitColourMatchesTheFloatPath) {
    // All 256 levels in each channel against every other, so that every luminosity rounding
    // the table path takes is checked once.
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::u8);
    // 16 bands of 4096 x 256 pixels make 2^24, one for each combination of three 8-bit levels.
    // Writing band by band keeps the float buffer at 16 MiB instead of 256 MiB.
    for (std::int32_t band = 0; band < 4096; band += 256) {
        raster::FloatBuffer b = raster::FloatBuffer::filled(4096, 256, 4, 1.0f);
        for (std::size_t j = 0; j < 4096 * 256; ++j) {
            // The pixel's index over the whole image serves as its colour: the low byte is red,
            // the next green, the third blue. Row 16, column 0 has index 65536 and so the colour
            // (0, 0, 1).
            const std::size_t i = std::size_t(band) * 4096 + j;
            float* px = b.data.data() + j * 4;
            px[0] = float(i & 255) / 255.0f;
            px[1] = float((i >> 8) & 255) / 255.0f;
            px[2] = float((i >> 16) & 255) / 255.0f;
        }
        img.write_buffer(0, band, b);
    }
    const raster::Histograms want = reference_histogram(img, ColourMode::rgb);
    const raster::Histograms got = histogram_of_image(img, ColourMode::rgb);
    EXPECT_EQ(got.luminosity, want.luminosity);
    EXPECT_EQ(got.channels, want.channels);
}

// The histogram of a document, counted tile by tile as it is composited, equals the merged
// picture counted after it is made: each mode and depth, transparency, tiles nothing covers,
// a blended layer, a group and a layer that reads around its pixels; on one worker as on many.
TEST(Histogram, CountedWhileCompositingEqualsTheMergedPicture) {
    using raster::SampleDepth;
    struct Case {
        const char* name;
        ColourMode mode;
        SampleDepth depth;
        bool stack;    // a multiplied layer and a group above the first
        bool reading;  // a shadows-highlights adjustment on top
    };
    const Case cases[] = {
        {"rgb 8", ColourMode::rgb, SampleDepth::u8, false, false},
        {"rgb 8 stack", ColourMode::rgb, SampleDepth::u8, true, false},
        {"rgb 16 stack reading", ColourMode::rgb, SampleDepth::u16, true, true},
        {"rgb half stack", ColourMode::rgb, SampleDepth::f16, true, false},
        {"rgb float", ColourMode::rgb, SampleDepth::f32, false, true},
        {"grey 8 stack", ColourMode::gray, SampleDepth::u8, true, false},
        {"grey 16", ColourMode::gray, SampleDepth::u16, false, false},
        {"cmyk 8 stack", ColourMode::cmyk, SampleDepth::u8, true, false},
        {"cmyk 16 reading", ColourMode::cmyk, SampleDepth::u16, false, true},
        {"lab 16 stack reading", ColourMode::lab, SampleDepth::u16, true, true},
    };
    // Tile (3, 0) and the canvas beyond the areas stay empty.
    const std::vector<raster::Rect> bottom{{0, 0, 700, 400}, {750, 300, 900, 600}};
    // Overlaps both bottom areas and also covers places where they hold nothing, so the upper
    // layers meet both stored and absent tiles.
    const std::vector<raster::Rect> top{{100, 50, 600, 550}};
    std::uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster::Document d = document(900, 600, c.mode, c.depth);
        // Each layer takes a new seed, so stacked layers do not carry the same noise.
        add_pixel_layer(d, noisy_image({c.name, c.mode, c.depth, 1, 0.0f, bottom}, seed++));
        if (c.stack) {
            add_pixel_layer(d, noisy_image({c.name, c.mode, c.depth, 1, 0.0f, top}, seed++));
            // Neither a normal blend nor full opacity, so the result depends on the layers below
            // and counting the layers one by one would not match.
            d.layers.back().blend = raster::BlendMode::multiply;
            d.layers.back().opacity = 0.6f;
            raster::GroupContent g;
            g.children.push_back(
                raster::Layer::make(d.next_layer_id++, "inner",
                                    raster::PixelContent{noisy_image(
                                        {c.name, c.mode, c.depth, 1, 0.0f, top}, seed++)}));
            d.layers.push_back(raster::Layer::make(d.next_layer_id++, "group", std::move(g)));
            d.layers.back().blend = raster::BlendMode::screen;
            d.layers.back().opacity = 0.5f;
        }
        if (c.reading) {
            raster::AdjustmentContent a;
            const records::Adjustment sh = records::adjust::ShadowsHighlights{40, 25};
            // The layer holds the kind beside the adjustment itself; both are taken from the same
            // variant so that they agree.
            a.kind = std::uint8_t(sh.index());
            a.adjustment = std::make_shared<const records::Adjustment>(sh);
            d.layers.push_back(raster::Layer::make(d.next_layer_id++, "reading", a));
        }
        // The merged picture goes through the image counter, which has its own check against the
        // float reference above. What is tested here is the counting during compositing.
        const raster::Histograms want = histogram_of_image(raster::composite_all(d), c.mode);
        std::uint64_t counted = 0;
        for (auto v : want.luminosity) counted += v;
        // Guards against an empty comparison: some pixels have to be counted and some left out, or
        // the case would say nothing about transparency.
        EXPECT_GT(counted, 0u);
        EXPECT_LT(counted, 900u * 600u);  // the transparent pixels are left out
        // One worker first, then 0 for all of them. The setting goes back to 0 right after each
        // count, so the next case's reference is made with all workers.
        for (std::size_t threads : {1u, 0u}) {
            SCOPED_TRACE(threads);
            common::set_worker_count(threads);
            const raster::Histograms got = compute_histogram(d);
            common::set_worker_count(0);
            EXPECT_EQ(got.channels, want.channels);
            EXPECT_EQ(got.luminosity, want.luminosity);
        }
    }
    // A document without layers still reports its mode's three channels, each with every bin at
    // zero, and not an empty list.
    const raster::Histograms none = compute_histogram(document(600, 300, ColourMode::lab));
    EXPECT_EQ(none.channels, std::vector<raster::Histograms::Bins>(3, raster::Histograms::Bins{}));
    EXPECT_EQ(none.luminosity, raster::Histograms::Bins{});
}
