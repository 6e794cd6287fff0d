// A five-step recorded action (blur, curves on the pixels, an adjustment layer, half size,
// flatten) replayed over 20 pictures of 12 megapixels through the image operations on all
// cores, in pictures per second beside a memcpy of each picture's 8-bit RGBA bytes measured in
// the same run. Decoding and encoding are left out: they are the picture codecs' own benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "corvel_app/actions/image_operations.h"
#include "support/noisy_document.h"

using namespace corvel_app::actions;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kW = 4000, kH = 3000;
constexpr int kPictures = 20;

const raster::Document& source() {
    static const raster::Document d = bench_support::noisy_document(kW, kH, 1, 7, "Background");
    return d;
}

const std::vector<Step>& action() {
    static const std::vector<Step> steps{
        step::Filter{{0, {2}}},
        step::Adjust{records::Adjustment(records::adjust::Curves{{{{0, 0}, {0.4f, 0.6f}, {1, 1}}}}),
                     false},
        step::Adjust{records::Adjustment(records::adjust::HueSaturation{10, -20, 0, false, {}}),
                     true},
        step::ImageSize{kW / 2, kH / 2}, step::Flatten{}};
    return steps;
}

double memcpy_pictures_per_second() {
    const std::size_t bytes = std::size_t(kW) * kH * 4;
    static std::vector<std::uint8_t> a(bytes, 1), b(bytes);
    const auto t0 = Clock::now();
    for (int i = 0; i < kPictures; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    return kPictures / std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FiveStepsOverTwentyPictures(benchmark::State& state) {
    const raster::Document& src = source();
    ImageOperations ops;
    const Colours colours{{0, 0, 0}, {1, 1, 1}};
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPictures; ++i) {
            raster::Document d = src.shallow_clone();
            auto r = apply_recorded_step(d, std::nullopt, action(), colours, ops);
            if (!r.ok()) state.SkipWithError("a step refused");
            benchmark::DoNotOptimize(d.layers);
        }
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double rate = kPictures * double(state.iterations()) / total;
    const double base = memcpy_pictures_per_second();
    state.counters["pictures/s"] = rate;
    state.counters["memcpy pictures/s"] = base;
    state.counters["ratio"] = rate / base;
}
BENCHMARK(BM_FiveStepsOverTwentyPictures)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
