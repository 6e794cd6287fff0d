// Every filter on a 24-megapixel RGBA u8 layer with its default settings, on one thread and on
// all threads, in megapixels per second, with the scaling between the two. The baseline of the
// same run is a memcpy of the layer's float samples (what one pass over the picture costs at
// the least). The headline is Blur (Gaussian) at radius 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "common/pool.h"
#include "corvel_app/ops/filters/engine.h"
#include "raster/tiled_image.h"
#include "support/noisy_picture.h"

namespace cf = corvel_app::ops::filters;
using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

const TiledImage& layer() {
    static const TiledImage img = [] {
        auto pool = TilePool::create(TilePool::unlimited);
        TiledImage i = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        FloatBuffer b;
        b.width = kW;
        b.height = kH;
        b.channels = 4;
        b.data = bench_support::noisy_rgba_floats(kW, kH);
        i.write_buffer(0, 0, b);
        return i;
    }();
    return img;
}

double seconds_of(const cf::AnyFilter& f, std::size_t threads) {
    common::set_worker_count(threads);
    TiledImage work = layer();
    const cf::FilterColours colours{{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}};
    const auto t0 = Clock::now();
    cf::run_filter(work, f, nullptr, kW, kH, colours);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(work.tile_count());
    common::set_worker_count(0);
    return std::chrono::duration<double>(t1 - t0).count();
}

double memcpy_seconds() {
    static std::vector<float> a(std::size_t(kW) * kH * 4, 0.5f), b(a.size());
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), a.size() * sizeof(float));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(b.data());
    return std::chrono::duration<double>(t1 - t0).count();
}

void run(benchmark::State& state, const cf::AnyFilter& f) {
    const double mp = double(kW) * kH / 1e6;
    double one = 0, all = 0, base = 0;
    for (auto _ : state) {
        one = seconds_of(f, 1);
        all = seconds_of(f, 0);
        base = memcpy_seconds();
    }
    state.counters["MPps_1_thread"] = mp / one;
    state.counters["MPps_all_threads"] = mp / all;
    state.counters["scaling"] = one / all;
    state.counters["memcpy_MPps"] = mp / base;
    state.counters["x_memcpy_all"] = all / base;  // times slower than the baseline
    state.counters["threads"] = double(common::worker_count());
}

void BM_Headline_GaussianRadius10(benchmark::State& state) {
    run(state, {0, {10}});
}
BENCHMARK(BM_Headline_GaussianRadius10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    const auto kind = cf::FilterKind(state.range(0));
    state.SetLabel(std::string(cf::filter_id(kind)));
    run(state, cf::filter_default_values(kind));
}
BENCHMARK(BM_Filter)
    ->DenseRange(0, cf::filter_count - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Finding which picture edges a filter holds (a scan for the layer's content bounds), which
// every filter run pays before it starts, beside the same memcpy baseline.
void BM_HeldEdges(benchmark::State& state) {
    const double mp = double(kW) * kH / 1e6;
    double took = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const Rect held = cf::held_edges(layer(), kW, kH);
        took = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(held);
        base = memcpy_seconds();
    }
    state.counters["MPps_all_threads"] = mp / took;
    state.counters["memcpy_MPps"] = mp / base;
    state.counters["x_memcpy_all"] = took / base;
}
BENCHMARK(BM_HeldEdges)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
