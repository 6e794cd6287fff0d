// The adjustment engine: lookup tables, modes other than rgb, buffers with alpha, and whole
// images adjusted tile by tile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "common/pool.h"
#include "raster/adjust.h"
#include "raster/kernels.h"

namespace adjust_test {

using namespace raster;
using records::Adjustment;
namespace adjust = records::adjust;

namespace {

std::vector<Adjustment> one_of_each();

// Compiles the settings and applies them to a single pixel with v in each slot. Four slots are
// enough for any mode used here, and colour_channels(mode) decides how many are read. Only the
// first channel is returned, so results that differ between channels need their own test.
float apply1(const Adjustment& a, float v, ColourMode mode = ColourMode::rgb) {
    float px[4] = {v, v, v, v};
    CompiledAdjustment c = compile_adjustment(a, mode);
    apply_compiled_adjustment(px, colour_channels(mode), c, mode);
    return px[0];
}

// The input range 0.2..0.8 maps to the output range 0.1..0.9, and inputs outside it take the
// nearer output end: 0.1 gives 0.1 and 0.9 gives 0.9.
TEST(AdjustLuts, LevelsPointsAndGamma) {
    records::LevelsChannel ch{0.2f, 0.8f, 1, 0.1f, 0.9f};
    adjust::Levels lv{{ch}};
    EXPECT_NEAR(apply1(lv, 0.1f), 0.1f, 1e-6);
    // (0.5 - 0.2) / 0.6 = 0.5, and 0.1 + 0.5 * 0.8 = 0.5.
    EXPECT_NEAR(apply1(lv, 0.5f), 0.5f, 1e-6);  // middle of 0.1..0.9
    EXPECT_NEAR(apply1(lv, 0.9f), 0.9f, 1e-6);
    // Gamma is applied as the power 1 / gamma, so gamma 2 turns 0.25 into its square root, 0.5.
    // The tolerance is wider because the curve is read from a table.
    EXPECT_NEAR(apply1(adjust::Levels{{{0, 1, 2, 0, 1}}}, 0.25f), 0.5f, 1e-4);
    // Inputs outside 0..1 read the end values.
    EXPECT_EQ(apply1(adjust::Levels{{{}}}, 1.5f), 1.0f);
    EXPECT_EQ(apply1(adjust::Levels{{{}}}, -0.5f), 0.0f);
    // A NaN passes no ordinary range comparison, so the lookup has to send it to an end of the
    // table explicitly; it must read the first entry, as a negative input does.
    EXPECT_EQ(apply1(adjust::Levels{{{}}}, NAN), 0.0f);
}

// Neutral settings must return the input value itself, not one that is merely close, or an
// adjustment left at its defaults would slowly alter a float picture.
TEST(AdjustLuts, IdentityLevelsAndCurvesAreExactAndInvertTwiceRestores) {
    // Neutral settings come in several shapes: no channels at all, channels with default values,
    // and a curve that spells out the straight line.
    const Adjustment identities[] = {adjust::Levels{}, adjust::Levels{{{}, {}, {}, {}}},
                                     adjust::Curves{}, adjust::Curves{{{{0, 0}, {1, 1}}}}};
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    // The ends, the middle and steps of 8-bit and 16-bit pictures, joined by random values that
    // fall between the entries of a table.
    std::vector<float> values = {0, 1, 0.5f, 1.0f / 255, 254.0f / 255, 1.0f / 65535};
    for (int i = 0; i < 2000; ++i) values.push_back(u(rng));
    for (const auto& a : identities) {
        CompiledAdjustment c = compile_adjustment(a, ColourMode::rgb);
        for (float v : values) {
            float px[3] = {v, v, v};
            apply_compiled_adjustment(px, 3, c, ColourMode::rgb);
            ASSERT_EQ(px[0], v) << records::adjustment_kind_name(records::kind_of(a)) << ' ' << v;
            // The last channel is checked as well, since the settings may be given per channel.
            ASSERT_EQ(px[2], v);
        }
    }
    CompiledAdjustment inv = compile_adjustment(adjust::Invert{}, ColourMode::rgb);
    // v is passed by value, so the caller's number is untouched. The channel count of 1 makes that
    // single float the whole pixel.
    auto invert = [&](float v) {
        apply_compiled_adjustment(&v, 1, inv, ColourMode::rgb);
        return v;
    };
    // Multiples of 1/4096 in 0..1 have at most 12 fraction bits, so 1 - v is exact in a float and
    // two inversions restore v exactly.
    for (int k = 0; k <= 4096; ++k) {
        float v = float(k) / 4096;
        ASSERT_EQ(invert(invert(v)), v);
    }
    // For other values 1 - v may round. 1/65535, for instance, loses low bits when taken from 1,
    // so only closeness can be asked for.
    for (float v : values) EXPECT_NEAR(invert(invert(v)), v, 1e-6);
}

// Covers the spline at its points and between them, its behaviour outside the points, and the
// limits of the number of posterize levels.
TEST(AdjustLuts, CurvesAndPosterize) {
    adjust::Curves mid{{{{0, 0}, {0.5f, 0.75f}, {1, 1}}}};
    EXPECT_NEAR(apply1(mid, 0.5f), 0.75f, 1e-6);
    // A cubic spline can overshoot between its points, so each table entry is checked to lie in
    // 0..1.
    Lut l = sample_curve_lut(build_curve_spline({{0, 0}, {0.5f, 0.75f}, {1, 1}}));
    for (float v : l.v) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The natural spline through three points: M1 from the one inner equation.
    // h = 0.5: (0.5 + 0.5) / 3 * M1 = (0.25 / 0.5) - (0.75 / 0.5) = -1, so M1 = -3.
    CurveSpline s = build_curve_spline({{0, 0}, {0.5f, 0.75f}, {1, 1}});
    // The second derivative of a natural spline is 0 at both ends, which leaves m[1] as the only
    // unknown.
    EXPECT_NEAR(s.m[1], -3.0, 1e-9);
    // At x = 0.25: A = B = 0.5; 0.375 + (-3 * (0.125 - 0.5)) * 0.25 / 6 = 0.421875.
    EXPECT_NEAR(apply1(mid, 0.25f), 0.421875f, 1e-5);
    // Before the first point and after the last, the curve holds their y values, so 0.1 reads 0.1
    // and 0.95 reads 0.9. It is not extended along its slope.
    adjust::Curves flat{{{{0.2f, 0.1f}, {0.8f, 0.9f}}}};
    EXPECT_NEAR(apply1(flat, 0.1f), 0.1f, 1e-6);
    EXPECT_NEAR(apply1(flat, 0.95f), 0.9f, 1e-6);
    EXPECT_NEAR(apply1(adjust::Curves{{{{0.3f, 0.6f}}}}, 0.9f), 0.6f, 1e-6);  // one point

    // Fewer than two levels act as two, because a single level would leave no step between
    // outputs. Black and white remain, with 0.25 going down and 0.75 going up.
    for (std::uint32_t n : {0u, 1u, 2u}) {
        EXPECT_EQ(apply1(adjust::Posterize{n}, 0.25f), 0.0f) << n;
        EXPECT_EQ(apply1(adjust::Posterize{n}, 0.75f), 1.0f) << n;
    }
    // Five levels lie at 0, 0.25, 0.5, 0.75 and 1, and 0.3 falls to 0.25.
    EXPECT_NEAR(apply1(adjust::Posterize{5}, 0.3f), 0.25f, 1e-6);
    // Counts above 255 act as 255, and the two results must be equal.
    EXPECT_NEAR(apply1(adjust::Posterize{1000}, 0.5f), apply1(adjust::Posterize{255}, 0.5f), 0);
}

// Modes other than rgb split the channels in their own way. Table kinds work on the channels
// directly, while formula kinds need a conversion or a special rule for black.
TEST(AdjustModes, LabCmykAndGray) {
    // Curves in lab: L through the composite, a and b through their own curves only.
    adjust::Curves c{{{{0, 0}, {0.5f, 0.8f}, {1, 1}}, {}, {{0, 0.1f}, {1, 0.1f}}}};
    float lab[3] = {0.5f, 0.5f, 0.3f};
    apply_compiled_adjustment(lab, 3, compile_adjustment(c, ColourMode::lab), ColourMode::lab);
    EXPECT_NEAR(lab[0], 0.8f, 1e-6);
    EXPECT_NEAR(lab[1], 0.1f, 1e-6);
    // b has no curve of its own. The composite curve would raise 0.3, so the exact match shows
    // that it does not reach b.
    EXPECT_EQ(lab[2], 0.3f);
    // Brightness-contrast 0/0 keeps a lab pixel up to float rounding.
    float mid[3] = {0.5f, 0.5f, 0.5f};
    // Even neutral settings take the pixel from lab to RGB and back, which explains a tolerance
    // far wider than float precision.
    apply_compiled_adjustment(
        mid, 3, compile_adjustment(adjust::BrightnessContrast{0, 0, false}, ColourMode::lab),
        ColourMode::lab);
    for (float v : mid) EXPECT_NEAR(v, 0.5f, 1e-4);
    // Invert in cmyk inverts black too; formula kinds map black through the grey response.
    float ink[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    apply_compiled_adjustment(ink, 4, compile_adjustment(adjust::Invert{}, ColourMode::cmyk),
                              ColourMode::cmyk);
    EXPECT_NEAR(ink[3], 0.6f, 1e-6);
    adjust::Exposure e{1, 0, 1};
    CompiledAdjustment ce = compile_adjustment(e, ColourMode::cmyk);
    // Stops here if there is no grey response, since the black channel checked below depends on
    // it.
    ASSERT_TRUE(ce.grey_response);
    float k[4] = {0.2f, 0.3f, 0.4f, 0.5f};
    apply_compiled_adjustment(k, 4, ce, ColourMode::cmyk);
    // Black is treated as a grey of its own: 0.5 becomes the luminance of the adjusted grey 0.5,
    // independent of the other three inks.
    EXPECT_NEAR(k[3], raster::lum(adjust_rgb(e, {0.5f, 0.5f, 0.5f})), 1e-4);
    // The first three inks enter the formula as if they were R, G and B, without being inverted
    // first.
    EXPECT_NEAR(k[0], adjust_rgb(e, {0.2f, 0.3f, 0.4f})[0], 1e-6);
    // Gray: the luminance of the adjusted grey.
    adjust::PhotoFilter pf{{1, 0.5f, 0}, 1, false};
    // The filter colours the grey, and the luminance folds the result back into one channel. At
    // density 1, 0.6 becomes (0.6, 0.3, 0), whose luminance is 0.3 * 0.6 + 0.59 * 0.3 = 0.357.
    EXPECT_NEAR(apply1(pf, 0.6f, ColourMode::gray), raster::lum(adjust_rgb(pf, {0.6f, 0.6f, 0.6f})),
                1e-6);
}

// Strong colours, a neutral grey and white must survive both conversions, because the lab path of
// formula kinds passes through them.
TEST(AdjustModes, LabRoundTripOfSrgbColours) {
    for (Rgb c :
         {Rgb{0.2f, 0.5f, 0.8f}, Rgb{0.9f, 0.1f, 0.1f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{1, 1, 1}}) {
        float lab[3];
        srgb_to_lab(c, lab);
        Rgb back = lab_to_srgb(lab);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 2e-4);
    }
}

// A premultiplied buffer with alpha; the result is straight colour with alpha unchanged.
TEST(AdjustBuffer, UnpremultipliesAndKeepsAlpha) {
    FloatBuffer b = FloatBuffer::filled(2, 1, 4, 0);
    float px[8] = {0.2f, 0.1f, 0.05f, 0.5f,
                   0.3f, 0.3f, 0.3f,  0};  // straight (0.4, 0.2, 0.1) at 0.5
    std::copy_n(px, 8, b.data.data());
    // The formula must see straight colour: 0.2 / 0.5 = 0.4 inverts to 0.6. Inverting the
    // premultiplied 0.2 would give 0.8 instead.
    FloatBuffer out = apply_adjustment_to_buffer(b, adjust::Invert{}, ColourMode::rgb);
    EXPECT_NEAR(out.data[0], 0.6f, 1e-6);
    EXPECT_NEAR(out.data[1], 0.8f, 1e-6);
    EXPECT_NEAR(out.data[3], 0.5f, 0);
    EXPECT_NEAR(out.data[4], 1.0f, 1e-6);  // alpha 0: colour 0, inverted to 1
    // Shadows-highlights returns the inner rect.
    FloatBuffer big = FloatBuffer::filled(2 * 91 + 5, 2 * 91 + 3, 4, 0.5f);
    // The blur needs 91 pixels on each side, so a width of 187 leaves 5 and a height of 185 leaves
    // 3. The caller has to supply that border.
    FloatBuffer inner =
        apply_adjustment_to_buffer(big, adjust::ShadowsHighlights{50, 50}, ColourMode::rgb);
    EXPECT_EQ(inner.width, 5u);
    EXPECT_EQ(inner.height, 3u);
    // 100 is less than the 182 that both borders take together. The result must then be empty; an
    // unsigned 100 - 182 would wrap to a huge width.
    FloatBuffer small = FloatBuffer::filled(100, 100, 4, 0.5f);
    EXPECT_EQ(
        apply_adjustment_to_buffer(small, adjust::ShadowsHighlights{50, 50}, ColourMode::rgb).width,
        0u);
}

// ---- whole images, tile by tile ----

std::shared_ptr<TilePool> pool() {
    // The cast comes before the shift because 1 << 31 does not fit in a 32-bit int. Each call
    // makes a new pool, so images meant to share one take it from an existing image.
    return TilePool::create(std::uint64_t(1) << 31);
}

// Builds a repeatable test picture of the given size, placed at (-40, -25) so that negative
// coordinates are covered as well. The extra channel beyond the colours is alpha.
TiledImage noise_image(ColourMode mode, std::int32_t w, std::int32_t h, unsigned seed) {
    TiledImage img = TiledImage::new_layer_image(pool(), mode, SampleDepth::f32);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    FloatBuffer b =
        FloatBuffer::filled(std::size_t(w), std::size_t(h), colour_channels(mode) + 1, 0);
    for (std::size_t y = 0; y < b.height; ++y)
        for (std::size_t x = 0; x < b.width; ++x) {
            float* p = b.pixel(x, y);
            // Smooth shapes plus noise, some of it transparent.
            for (unsigned c = 0; c < colour_channels(mode); ++c)
                p[c] = 0.5f + 0.4f * std::sin(float(x) * 0.02f * float(c + 1) + float(y) * 0.013f) *
                                  u(rng);
            // Alpha is 0 in whole blocks of 37 by 41 pixels, one in five along each row and column
            // of blocks, and 0.3 to 1 elsewhere. The sizes are odd so that block edges do not line
            // up with tile edges.
            p[colour_channels(mode)] = (x / 37 + y / 41) % 5 == 0 ? 0.0f : 0.3f + 0.7f * u(rng);
        }
    img.write_buffer(-40, -25, b);
    return img;
}

// One buffer holding the whole picture with its margin, adjusted at once.
FloatBuffer whole_reference(const Adjustment& a, const TiledImage& img, const Rect& r,
                            ColourMode mode) {
    // The margin is how far a kind looks around a pixel, and is 0 for kinds that work on single
    // pixels. Reading that much more on each side and losing it again in the adjustment leaves
    // exactly r.
    const std::int32_t m = std::int32_t(adjustment_margin(a));
    FloatBuffer grown = img.read_rect({r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m});
    // read_rect gives straight colour here, while apply_adjustment_to_buffer expects it
    // premultiplied and divides alpha out again.
    premultiply(grown, colour_channels(mode));
    FloatBuffer out = apply_adjustment_to_buffer(grown, a, mode);
    // Alpha is taken from the unadjusted picture, so the comparison turns on colour. out and
    // before share one index because both cover r.
    FloatBuffer before = img.read_rect(r);
    for (std::size_t i = 0; i < out.data.size(); i += out.channels)
        out.data[i + colour_channels(mode)] = before.data[i + colour_channels(mode)];
    return out;
}

// One setting for each of the 17 kinds, with values that are not neutral. The tests that loop over
// this list cover a new kind only once it is added here.
std::vector<Adjustment> one_of_each() {
    return {
        adjust::Levels{{{0.1f, 0.9f, 1.3f, 0, 1}, {0, 1, 0.8f, 0.1f, 1}}},
        adjust::Curves{{{{0, 0.1f}, {0.4f, 0.6f}, {1, 0.9f}}}},
        adjust::BrightnessContrast{20, 30, false},
        adjust::HueSaturation{30, 20, -10, false, {{{0, 20, 60, 90}, 15, 10, 5}}},
        adjust::Vibrance{50, 10},
        adjust::ColorBalance{{10, 0, -10}, {0, 10, 0}, {-10, 0, 10}, true},
        adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{0.9f, 0.8f, 0.6f}},
        adjust::Exposure{0.5f, 0.01f, 1.1f},
        adjust::Invert{},
        adjust::Threshold{0.5f},
        adjust::Posterize{4},
        adjust::GradientMap{{{0, {0, 0, 0.3f}}, {1, {1, 0.9f, 0.5f}}}, false},
        adjust::PhotoFilter{{0.9f, 0.6f, 0.2f}, 0.3f, true},
        adjust::ChannelMixer{{{{90, 10, 0, 0}, {0, 100, 0, 0}, {0, 20, 80, 0}}}, false},
        adjust::SelectiveColor{1, {10, -20, 30, 0}},
        adjust::ReplaceColor{30, 40, 60, -10, 10},
        adjust::ShadowsHighlights{40, 30},
    };
}

// Adjusting tile by tile must give the same picture as adjusting one large buffer. A difference
// would show as a seam along tile edges.
TEST(AdjustImage, WholeEqualsStitchedFromTilesForEveryKind) {
    const Rect r{-40, -25, 480, 275};  // spans 3 x 3 tiles, none aligned
    for (ColourMode mode : {ColourMode::rgb, ColourMode::gray, ColourMode::cmyk, ColourMode::lab}) {
        const TiledImage source = noise_image(mode, 520, 300, 3);
        for (const Adjustment& a : one_of_each()) {
            // The other modes take the same formulas through their own conversions; a few kinds
            // show that those paths stitch too.
            if (mode != ColourMode::rgb && !std::holds_alternative<adjust::ShadowsHighlights>(a) &&
                !std::holds_alternative<adjust::Levels>(a) &&
                !std::holds_alternative<adjust::HueSaturation>(a))
                continue;
            std::string name(records::adjustment_kind_name(records::kind_of(a)));
            // A copy is adjusted because source has to stay unchanged: it feeds the reference
            // below and each later kind.
            TiledImage img = source;
            apply_adjustment_to_image(img, nullptr, r, a, mode);
            FloatBuffer tiled = img.read_rect(r), whole = whole_reference(a, source, r, mode);
            ASSERT_EQ(tiled.data.size(), whole.data.size());
            // Only the running sums of the blur depend on where a buffer starts.
            const float tol = std::holds_alternative<adjust::ShadowsHighlights>(a) ? 2e-5f : 0.0f;
            std::size_t bad = 0;
            // The negated comparison also counts a NaN as bad, which fabs(...) > tol would let
            // through. Counting gives one message per kind instead of one per pixel.
            for (std::size_t i = 0; i < whole.data.size(); ++i)
                if (!(std::fabs(tiled.data[i] - whole.data[i]) <= tol)) ++bad;
            EXPECT_EQ(bad, 0u) << name << " in mode " << int(mode);
            // Guards against a pass in which both ways simply left the picture alone. Levels is
            // exempt from this check.
            EXPECT_TRUE(source.read_rect(r) != tiled || std::holds_alternative<adjust::Levels>(a))
                << name;
        }
    }
}

TEST(AdjustBuffer, SettingsTakenInTurnsEachGiveTheBitsOfTheirOwnCompiledPass) {
    // A drag over a slider, two layers' settings in turn, the same settings in another mode, a
    // setting changed in its second channel only: every buffer comes out as the settings
    // compiled afresh give it, pixel by pixel, on the four lanes and the eight. The pixels hold
    // alpha 0, NaN, values outside 0..1 and an odd count for the steps' tails.
    const adjust::Levels a{{{0.1f, 0.9f, 1.3f, 0, 1}}};
    // Adds a second channel to a, and c below differs from it in a single number of that channel.
    // Settings compared by their first channel alone would be taken for the same.
    const adjust::Levels b{{{0.1f, 0.9f, 1.3f, 0, 1}, {0, 1, 0.8f, 0.1f, 1}}};
    const adjust::Levels c{{{0.1f, 0.9f, 1.3f, 0, 1}, {0, 1, 0.7f, 0.1f, 1}}};
    // Returns to earlier settings and changes the mode while the settings stay, so anything
    // carried over from a previous call would show up as wrong bits.
    std::vector<std::pair<Adjustment, ColourMode>> turns = {
        {a, ColourMode::rgb}, {b, ColourMode::rgb},  {a, ColourMode::rgb},
        {c, ColourMode::rgb}, {b, ColourMode::rgb},  {a, ColourMode::lab},
        {a, ColourMode::rgb}, {c, ColourMode::cmyk}, {c, ColourMode::gray}};
    for (const Adjustment& k : one_of_each()) {
        // Kinds with a margin would return an empty result from the 7 by 3 buffer used below.
        if (adjustment_margin(k) != 0) continue;
        for (ColourMode mode : {ColourMode::rgb, ColourMode::cmyk, ColourMode::rgb})
            turns.emplace_back(k, mode);
    }
    // Moves the lower input end through 0, 0.25, 0.5, 0.75 and 1. At the last step it meets the
    // upper end, leaving an input range without width.
    for (int step = 0; step <= 20; step += 5)
        turns.emplace_back(adjust::Levels{{{0.05f * float(step), 1, 1, 0, 1}}}, ColourMode::rgb);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.2f, 1.2f);
    // Kept so that the lane setting, which outlives this test's loop, can be put back at the end.
    const KernelLanes widest = widest_kernel_lanes();
    for (const KernelLanes lanes : {KernelLanes::sse2, widest}) {
        use_kernel_lanes(lanes);
        for (std::size_t t = 0; t < turns.size(); ++t) {
            const auto& [adjustment, mode] = turns[t];
            const unsigned cc = colour_channels(mode);
            // 21 pixels are five groups of four plus 1, or two groups of eight plus 5, so both
            // lane widths have a remainder to handle.
            FloatBuffer in = FloatBuffer::filled(7, 3, cc + 1, 0.0f);
            for (float& v : in.data) v = u(rng);
            // Pixel 0 gets alpha 0, pixel 2 a NaN alpha and pixel 3 a NaN in its first colour
            // channel. The index of an alpha is pixel * (cc + 1) + cc.
            in.data[cc] = 0;
            in.data[2 * (cc + 1) + cc] = NAN;
            in.data[3 * (cc + 1)] = NAN;
            const FloatBuffer got = apply_adjustment_to_buffer(in, adjustment, mode);
            const CompiledAdjustment fresh = compile_adjustment(adjustment, mode);
            FloatBuffer want = in;
            for (std::size_t i = 0; i < want.data.size(); i += cc + 1) {
                float* p = &want.data[i];
                // Repeats the division by alpha one value at a time. A NaN alpha fails p[cc] > 0
                // just as zero and negative ones do, so the colour becomes 0 and is not spread as
                // NaN.
                for (unsigned ch = 0; ch < cc; ++ch) p[ch] = p[cc] > 0 ? p[ch] / p[cc] : 0.0f;
                apply_compiled_adjustment(p, cc, fresh, mode);
            }
            ASSERT_EQ(got.data.size(), want.data.size());
            // Bits are compared because NaN never equals itself and because -0 and 0 would count
            // as equal.
            EXPECT_EQ(std::memcmp(got.data.data(), want.data.data(), got.data.size() * 4), 0)
                << "turn " << t << " kind " << int(records::kind_of(adjustment)) << " mode "
                << int(mode) << " lanes " << int(lanes);
        }
    }
    use_kernel_lanes(widest);
}

TEST(AdjustModes, HueSaturationCompiledOnceGivesTheBitsOfItsSettingsPixelByPixel) {
    // The compiled pass works the settings out once; every pixel must come out as the settings
    // themselves give it, also through a copy that outlives the compiled original.
    const adjust::HueSaturation settings[] = {
        {40, -30, 10, false, {}},
        {-200, 100, -100, false, {}},
        {0, 0, 0, false, {{{330, 345, 15, 30}, 20, 30, -10}}},
        {30, 20, -10, false, {{{0, 20, 60, 90}, 15, 10, 5}, {{90, 90, 90, 90}, -40, -50, 60}}},
        {200, 60, -20, true, {}},
        {720, 150, 100, true, {}},
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-0.1f, 1.1f);
    std::vector<std::array<float, 4>> pixels = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 0, 0, 0.3f}, {NAN, 0.2f, 0, 1}};
    for (int i = 0; i < 3000; ++i) pixels.push_back({u(rng), u(rng), u(rng), u(rng)});
    for (ColourMode mode : {ColourMode::rgb, ColourMode::gray, ColourMode::cmyk, ColourMode::lab})
        for (const adjust::HueSaturation& hs : settings) {
            // The original lives on the heap and is destroyed before the copy is used. A copy that
            // still pointed into the original would then read freed memory instead of passing by
            // luck.
            auto kept = std::make_unique<CompiledAdjustment>(compile_adjustment(hs, mode));
            const CompiledAdjustment copy = *kept;
            kept.reset();
            const unsigned cc = colour_channels(mode);
            std::size_t differing = 0;
            for (const auto& p : pixels) {
                float got[4] = {p[0], p[1], p[2], p[3]};
                apply_compiled_adjustment(got, cc, copy, mode);
                // The pixel through the settings alone, as a one-pixel buffer.
                FloatBuffer one = FloatBuffer::filled(1, 1, cc, 0.0f);
                std::copy_n(p.begin(), cc, one.data.begin());
                if (mode == ColourMode::rgb) {
                    // In rgb the uncompiled formula is called directly on the pixel.
                    const Rgb o = detail::apply_formula(hs, Rgb{p[0], p[1], p[2]});
                    std::copy(o.begin(), o.end(), one.data.begin());
                } else if (mode == ColourMode::gray) {
                    // In gray the value stands for all three channels, and the luminance of the
                    // result is kept.
                    one.data[0] = lum(detail::apply_formula(hs, Rgb{p[0], p[0], p[0]}));
                } else {
                    // cmyk and lab need their conversions, so the plain settings go through the
                    // chunk routine on a buffer without alpha.
                    apply_adjustment_chunks(one, hs, mode);
                }
                // Only the cc channels of the mode are compared, bit by bit, so that a NaN result
                // can match.
                if (std::memcmp(got, one.data.data(), cc * sizeof(float)) != 0) ++differing;
            }
            EXPECT_EQ(differing, 0u) << "mode " << int(mode) << ", hue " << hs.hue;
        }
}

TEST(AdjustModes, HostilePixelsAndSettingsStayHarmless) {
    // Float documents may hold any value; every kind in every mode takes them without harm and
    // leaves in-range results for in-range pixels.
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 2.5f, -0.5f};
    for (const Adjustment& a : one_of_each())
        for (ColourMode mode :
             {ColourMode::gray, ColourMode::rgb, ColourMode::cmyk, ColourMode::lab}) {
            CompiledAdjustment c = compile_adjustment(a, mode);
            for (float v : odd) {
                // Odd and ordinary values share a pixel, so they also meet in formulas that mix
                // channels. No result is checked here; the call only has to return.
                float px[4] = {v, 0.5f, v, 0.2f};
                apply_compiled_adjustment(px, colour_channels(mode), c, mode);
            }
            // An ordinary pixel follows through the same compiled settings, and this one must come
            // out within 0..1 apart from rounding.
            float px[4] = {0.3f, 0.6f, 0.9f, 0.1f};
            apply_compiled_adjustment(px, colour_channels(mode), c, mode);
            if (std::holds_alternative<adjust::Exposure>(a)) continue;  // may go above 1
            for (unsigned i = 0; i < colour_channels(mode); ++i) {
                EXPECT_TRUE(px[i] >= -1e-6f && px[i] <= 1 + 1e-6f)
                    << records::adjustment_kind_name(records::kind_of(a)) << " mode " << int(mode);
            }
        }
    // The largest 32-bit count: adding 1 to it would wrap to 0, so it has to be limited before any
    // arithmetic. It must act as 255.
    adjust::Posterize huge{4294967295u};
    EXPECT_NEAR(apply1(huge, 0.5f), apply1(adjust::Posterize{255}, 0.5f), 0);
    // The points are out of order in x, which would give a spline negative interval widths.
    // Whatever curve results, its values must stay within 0..1, and a NaN fails the check.
    adjust::Curves unsorted{{{{0.9f, 0.1f}, {0.1f, 0.9f}, {0.5f, 0.5f}}}};
    for (int i = 0; i <= 10; ++i) {
        float v = apply1(unsorted, float(i) / 10);
        EXPECT_TRUE(v >= 0 && v <= 1);
    }
}

TEST(AdjustImage, ShadowsHighlightsReadsItsNeighbourhood) {
    // A bright block changes the result 80 pixels away, inside the margin of another tile.
    TiledImage img = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::f32);
    img.write_buffer(0, 0, FloatBuffer::filled(512, 256, 4, 0.0f));
    FloatBuffer grey = FloatBuffer::filled(512, 256, 4, 0.2f);
    // Sets alpha, the fourth float of each pixel, to 1 so that the grey is opaque.
    for (std::size_t i = 3; i < grey.data.size(); i += 4) grey.data[i] = 1;
    img.write_buffer(0, 0, grey);
    TiledImage lit = img;
    FloatBuffer white = FloatBuffer::filled(20, 256, 4, 1.0f);
    // The white block covers x from 316 to 335. It lies outside the rectangle adjusted below, so
    // it can act only through the blur.
    lit.write_buffer(256 + 60, 0, white);
    adjust::ShadowsHighlights sh{100, 0};
    apply_adjustment_to_image(img, nullptr, {0, 0, 256, 256}, sh, ColourMode::rgb);
    apply_adjustment_to_image(lit, nullptr, {0, 0, 256, 256}, sh, ColourMode::rgb);
    // x = 250 is 66 pixels from the block, within the margin of 91. The brighter surroundings make
    // the spot count less as shadow, so it is lifted less.
    EXPECT_LT(lit.read_rect({250, 100, 251, 101}).data[0],
              img.read_rect({250, 100, 251, 101}).data[0]);
    // x = 100 is 216 pixels from the block, out of reach, so the two results must be equal.
    EXPECT_EQ(lit.read_rect({100, 100, 101, 101}).data[0],
              img.read_rect({100, 100, 101, 101}).data[0]);
}

// The selection is the weight between the old and the adjusted colour. It is tried empty, full and
// partly filled.
TEST(AdjustImage, SelectionWeightsTheChange) {
    const TiledImage source = noise_image(ColourMode::rgb, 300, 300, 5);
    const Rect r{-40, -25, 260, 275};
    // An empty selection changes nothing.
    TiledImage empty_sel = TiledImage::new_selection(source.pool());
    TiledImage a = source;
    apply_adjustment_to_image(a, &empty_sel, r, adjust::Invert{}, ColourMode::rgb);
    EXPECT_TRUE(a.read_rect(r) == source.read_rect(r));
    // A selection that reads 1 everywhere without a stored tile selects everything.
    TiledImage all = TiledImage::new_mask_filled(source.pool(), 1.0f);
    TiledImage c = source, d = source;
    apply_adjustment_to_image(c, &all, r, adjust::Invert{}, ColourMode::rgb);
    apply_adjustment_to_image(d, nullptr, r, adjust::Invert{}, ColourMode::rgb);
    EXPECT_TRUE(c.read_rect(r) == d.read_rect(r));
    // A selection of 0.5 over part of the picture gives half the change there, none outside.
    TiledImage half = TiledImage::new_selection(source.pool());
    half.write_buffer(0, 0, FloatBuffer::filled(100, 100, 1, 0.5f));
    TiledImage b = source;
    apply_adjustment_to_image(b, &half, r, adjust::Invert{}, ColourMode::rgb);
    FloatBuffer before = source.read_rect(r), after = b.read_rect(r);
    // Samples the picture in steps of 13 and 11, which reaches pixels inside and outside the
    // selected square.
    for (std::int32_t y = r.y0; y < r.y1; y += 13)
        for (std::int32_t x = r.x0; x < r.x1; x += 11) {
            // r starts at negative coordinates, so its origin is subtracted before the conversion
            // to an unsigned index.
            const float* p = before.pixel(std::size_t(x - r.x0), std::size_t(y - r.y0));
            const float* q = after.pixel(std::size_t(x - r.x0), std::size_t(y - r.y0));
            bool inside = x >= 0 && x < 100 && y >= 0 && y < 100;
            const float w = 128.0f / 255;  // 0.5 in an 8-bit selection
            // For p[0] = 0.4 inside the square, the inverse is 0.6 and the result is 0.4 + 0.2 *
            // 128 / 255, about 0.5004.
            float want = inside ? p[0] + ((1 - p[0]) - p[0]) * w : p[0];
            // Under alpha 0 the formula sees colour 0 and returns 1, but the blend still starts
            // from the stored colour p[0].
            if (inside && p[3] <= 0)
                want = p[0] + (1.0f - p[0]) * w;  // colour under alpha 0 reads 0
            EXPECT_NEAR(q[0], want, 1e-5) << x << ',' << y;
            EXPECT_EQ(q[3], p[3]);
        }
}

// Uses the one kind that reads beyond its own tile, where the order in which tiles are finished
// could matter if a tile read its neighbour's adjusted pixels.
TEST(AdjustImage, ResultDoesNotDependOnTheThreadCount) {
    const TiledImage source = noise_image(ColourMode::rgb, 700, 300, 9);
    const Rect r{-40, -25, 660, 275};
    TiledImage one = source, many = source;
    common::set_worker_count(1);
    apply_adjustment_to_image(one, nullptr, r, adjust::ShadowsHighlights{30, 60}, ColourMode::rgb);
    // This count also remains in force for whatever test runs next in the same process.
    common::set_worker_count(0);
    apply_adjustment_to_image(many, nullptr, r, adjust::ShadowsHighlights{30, 60}, ColourMode::rgb);
    // Equality is exact even for the blur. Its sums depend on where a buffer starts, and that must
    // not change with the number of workers.
    EXPECT_TRUE(one.read_rect(r) == many.read_rect(r));
}

}  // namespace
}  // namespace adjust_test
