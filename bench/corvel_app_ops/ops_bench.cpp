// Whole-picture operations on a 24-megapixel 8-bit RGBA layer (fill, levels through a feathered
// selection, a colour-range selection) in megapixels per second with the peak resident memory,
// beside a memcpy of the plane's bytes measured in the same run; and a 300-megapixel fill on a
// 1 GiB tile budget, which must stay within that budget.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvel_app/ops/masks.h"
#include "corvel_app/ops/tile_ops.h"
#include "raster/adjust.h"
#include "raster/composite.h"
#include "raster/heap_settings.h"
#include "support/noisy_document.h"

using namespace corvel_app::ops;
using raster::ColourMode;
using Clock = std::chrono::steady_clock;

namespace {

// The allocator limits the program's main sets.
[[maybe_unused]] const bool heap_limits_set = raster::keep_working_blocks_in_heap();

constexpr std::uint32_t kW = 6000, kH = 4000;

double peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double current_rss_mib() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

raster::Document picture(std::uint32_t w, std::uint32_t h, std::uint64_t budget) {
    raster::Document d;
    d.pool = raster::TilePool::create(budget);
    d.width = w;
    d.height = h;
    d.mode = ColourMode::rgb;
    d.depth = raster::SampleDepth::u8;
    auto img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    d.layers.push_back(raster::Layer::make(1, "Layer", raster::PixelContent{img}));
    d.next_layer_id = 2;
    return d;
}

// A 24-megapixel layer holding a photo-like picture.
const raster::Document& layer24() {
    static const raster::Document d = bench_support::noisy_document(kW, kH);
    return d;
}

// A soft selection: an ellipse feathered over 200 pixels.
const raster::TiledImage& feathered() {
    static const raster::TiledImage s = [] {
        raster::TiledImage sel = raster::TiledImage::new_selection(layer24().pool);
        raster::FloatBuffer b = raster::FloatBuffer::filled(kW, 256, 1, 0.0f);
        for (std::uint32_t y0 = 0; y0 < kH; y0 += 256) {
            for (std::size_t y = 0; y < 256; ++y)
                for (std::size_t x = 0; x < kW; ++x) {
                    const double dx = (double(x) - kW / 2.0) / (kW * 0.4),
                                 dy = (double(y0 + y) - kH / 2.0) / (kH * 0.4);
                    const double r = std::sqrt(dx * dx + dy * dy);
                    b.data[y * kW + x] = float(std::clamp((1.0 - r) * 10.0, 0.0, 1.0));
                }
            sel.write_buffer(0, std::int32_t(y0), b);
        }
        return sel;
    }();
    return s;
}

double memcpy_mpps() {
    const std::size_t bytes = std::size_t(kW) * kH * 4;
    static std::vector<std::uint8_t> a(bytes, 1), b(bytes);
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return double(kW) * kH / 1e6 / s;
}

void report(benchmark::State& state, double seconds_total, double megapixels) {
    const double mpps = megapixels * double(state.iterations()) / seconds_total;
    const double base = memcpy_mpps();
    state.counters["MP/s"] = mpps;
    state.counters["memcpy MP/s"] = base;
    state.counters["ratio"] = mpps / base;
    state.counters["peak RSS MiB"] = peak_rss_mib();
}

void BM_Fill24(benchmark::State& state) {
    const raster::Document& src = layer24();
    double total = 0;
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        const auto t0 = Clock::now();
        auto r = fill_layer_area(d, 1, false, nullptr, {0.2f, 0.5f, 0.8f}, 0.7f);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(r);
    }
    report(state, total, double(kW) * kH / 1e6);
}
BENCHMARK(BM_Fill24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LevelsFeathered24(benchmark::State& state) {
    const raster::Document& src = layer24();
    const raster::TiledImage& sel = feathered();
    const records::Adjustment levels = records::adjust::Levels{{{0.1f, 0.9f, 1.3f, 0.0f, 1.0f}}};
    double total = 0;
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        const auto t0 = Clock::now();
        auto r = apply_adjustment_to_layer(d, 1, &sel, levels);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(r);
    }
    report(state, total, double(kW) * kH / 1e6);
}
BENCHMARK(BM_LevelsFeathered24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// An adjustment of the 24 MP 8-bit layer as the sheet's preview and Apply work it (from its
// bytes), beside the float road it replaced (each tile read as floats, adjusted a pixel at a
// time, stored again) in the same run: range(0) the kind (0 Levels, 1 Brightness/Contrast,
// 2 Hue/Saturation, which mixes channels), range(1) 1 within the feathered selection,
// range(2) 1 for the float road.
void BM_AdjustEightBit24(benchmark::State& state) {
    const raster::Document& src = layer24();
    const records::Adjustment kinds[] = {
        records::adjust::Levels{{{0.1f, 0.9f, 1.3f, 0.0f, 1.0f}}},
        records::adjust::BrightnessContrast{20, 30, false},
        records::adjust::HueSaturation{20, -15, 5, false, {}},
    };
    const records::Adjustment& a = kinds[state.range(0)];
    const raster::TiledImage* sel = state.range(1) ? &feathered() : nullptr;
    const bool float_road = state.range(2) != 0;
    double total = 0;
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        const auto t0 = Clock::now();
        if (float_road) {
            raster::TiledImage& img = *d.layers[0].content_image();
            const raster::Rect stored = stored_tiles_rect(img);
            const raster::Rect rect = sel ? coverage_bounds(*sel, stored) : stored;
            const raster::CompiledAdjustment c = raster::compile_adjustment(a, d.mode);
            img = run_tile_pass(img, rect, sel, false, [&](FloatBuffer& b, TileKey) {
                for (std::size_t i = 0; i < b.width * b.height; ++i)
                    raster::apply_compiled_adjustment(b.data.data() + i * b.channels, 3, c, d.mode);
            });
        } else {
            auto r = apply_adjustment_to_layer(d, 1, sel, a);
            benchmark::DoNotOptimize(r);
        }
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    report(state, total, double(kW) * kH / 1e6);
}
BENCHMARK(BM_AdjustEightBit24)
    ->ArgNames({"kind", "selection", "float_road"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ColourRange24(benchmark::State& state) {
    const raster::Document& src = layer24();
    const raster::TiledImage& comp = *src.layers[0].content_image();  // one normal layer
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto sel = colour_range_selection(src, comp, {1, 0.4f, true, false});
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(sel);
    }
    report(state, total, double(kW) * kH / 1e6);
}
BENCHMARK(BM_ColourRange24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 17,321 x 17,321 pixels (300 MP, 1.2 GB of 8-bit RGBA tiles) on a 1 GiB budget: the pool
// must move tiles to its scratch file and the pass must hold no more than a batch beside it.
void BM_Fill300OnOneGiB(benchmark::State& state) {
    constexpr std::uint64_t budget = 1ULL << 30;
    constexpr std::uint32_t side = 17321;
    double total = 0, resident_peak = 0;
    const double rss_before = current_rss_mib();
    for (auto _ : state) {
        raster::Document d = picture(side, side, budget);
        const auto t0 = Clock::now();
        auto r = fill_layer_area(d, 1, false, nullptr, {0.2f, 0.5f, 0.8f}, 1.0f);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        resident_peak = std::max(resident_peak, double(d.pool->resident_bytes()) / 1048576.0);
        benchmark::DoNotOptimize(r);
    }
    const double mp = double(side) * side / 1e6;
    state.counters["MP/s"] = mp * double(state.iterations()) / total;
    state.counters["pool resident MiB"] = resident_peak;
    state.counters["budget MiB"] = double(budget) / 1048576.0;
    state.counters["peak RSS MiB"] = peak_rss_mib();
    state.counters["RSS before MiB"] = rss_before;
    const double memcpy_rate = memcpy_mpps();
    state.counters["memcpy MP/s"] = memcpy_rate;
    state.counters["ratio"] = state.counters["MP/s"] / memcpy_rate;
    if (peak_rss_mib() - rss_before > double(budget) / 1048576.0 * 1.25)
        state.SkipWithError("the fill went beyond its tile budget");
}
BENCHMARK(BM_Fill300OnOneGiB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
