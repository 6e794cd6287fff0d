// Raster operations on a 24-megapixel RGBA u8 layer, all cores, each beside a memcpy of the
// float samples the operation reads, timed in the same run: Gaussian blur at sigma 2, 10 and
// 50; Lanczos-3 downscale to 50 %; flood fill; and a 200-dab stroke of size 300 (beside a
// memcpy of the mask values the dabs cover); and 366 new 256 KB tiles made and let go, beside
// plain vectors. Rates are megapixels per second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <type_traits>
#include <vector>

#include "common/pool.h"
#include "raster/brush.h"
#include "raster/flood_fill.h"
#include "raster/resample.h"
#include "raster/tile_filters.h"
#include "support/noisy_picture.h"

using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 6000, kH = 4000;

const TiledImage& layer() {
    static const TiledImage img = [] {
        auto pool = TilePool::create(TilePool::unlimited);
        TiledImage t = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        FloatBuffer b;
        b.width = kW;
        b.height = kH;
        b.channels = 4;
        b.data = bench_support::noisy_rgba_floats(kW, kH, 99);
        t.write_buffer(0, 0, b);
        return t;
    }();
    return img;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// memcpy of `floats` samples, the baseline of every case.
double memcpy_seconds(std::size_t floats) {
    static std::vector<float> src, dst;
    src.resize(floats, 0.5f);
    dst.resize(floats);
    const auto t0 = Clock::now();
    std::memcpy(dst.data(), src.data(), floats * sizeof(float));
    benchmark::DoNotOptimize(dst.data());
    return seconds(t0, Clock::now());
}

void report(benchmark::State& state, double megapixels, double ours, double base) {
    state.counters["MPps"] = megapixels / ours;
    state.counters["memcpy_MPps"] = megapixels / base;
    state.counters["ratio"] = ours / base;  // times slower than the memcpy
}

// Page faults of the process so far (each new page of a new tile is one).
double page_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

void BM_GaussianBlur(benchmark::State& state) {
    const float sigma = float(state.range(0));
    TileFilter f;
    f.kind = TileFilterKind::gaussian;
    f.first = TileFilter::bits(sigma);
    double ours = 0, base = 0, faults = 0;
    for (auto _ : state) {
        TiledImage img = layer();
        const double f0 = page_faults();
        const auto t0 = Clock::now();
        apply_tile_filter(img, nullptr, f);
        ours += seconds(t0, Clock::now());
        faults += page_faults() - f0;
        base += memcpy_seconds(std::size_t(kW) * kH * 4);
    }
    report(state, 24.0 * double(state.iterations()), ours, base);
    // The blurred tiles alone are 96 MB, 24,576 pages: what a run faults in beyond reused memory.
    state.counters["faults_per_run"] = faults / double(state.iterations());
}
BENCHMARK(BM_GaussianBlur)
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A 24 MP result's worth of new 256 KB tiles (366), made on all workers and written whole, then
// let go as a replaced result's are, round after round: the tiles' own cost in every full run.
// Beside it in the same run, the same done with plain vectors (every new tile fresh pages).
template <typename Make>
double new_tiles_round(std::vector<Make>& tiles, double& faults) {
    constexpr std::size_t n = std::size_t(tile_size) * tile_size * 4;
    tiles.resize(366);
    const double f0 = page_faults();
    const auto t0 = Clock::now();
    common::parallel_for(tiles.size(), [&](std::size_t i) {
        if constexpr (std::is_same_v<Make, SampleBuffer>) {
            tiles[i] = SampleBuffer(SampleDepth::u8, n);
            std::memset(tiles[i].u8().data(), int(i & 0xff), n);
        } else {
            tiles[i] = std::vector<std::uint8_t>(n);
            std::memset(tiles[i].data(), int(i & 0xff), n);
        }
    });
    tiles.clear();
    const double s = seconds(t0, Clock::now());
    faults += page_faults() - f0;
    return s;
}

void BM_NewTiles(benchmark::State& state) {
    std::vector<SampleBuffer> ours;
    std::vector<std::vector<std::uint8_t>> plain;
    double t_ours = 0, t_plain = 0, f_ours = 0, f_plain = 0;
    for (auto _ : state) {
        t_ours += new_tiles_round(ours, f_ours);
        t_plain += new_tiles_round(plain, f_plain);
    }
    const double it = double(state.iterations());
    state.counters["ms"] = 1e3 * t_ours / it;
    state.counters["plain_ms"] = 1e3 * t_plain / it;
    state.counters["ratio"] = t_ours / t_plain;
    state.counters["faults"] = f_ours / it;
    state.counters["plain_faults"] = f_plain / it;
}
BENCHMARK(BM_NewTiles)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Lanczos3Half(benchmark::State& state) {
    double ours = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto r = resample_image(layer(), 0.5, 0.5, ResampleFilter::lanczos3, Rect{0, 0, kW, kH});
        benchmark::DoNotOptimize(r.ok());
        ours += seconds(t0, Clock::now());
        base += memcpy_seconds(std::size_t(kW) * kH * 4);
    }
    report(state, 24.0 * double(state.iterations()), ours, base);
}
BENCHMARK(BM_Lanczos3Half)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FloodFill(benchmark::State& state) {
    // A flat picture: the fill visits every pixel.
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage flat = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    flat.write_buffer(0, 0, FloatBuffer::filled(kW, kH, 4, 0.5f));
    double ours = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto r = flood_fill_select(flat, kW / 2, kH / 2, 10, true, false, {0, 0, kW, kH});
        benchmark::DoNotOptimize(r.ok());
        ours += seconds(t0, Clock::now());
        base += memcpy_seconds(std::size_t(kW) * kH * 4);
    }
    report(state, 24.0 * double(state.iterations()), ours, base);
}
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_BrushStroke(benchmark::State& state) {
    double ours = 0, base = 0, mp = 0;
    for (auto _ : state) {
        BrushStroke s;
        s.snapshot = layer();
        s.size = 300, s.hardness = 0.5f, s.spacing = 0.1f, s.flow = 0.3f;
        const auto t0 = Clock::now();
        brush_stroke_advance(s, {100, 2000, 1});
        // 199 more dabs about 30 pixels apart.
        brush_stroke_advance(s, {100 + 199 * 30.0 + 1, 2000, 0.8f});
        ours += seconds(t0, Clock::now());
        const Rect r = brush_dab_rect(s, 0, 0, 300);
        const double px = double(s.dabs_placed) * r.width() * r.height();
        mp += px / 1e6;
        base += memcpy_seconds(std::size_t(px));
        state.counters["dabs"] = double(s.dabs_placed);
    }
    report(state, mp, ours, base);
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
