// Ten normal RGBA 8-bit layers of 6000 x 4000 (an opaque base, nine with varying alpha)
// composited whole, ours (composite_all) beside vips composite with "over" on the same pixels in
// the same process: inputs in memory, results materialised, the fastest of five interleaved
// runs, on every core and on one thread. Prints the scaling from one thread to every core of
// both sides (goal for ours: at least 8 on 15 cores) and the ratio ours / vips.
#include <benchmark/benchmark.h>

#include <cstring>

#include "raster/composite.h"
#include "vips_side.h"

using namespace raster;

namespace {

constexpr int W = 6000, H = 4000, layers = 10;

struct Inputs {
    std::vector<std::uint8_t> base = bench_support::noisy_rgba8(W, H, 1, false);
    std::vector<std::uint8_t> top = bench_support::noisy_rgba8(W, H, 2, true);
    Document doc;
    Inputs() {
        doc.pool = TilePool::create(TilePool::unlimited);
        doc.width = W;
        doc.height = H;
        auto image = [&](const std::vector<std::uint8_t>& px) {
            return TiledImage::from_picture(doc.pool, vips_side::rgba8_picture(px, W, H),
                                            PlaneLayout{});
        };
        const TiledImage b = image(base), t = image(top);
        for (std::uint32_t i = 0; i < layers; ++i)
            doc.layers.push_back(Layer::make(i + 1, "layer", PixelContent{i == 0 ? b : t}));
    }
};

const Inputs& inputs() {
    static const Inputs in;
    return in;
}

vips_side::Pair measure(int threads) {
    vips_side::start();
    const Inputs& in = inputs();
    vips_side::set_both_threads(threads);
    std::vector<vips::VImage> stack;
    for (int i = 0; i < layers; ++i) {
        const std::vector<std::uint8_t>& px = i == 0 ? in.base : in.top;
        stack.push_back(
            vips::VImage::new_from_memory(const_cast<std::uint8_t*>(px.data()), px.size(), W, H, 4,
                                          VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    }
    const std::vector<int> modes(layers - 1, VIPS_BLEND_MODE_OVER);
    const vips_side::Pair p = vips_side::interleaved(
        5,
        [&] {
            TiledImage out = composite_all(in.doc);
            benchmark::DoNotOptimize(out.tile_count());
        },
        [&] {
            const vips::VImage r = vips::VImage::composite(stack, modes);
            std::size_t size = 0;
            void* mem = r.write_to_memory(&size);
            benchmark::DoNotOptimize(mem);
            g_free(mem);
        });
    vips_side::set_both_threads(0);
    return p;
}

void BM_CompositeNormal10(benchmark::State& state) {
    vips_side::Pair one, all;
    for (auto _ : state) {
        one = measure(1);
        all = measure(0);
    }
    state.counters["threads"] = double(common::worker_count());
    state.counters["ours_ms"] = all.ours * 1e3;
    state.counters["vips_ms"] = all.vips * 1e3;
    state.counters["ratio"] = all.ours / all.vips;
    state.counters["ours_1t_ms"] = one.ours * 1e3;
    state.counters["vips_1t_ms"] = one.vips * 1e3;
    state.counters["ours_scaling"] = one.ours / all.ours;  // goal: at least 8 on 15 cores
    state.counters["vips_scaling"] = one.vips / all.vips;
    state.counters["ours_cpu_busy"] = all.ours_cpu / all.ours;
    state.counters["vips_cpu_busy"] = all.vips_cpu / all.vips;
    // CPU time on every core over CPU time on one: above 1, the threads get in each other's way.
    state.counters["ours_cpu_growth"] = all.ours_cpu / one.ours_cpu;
}
BENCHMARK(BM_CompositeNormal10)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
