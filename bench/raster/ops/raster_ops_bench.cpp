// Raster operations on a 24-megapixel RGBA u8 layer, all cores, each beside a memcpy of the
// float samples the operation reads, timed in the same run: Gaussian blur at sigma 2, 4, 10,
// 50 and 100, and at sigma 4 and 100 on a layer holding content only in its corners; Lanczos-3
// downscale to 50 %; flood fill; and a 200-dab stroke of size 300 (beside a memcpy of the mask
// values the dabs cover). Rates are megapixels per second; the blur rows also count the page faults
// and CPU time of a run. The free transform's warp of a 6.6 MP RGBA u8 layer (the typed angle's
// Apply), and of a mask beside it, each beside the warp it replaced (raster::reference::warp_image)
// in the same run. Making one RGBA or mask tile from floats at each depth (opaque, half
// transparent, wholly transparent), beside a conversion one sample at a time and a memcpy of the
// floats, in the same run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/pool.h"
#include "raster/brush.h"
#include "raster/flood_fill.h"
#include "raster/heap_settings.h"
#include "raster/ops/warp_reference.h"  // tests/: the replaced warp
#include "raster/resample.h"
#include "raster/tile_filters.h"
#include "raster/transform.h"
#include "support/noisy_picture.h"

using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

// The allocator limits the program's main sets.
[[maybe_unused]] const bool heap_limits_set = raster::keep_working_blocks_in_heap();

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

// CPU seconds of all the process's threads so far: what a run costs the machine, steadier than
// its wall time when other work shares the cores.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_GaussianBlur(benchmark::State& state) {
    const float sigma = float(state.range(0));
    TileFilter f;
    f.kind = TileFilterKind::gaussian;
    f.first = TileFilter::bits(sigma);
    double ours = 0, base = 0, faults = 0, cpu = 0;
    for (auto _ : state) {
        TiledImage img = layer();
        const double f0 = page_faults(), c0 = cpu_seconds();
        const auto t0 = Clock::now();
        apply_tile_filter(img, nullptr, f);
        ours += seconds(t0, Clock::now());
        faults += page_faults() - f0;
        cpu += cpu_seconds() - c0;
        base += memcpy_seconds(std::size_t(kW) * kH * 4);
    }
    report(state, 24.0 * double(state.iterations()), ours, base);
    // The blurred tiles alone are 96 MB, 24,576 pages: what a run faults in beyond reused memory.
    state.counters["faults_per_run"] = faults / double(state.iterations());
    state.counters["cpu_ms_per_run"] = 1e3 * cpu / double(state.iterations());
}
BENCHMARK(BM_GaussianBlur)
    ->Arg(2)
    ->Arg(4)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A 6000 x 4000 layer holding a 600 x 400 piece of the noisy picture in each corner and nothing
// between (a cut-out, a few shapes): the Gaussian at sigma 4 and 100, beside a memcpy of the
// layer's float samples as above.
const TiledImage& sparse_layer() {
    static const TiledImage img = [] {
        auto pool = TilePool::create(TilePool::unlimited);
        TiledImage t = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        const FloatBuffer piece = layer().read_rect({1000, 1000, 1600, 1400});
        for (const auto& [x, y] :
             {std::pair{0, 0}, {kW - 600, 0}, {0, kH - 400}, {kW - 600, kH - 400}})
            t.write_buffer(x, y, piece);
        return t;
    }();
    return img;
}

void BM_GaussianBlurSparse(benchmark::State& state) {
    const TileFilter f = gaussian_filter(float(state.range(0)));
    double ours = 0, base = 0, cpu = 0;
    for (auto _ : state) {
        TiledImage img = sparse_layer();
        const double c0 = cpu_seconds();
        const auto t0 = Clock::now();
        apply_tile_filter(img, nullptr, f, Rect{0, 0, kW, kH});
        ours += seconds(t0, Clock::now());
        cpu += cpu_seconds() - c0;
        base += memcpy_seconds(std::size_t(kW) * kH * 4);
    }
    report(state, 24.0 * double(state.iterations()), ours, base);
    state.counters["cpu_ms_per_run"] = 1e3 * cpu / double(state.iterations());
}
BENCHMARK(BM_GaussianBlurSparse)
    ->Arg(4)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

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

// A 6.6 MP layer (3136 x 2104, the typed-angle picture) and a soft mask of the same size.
const TiledImage& photo_layer(bool mask) {
    static const std::array<TiledImage, 2> img = [] {
        constexpr int w = 3136, h = 2104;
        auto pool = TilePool::create(TilePool::unlimited);
        FloatBuffer b;
        b.width = w;
        b.height = h;
        b.channels = 4;
        b.data = bench_support::noisy_rgba_floats(w, h, 7);
        TiledImage rgba = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        rgba.write_buffer(0, 0, b);
        FloatBuffer m = FloatBuffer::filled(w, h, 1, 0.0f);
        for (std::size_t i = 0; i < m.data.size(); ++i) m.data[i] = b.data[i * 4];
        return std::array<TiledImage, 2>{rgba, TiledImage::mask_from_buffer(pool, 0, 0, m)};
    }();
    return img[mask ? 1 : 0];
}

// The matrix turning the 6.6 MP layer by `degrees` about its middle, scaled by `scale` and,
// with `flip`, mirrored left to right.
Matrix3 turn_about_middle(double degrees, double scale, bool flip) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(a) * scale, s = std::sin(a) * scale, fx = flip ? -1 : 1;
    const double mx = 1568, my = 1052;
    return {c * fx, -s, mx - c * fx * mx + s * my, s * fx, c, my - s * fx * mx - c * my, 0, 0, 1};
}

// The warp as the transform's Apply runs it, beside the replaced warp: 30 degrees (bicubic, one
// sample a pixel), 30 degrees at 40 % and flipped (bicubic, 3 x 3 sub-samples), a perspective,
// and the mask's bilinear warp at 30 degrees.
void BM_Warp(benchmark::State& state) {
    const int kind = int(state.range(0));
    Matrix3 m = turn_about_middle(30, kind == 1 ? 0.4 : 1.0, kind == 1);
    if (kind == 2) m = {1.1, 0.2, -100, 0.05, 0.9, 80, 0.00004, 0.00002, 1};
    const bool mask = kind == 3;
    const ResampleFilter f = mask ? ResampleFilter::bilinear : ResampleFilter::bicubic;
    const TiledImage& src = photo_layer(mask);
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = warp_image(src, m, f);
        benchmark::DoNotOptimize(r.ok());
        ours += seconds(t0, Clock::now());
        t0 = Clock::now();
        TiledImage old = reference::warp_image(src, m, f);
        benchmark::DoNotOptimize(old.tile_count());
        base += seconds(t0, Clock::now());
    }
    const double n = double(state.iterations());
    state.counters["ms"] = 1000 * ours / n;
    state.counters["replaced_ms"] = 1000 * base / n;
    state.counters["ratio"] = ours / base;  // of the replaced warp's time
    state.SetLabel(kind == 0   ? "30 deg"
                   : kind == 1 ? "30 deg, 40 %, flipped"
                   : kind == 2 ? "perspective"
                               : "mask, bilinear, 30 deg");
}
BENCHMARK(BM_Warp)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One 256 x 256 RGBA tile of floats: noisy colour over alpha 1 (kind 0), the top half
// transparent (kind 1, a warp's edge), or wholly transparent (kind 2); with `mask`, the alphas
// alone as a mask's samples.
std::vector<float> tile_floats(int kind, bool mask) {
    std::vector<float> f = bench_support::noisy_rgba_floats(tile_size, tile_size, 5);
    for (std::size_t p = 0; p < std::size_t(tile_pixels); ++p) {
        const bool clear = kind == 2 || (kind == 1 && p < std::size_t(tile_pixels) / 2);
        f[p * 4 + 3] = clear ? 0.0f : 1.0f;
    }
    if (!mask) return f;
    std::vector<float> m(std::size_t{tile_pixels});
    for (std::size_t p = 0; p < m.size(); ++p) m[p] = f[p * 4 + 3];
    return m;
}

void BM_MakeTile(benchmark::State& state) {
    const auto depth = SampleDepth(state.range(0));
    const int kind = int(state.range(1));
    const bool mask = state.range(2) != 0;
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = mask ? TiledImage(pool, ColourMode::gray, depth, 0, 0.0f)
                          : TiledImage(pool, ColourMode::rgb, depth, 1, 0.0f);
    const std::vector<float> f = tile_floats(kind, mask);
    std::vector<float> copy(f.size());
    double ours = 0, base = 0, mem = 0;
    constexpr int reps = 20;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) benchmark::DoNotOptimize(img.make_tile(f));
        ours += seconds(t0, Clock::now());
        t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            SampleBuffer sb(depth, f.size());
            for (std::size_t k = 0; k < f.size(); ++k) sb.set_f32(k, f[k]);
            benchmark::DoNotOptimize(sb.raw_bytes());
        }
        base += seconds(t0, Clock::now());
        t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            std::memcpy(copy.data(), f.data(), f.size() * sizeof(float));
            benchmark::ClobberMemory();
        }
        mem += seconds(t0, Clock::now());
    }
    const double n = double(state.iterations()) * reps;
    state.counters["us"] = 1e6 * ours / n;
    state.counters["per_sample_us"] = 1e6 * base / n;
    state.counters["memcpy_us"] = 1e6 * mem / n;
    state.counters["ratio"] = ours / base;  // of the per-sample conversion's time
    state.SetLabel(std::string(depth_name(depth)) + (kind == 0   ? " opaque"
                                                     : kind == 1 ? " half clear"
                                                                 : " clear"));
}
BENCHMARK(BM_MakeTile)
    ->ArgsProduct({{int(SampleDepth::u8), int(SampleDepth::u16), int(SampleDepth::f16),
                    int(SampleDepth::f32)},
                   {0, 1, 2},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
