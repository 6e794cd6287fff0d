// Each adjustment kind applied to a 24-megapixel RGBA float image on all cores, in megapixels
// per second, beside a memcpy of the same plane's bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "common/pool.h"
#include "raster/adjust.h"
#include "support/noisy_picture.h"

using namespace raster;
namespace adjust = records::adjust;
using Clock = std::chrono::steady_clock;

namespace {

// Times adjustments on one large picture that is built once and never altered. Each kind gets a
// small benchmark from a macro, and all of these go through one shared routine that copies the
// picture, adjusts the copy, times a memcpy of equal size and reports both rates. The last
// benchmark takes another path: it compiles an adjustment once and applies it pixel by pixel to a
// plain float array.
constexpr std::int32_t kW = 6000, kH = 4000;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

const TiledImage& source() {
    static const TiledImage img = [] {
        TiledImage t = TiledImage::new_layer_image(TilePool::create(TilePool::unlimited),
                                                   ColourMode::rgb, SampleDepth::f32);
        FloatBuffer b;
        b.width = kW;
        b.height = kH;
        b.channels = 4;
        b.data = bench_support::noisy_rgba_floats(kW, kH, 99);
        // The whole picture is staged as floats, 384 MB of them, and written in one go. The
        // staging buffer is gone when the lambda returns, before anything is timed.
        t.write_buffer(0, 0, b);
        return t;
    }();
    return img;
}

// Times are summed over the iterations and divided into the megapixels of them all: two iterations
// make 48 MP, so 0.48 s in total reads as 100 MP/s. The ratio is time over memcpy time, so higher
// means slower.
void run(benchmark::State& state, const records::Adjustment& a) {
    const TiledImage& src = source();
    const std::size_t bytes = std::size_t(kW) * kH * 4 * sizeof(float);
    // Filling both vectors here touches their pages, which keeps page faults out of the memcpy's
    // time.
    std::vector<float> from(bytes / sizeof(float), 0.5f), to(bytes / sizeof(float));
    double ours = 0, base = 0;
    for (auto _ : state) {
        // A new copy for each iteration, made before the clock starts, so the adjustment meets the
        // original pixels and not its own earlier result.
        TiledImage img = src;
        auto t0 = Clock::now();
        apply_adjustment_to_image(img, nullptr, {0, 0, kW, kH}, a, ColourMode::rgb);
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        auto t2 = Clock::now();
        // Lets the pointer escape, so the compiler can't drop a memcpy whose result nobody reads.
        benchmark::DoNotOptimize(to.data());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double mp = double(kW) * kH * double(state.iterations()) / 1e6;
    state.counters["MPps"] = mp / ours;
    state.counters["memcpy_MPps"] = mp / base;
    state.counters["ratio"] = ours / base;
    // The name goes through a std::string because %s needs a terminated string; the temporary
    // lives until printf returns.
    std::printf("%-20s %8.1f MP/s   memcpy %8.1f MP/s   ratio %6.1f   (%zu threads)\n",
                std::string(records::adjustment_kind_name(records::kind_of(a))).c_str(), mp / ours,
                mp / base, ours / base, common::worker_count());
}

// Defines and registers one benchmark: KIND(Invert, ...) makes BM_Invert.
#define KIND(name, value)                 \
    void BM_##name(benchmark::State& s) { \
        run(s, value);                    \
    }                                     \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->Iterations(2);

// The parentheses round each value are needed: braces don't shield commas from the preprocessor,
// which would split the value into several macro arguments.
KIND(Levels, (adjust::Levels{{{0.1f, 0.9f, 1.3f, 0, 1}, {0, 1, 0.8f, 0.1f, 1}}}))
KIND(Curves, (adjust::Curves{{{{0, 0.1f}, {0.4f, 0.6f}, {1, 0.9f}}}}))
KIND(BrightnessContrast, (adjust::BrightnessContrast{20, 30, false}))
KIND(HueSaturation, (adjust::HueSaturation{30, 20, -10, false, {{{0, 20, 60, 90}, 15, 10, 5}}}))
KIND(Vibrance, (adjust::Vibrance{50, 10}))
KIND(ColorBalance, (adjust::ColorBalance{{10, 0, -10}, {0, 10, 0}, {-10, 0, 10}, true}))
KIND(BlackWhite, (adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{0.9f, 0.8f, 0.6f}}))
KIND(Exposure, (adjust::Exposure{0.5f, 0.01f, 1.1f}))
KIND(Invert, (adjust::Invert{}))
KIND(Threshold, (adjust::Threshold{0.5f}))
KIND(Posterize, (adjust::Posterize{4}))
KIND(GradientMap, (adjust::GradientMap{{{0, {0, 0, 0.3f}}, {1, {1, 0.9f, 0.5f}}}, false}))
KIND(PhotoFilter, (adjust::PhotoFilter{{0.9f, 0.6f, 0.2f}, 0.3f, true}))
KIND(ChannelMixer,
     (adjust::ChannelMixer{{{{90, 10, 0, 0}, {0, 100, 0, 0}, {0, 20, 80, 0}}}, false}))
KIND(SelectiveColor, (adjust::SelectiveColor{1, {10, -20, 30, 0}}))
KIND(ReplaceColor, (adjust::ReplaceColor{30, 40, 60, -10, 10}))
KIND(ShadowsHighlights, (adjust::ShadowsHighlights{40, 30}))

// The per-pixel road tile passes take (one compiled adjustment, one pixel at a time), on one
// thread over one megapixel, beside a memcpy of the same bytes.
void BM_HueSaturationPixelByPixel(benchmark::State& state) {
    constexpr std::size_t n = 1'000'000;
    // The same settings as KIND(HueSaturation), so the two roads do the same adjustment.
    const records::Adjustment a =
        adjust::HueSaturation{30, 20, -10, false, {{{0, 20, 60, 90}, 15, 10, 5}}};
    const std::vector<float> from = bench_support::noisy_rgba_floats(1000, 1000, 5);
    std::vector<float> work(from.size());
    // Compiled outside the loop, so only the per-pixel work is timed.
    const CompiledAdjustment c = compile_adjustment(a, ColourMode::rgb);
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Serves as both the baseline and the reset: it puts the original pixels back before each
        // pass, so it has to come before the adjustment.
        std::memcpy(work.data(), from.data(), from.size() * sizeof(float));
        auto t1 = Clock::now();
        // Pixels lie four floats apart, so pixel 2 starts at float 8. n must match the 1000 x 1000
        // picture above, or the loop would run past the array or leave pixels out.
        for (std::size_t i = 0; i < n; ++i)
            apply_compiled_adjustment(work.data() + i * 4, 3, c, ColourMode::rgb);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(work.data());
        base += seconds(t0, t1);
        ours += seconds(t1, t2);
    }
    const double mp = double(n) * double(state.iterations()) / 1e6;
    state.counters["MPps"] = mp / ours;
    state.counters["memcpy_MPps"] = mp / base;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_HueSaturationPixelByPixel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
