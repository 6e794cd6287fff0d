// Resampling of a plain four-channel picture (the logo's master) against the direct double sum
// over every pair of taps, and the same result whatever the number of workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "raster/resample.h"

namespace resample_rows_test {

using namespace raster;

namespace {

// The library's own taps over a source of `len` samples, held within it.
DenseTaps taps_for(std::size_t out, std::size_t len, double scale) {
    // Limiting the taps to 0..len keeps start + offset from going negative, which the unsigned
    // conversion below depends on.
    const TapList t =
        filter_weights(0, std::int32_t(out), scale, ResampleFilter::lanczos3, 0, std::int32_t(len));
    DenseTaps d;
    for (const auto& e : t.entries) {
        d.first.push_back(std::size_t(t.start + e.offset));
        d.count.push_back(e.weights.size());
        // Must be recorded before the weights are appended, so that it points at this output's
        // first weight. Outputs with 3 and then 2 taps get offsets 0 and 3 in the shared weight
        // array.
        d.offset.push_back(d.weights.size());
        d.weights.insert(d.weights.end(), e.weights.begin(), e.weights.end());
    }
    return d;
}

std::vector<float> noise(std::size_t w, std::size_t h, std::uint32_t seed) {
    std::vector<float> v(w * h * 4);
    std::uint32_t s = seed;
    for (float& f : v) {
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. The samples lie between
        // 0 and 255, not 0 and 1, and the tolerances below are on that scale.
        f = float(s >> 8) / float(1u << 24) * 255.0f;
    }
    return v;
}

// Sums the full tap rectangle for each output sample in one step, with no pass across followed by
// a pass down, so there is no intermediate rounding. Both tap sets must lie within the source, as
// the index is not checked.
std::vector<float> direct(const std::vector<float>& src, std::size_t w, const DenseTaps& x,
                          const DenseTaps& y) {
    std::vector<float> out(x.count.size() * y.count.size() * 4);
    for (std::size_t j = 0; j < y.count.size(); ++j)
        for (std::size_t i = 0; i < x.count.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                double acc = 0;
                for (std::size_t b = 0; b < y.count[j]; ++b)
                    for (std::size_t a = 0; a < x.count[i]; ++a)
                        acc += double(y.weights[y.offset[j] + b]) * x.weights[x.offset[i] + a] *
                               src[((y.first[j] + b) * w + x.first[i] + a) * 4 + std::size_t(c)];
                out[(j * x.count.size() + i) * 4 + std::size_t(c)] = float(acc);
            }
    return out;
}

}  // namespace

TEST(ResampleFourChannels, MatchesTheDirectSumDownUpAndOdd) {
    struct Case {
        std::size_t w, h, ow, oh;
    };
    for (const Case& k : {Case{64, 64, 16, 16}, Case{97, 41, 13, 29}, Case{20, 17, 53, 40},
                          Case{300, 200, 3, 1}, Case{5, 5, 5, 5}}) {
        const std::vector<float> src = noise(k.w, k.h, std::uint32_t(k.w * 31 + k.h));
        // Scale is output size over source size, so 64 to 16 gives 0.25. It is worked out
        // separately per axis because most cases change the shape too.
        const DenseTaps x = taps_for(k.ow, k.w, double(k.ow) / double(k.w));
        const DenseTaps y = taps_for(k.oh, k.h, double(k.oh) / double(k.h));
        const std::vector<float> got = resample_four_channels(src, k.w, k.h, x, y);
        const std::vector<float> want = direct(src, k.w, x, y);
        ASSERT_EQ(got.size(), want.size());
        // An error of 2e-3 on a range of 255 is below one part in 100000, which leaves room for
        // float arithmetic against the double reference but not for a wrong tap.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 2e-3)
                << k.w << "x" << k.h << " to " << k.ow << "x" << k.oh << " at " << i;
    }
}

TEST(ResampleFourChannels, SameBitsWithOneWorkerOrManyAndWithZeroRowsSkipped) {
    const std::size_t w = 1024, h = 1024;
    std::vector<float> src = noise(w, h, 7);
    std::vector<bool> zero(h, false);
    // Rows 0 to 99 form one long empty run and each ninth row after them stands alone, so skipping
    // is tried on both patterns. The pixels are cleared along with the flag, since the flag is a
    // promise about the data.
    for (std::size_t y = 0; y < h; ++y)
        if (y < 100 || y % 9 == 0) {
            zero[y] = true;
            std::fill_n(src.begin() + std::ptrdiff_t(y * w * 4), w * 4, 0.0f);
        }
    for (std::size_t n : {16u, 112u}) {
        const DenseTaps t = taps_for(n, w, double(n) / double(w));
        common::set_worker_count(1);
        const std::vector<float> one = resample_four_channels(src, w, h, t, t);
        // Zero gives the many-worker side of the comparison, and it is also the setting left
        // behind for later tests.
        common::set_worker_count(0);
        const std::vector<float> many = resample_four_channels(src, w, h, t, t);
        const std::vector<float> skipping = resample_four_channels(src, w, h, t, t, zero);
        ASSERT_EQ(one.size(), n * n * 4);
        // Comparing bytes is stricter than comparing floats: even 0.0 and -0.0 differ. Splitting
        // the work or skipping rows may therefore not change a single rounding.
        EXPECT_EQ(0, std::memcmp(one.data(), many.data(), one.size() * sizeof(float))) << n;
        EXPECT_EQ(0, std::memcmp(one.data(), skipping.data(), one.size() * sizeof(float))) << n;
    }
}

TEST(ResampleFourChannels, AnOutputWithoutTapsIsClear) {
    const std::vector<float> src(8 * 8 * 4, 100.0f);
    DenseTaps x = taps_for(4, 8, 0.5), y = taps_for(4, 8, 0.5);
    // Just the count is cleared; first, offset and the weights stay as they were, so the count
    // alone must decide that column 2 is empty.
    x.count[2] = 0;
    const std::vector<float> out = resample_four_channels(src, 8, 8, x, y);
    for (std::size_t j = 0; j < 4; ++j)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(out[(j * 4 + 2) * 4 + std::size_t(c)], 0.0f);
            // Column 1 keeps its taps, and a constant source must come out at its own value, which
            // shows that the empty column did not disturb its neighbour.
            EXPECT_NEAR(out[(j * 4 + 1) * 4 + std::size_t(c)], 100.0f, 1e-3);
        }
}

}  // namespace resample_rows_test
