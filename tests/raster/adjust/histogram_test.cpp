// Histograms of buffers and the automatic levels found from them.
#include <gtest/gtest.h>

#include <numeric>

#include "raster/histogram.h"

namespace histogram_test {

using namespace raster;

namespace {

// Builds a one-row gray buffer, one pixel per value. With `alpha` the data is interleaved as
// value, alpha, and all pixels share the alpha `a`.
FloatBuffer grey_pixels(const std::vector<float>& values, bool alpha, float a = 1) {
    FloatBuffer b = FloatBuffer::filled(values.size(), 1, alpha ? 2 : 1, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        b.data[i * b.channels] = values[i];
        if (alpha) b.data[i * 2 + 1] = a;
    }
    return b;
}

TEST(Histogram, BinsAlphaAndLuminosity) {
    EXPECT_EQ(histogram_bin(1.5f), 255);
    EXPECT_EQ(histogram_bin(-0.2f), 0);
    EXPECT_EQ(histogram_bin(0.5f / 255), 1);  // .5 rounds up
    EXPECT_EQ(histogram_bin(0.49f / 255), 0);
    // NaN has no place in the range, and converting it to an integer is undefined in C++, so it
    // needs a bin of its own choosing: 0.
    EXPECT_EQ(histogram_bin(NAN), 0);

    // Pixels with alpha 0 are not counted, so both values leave every bin empty.
    Histograms transparent =
        histogram_of_buffer(grey_pixels({0.2f, 0.7f}, true, 0), ColourMode::gray);
    EXPECT_EQ(std::accumulate(transparent.channels[0].begin(), transparent.channels[0].end(),
                              std::uint64_t(0)),
              0u);
    // With nothing counted there is no darkest or brightest bin to find, and the entry stays at
    // its defaults.
    EXPECT_EQ(auto_levels_from_histogram(transparent, false, 0.01)[0], records::LevelsChannel{});

    Histograms counted =
        histogram_of_buffer(grey_pixels({0.2f, 0.7f, 0.7f}, false), ColourMode::gray);
    // 0.2 × 255 is 51; 0.7 × 255 is 178.5, which rounds up to 179.
    EXPECT_EQ(counted.channels[0][51], 1u);
    EXPECT_EQ(counted.channels[0][179], 2u);
    EXPECT_EQ(counted.luminosity[179], 2u);

    // rgb and cmyk weigh the first three stored values; lab counts L.
    FloatBuffer rgb = FloatBuffer::filled(1, 1, 4, 0);
    // Pure red, so the luminosity is the red weight alone, 0.3.
    rgb.data = {1, 0, 0, 1};
    EXPECT_EQ(histogram_of_buffer(rgb, ColourMode::rgb).luminosity[histogram_bin(0.3f)], 1u);
    FloatBuffer cmyk = FloatBuffer::filled(1, 1, 4, 0);
    cmyk.data = {0, 1, 0, 0.2f};  // no alpha after four colour channels: counted
    Histograms hc = histogram_of_buffer(cmyk, ColourMode::cmyk);
    EXPECT_EQ(hc.channels.size(), 4u);
    EXPECT_EQ(hc.luminosity[histogram_bin(0.59f)], 1u);
    FloatBuffer lab = FloatBuffer::filled(1, 1, 3, 0);
    // A weighted sum of these three would land near 0.66, far from the bin of L.
    lab.data = {0.4f, 0.9f, 0.1f};
    EXPECT_EQ(histogram_of_buffer(lab, ColourMode::lab).luminosity[histogram_bin(0.4f)], 1u);
}

TEST(AutoLevels, BlackAndWhitePoints) {
    std::vector<float> spread;
    // One pixel in each bin from 50 to 200; with a clip fraction of 0 the outermost filled bins
    // become the black and white points.
    for (int b = 50; b <= 200; ++b) spread.push_back(float(b) / 255);
    auto levels = auto_levels_from_histogram(
        histogram_of_buffer(grey_pixels(spread, false), ColourMode::gray), false, 0);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_FLOAT_EQ(levels[0].in_black, 50.0f / 255);
    EXPECT_FLOAT_EQ(levels[0].in_white, 200.0f / 255);
    EXPECT_EQ(levels[0].gamma, 1);

    // A single filled bin would give equal black and white points; white moves one bin up so the
    // input range keeps a width.
    auto flat = auto_levels_from_histogram(
        histogram_of_buffer(grey_pixels({100.0f / 255, 100.0f / 255}, false), ColourMode::gray),
        false, 0);
    EXPECT_FLOAT_EQ(flat[0].in_black, 100.0f / 255);
    EXPECT_FLOAT_EQ(flat[0].in_white, 101.0f / 255);

    // 1000 pixels, f = 0.01: the ten darkest and ten brightest are clipped.
    std::vector<float> thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.push_back(float(i % 250 + 3) / 255);  // bins 3..252, four each
    Histograms h = histogram_of_buffer(grey_pixels(thousand, false), ColourMode::gray);
    // Ten pixels may go at each end. Bins 3 and 4 hold eight and bin 5 brings the count to twelve,
    // so black stops at 5; from the top, 252 and 251 hold eight and white stops at 250.
    auto clipped = auto_levels_from_histogram(h, false, 0.01);
    EXPECT_FLOAT_EQ(clipped[0].in_black, 5.0f / 255);  // the eleventh darkest sits in bin 5
    EXPECT_FLOAT_EQ(clipped[0].in_white, 250.0f / 255);
    // A fraction of 1 would clip every pixel, leaving no range, so the full 0 to 1 is kept.
    auto all = auto_levels_from_histogram(h, false, 1.0);
    EXPECT_EQ(all[0].in_black, 0);
    EXPECT_EQ(all[0].in_white, 1);

    // Per channel: the composite stays neutral and every colour channel gets its own entry.
    FloatBuffer rgb = FloatBuffer::filled(2, 1, 3, 0);
    // Two pixels: red is 0.2 and 0.8 (bins 51 and 204), green is 0.4 in both (bin 102).
    rgb.data = {0.2f, 0.4f, 0.6f, 0.8f, 0.4f, 0.9f};
    auto per = auto_levels_from_histogram(histogram_of_buffer(rgb, ColourMode::rgb), true, 0);
    ASSERT_EQ(per.size(), 4u);
    EXPECT_EQ(per[0], records::LevelsChannel{});
    EXPECT_FLOAT_EQ(per[1].in_black, 51.0f / 255);
    EXPECT_FLOAT_EQ(per[1].in_white, 204.0f / 255);
    EXPECT_FLOAT_EQ(per[2].in_white, 103.0f / 255);  // one bin: white is black + 1
    // Three channels without a single count must give identity entries, the composite included.
    Histograms empty;
    empty.channels.assign(3, Histograms::Bins{});
    for (const auto& c : auto_levels_from_histogram(empty, true, 0.01))
        EXPECT_TRUE(c.is_identity());
}

}  // namespace
}  // namespace histogram_test
