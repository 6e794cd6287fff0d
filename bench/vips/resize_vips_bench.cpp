// Lanczos-3 to 50 % of a 6000 x 4000 RGBA 8-bit picture, ours (resample_image, the picture
// resize of every layer) beside vips_resize on the same pixels in the same process: inputs in
// memory, results materialised (our tiles stored, vips written to memory), the fastest of five
// interleaved runs, on every core and on one thread. Goal: ratio (ours / vips) at most 1.
#include <benchmark/benchmark.h>

#include <cstring>

#include "raster/resample.h"
#include "vips_side.h"

using namespace raster;

namespace {

constexpr int W = 6000, H = 4000;

struct Inputs {
    std::vector<std::uint8_t> rgba = bench_support::noisy_rgba8(W, H, 1, true);
    TiledImage ours;
    Inputs() {
        ours = TiledImage::from_picture(TilePool::create(TilePool::unlimited),
                                        vips_side::rgba8_picture(rgba, W, H), PlaneLayout{});
    }
};

const Inputs& inputs() {
    static const Inputs in;
    return in;
}

void run(benchmark::State& state, double scale, int threads) {
    vips_side::start();
    const Inputs& in = inputs();
    vips_side::set_both_threads(threads);
    const vips::VImage source = vips::VImage::new_from_memory(
        const_cast<std::uint8_t*>(in.rgba.data()), in.rgba.size(), W, H, 4, VIPS_FORMAT_UCHAR);
    const Rect canvas{0, 0, W, H};
    auto ours = [&] {
        auto r = resample_image(in.ours, scale, scale, ResampleFilter::lanczos3, canvas);
        benchmark::DoNotOptimize(r->tile_count());
    };
    auto theirs = [&] {
        const vips::VImage r =
            source.resize(scale, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        std::size_t size = 0;
        void* mem = r.write_to_memory(&size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
    };
    vips_side::Pair best;
    double ours_mib = 0, vips_mib = 0;
    for (auto _ : state) {
        ours_mib = vips_side::extra_mib(ours);
        vips_mib = vips_side::extra_mib(theirs);
        best = vips_side::interleaved(5, ours, theirs);
    }
    vips_side::set_both_threads(0);
    state.counters["ours_ms"] = best.ours * 1e3;
    state.counters["vips_ms"] = best.vips * 1e3;
    state.counters["ratio"] = best.ours / best.vips;  // goal: at most 1
    // Memory above the input while it runs, the result included.
    state.counters["ours_extra_MiB"] = ours_mib;
    state.counters["vips_extra_MiB"] = vips_mib;
}

void BM_Lanczos50AllCores(benchmark::State& state) {
    run(state, 0.5, 0);
}
void BM_Lanczos50OneThread(benchmark::State& state) {
    run(state, 0.5, 1);
}
// Not a goal, a look at the other direction: up by a third.
void BM_Lanczos133AllCores(benchmark::State& state) {
    run(state, 4.0 / 3.0, 0);
}
BENCHMARK(BM_Lanczos50AllCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Lanczos50OneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Lanczos133AllCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
