// Median of 5 x 5 on a 6000 x 4000 RGBA 8-bit picture, ours (the tile filter, 1024-bin
// histograms) beside libvips's median (rank 12 of 25), both from memory into stored results,
// on every core and on one thread; the fastest of five interleaved runs each.
#include "filter_side.h"
#include "raster/tile_filters.h"

namespace {

using namespace filter_side;

void BM_Median5x5(benchmark::State& state) {
    vips_side::start();
    picture_layer();
    const int threads = int(state.range(0));
    raster::TileFilter f;
    f.kind = raster::TileFilterKind::median;
    f.first = 2;
    Timed ours, vips;
    for (auto _ : state)
        for (int run = 0; run < 5; ++run) {
            time_ours(
                std::size_t(threads),
                [&](raster::TiledImage& img) { raster::apply_tile_filter(img, nullptr, f); }, ours);
            time_vips(
                threads, [](const vips::VImage& in) { return in.median(5); }, vips);
        }
    report(state, ours, vips, "vips");
    state.SetLabel(threads == 0 ? "every core" : "one thread");
}
// Every core first, so that libvips's one high-water mark is its largest.
BENCHMARK(BM_Median5x5)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
