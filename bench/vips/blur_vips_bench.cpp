// Gaussian blur of sigma 10 on a 6000 x 4000 RGBA 8-bit picture, ours (the tile filter, three
// exact boxes) beside libvips's gaussblur, both from memory into stored results, on every core
// and on one thread (each side's time the fastest of five interleaved runs); and of sigma 100 on
// every core. libvips is timed with its default kernel (cut where it falls below 0.2) and
// with the kernel to 3 sigma, the reach of our blur; the ratio is against the default, the faster
// of the two.
#include "filter_side.h"
#include "raster/tile_filters.h"

namespace {

using namespace filter_side;

void BM_GaussianSigma10(benchmark::State& state) {
    vips_side::start();
    picture_layer();
    const int threads = int(state.range(0));
    raster::TileFilter f;
    f.kind = raster::TileFilterKind::gaussian;
    f.first = raster::TileFilter::bits(10.0f);
    Timed ours, vips, vips3;
    for (auto _ : state)
        for (int run = 0; run < 5; ++run) {
            time_ours(
                std::size_t(threads),
                [&](raster::TiledImage& img) { raster::apply_tile_filter(img, nullptr, f); }, ours);
            time_vips(
                threads, [](const vips::VImage& in) { return in.gaussblur(10); }, vips);
            time_vips(
                threads,
                [](const vips::VImage& in) {
                    return in.gaussblur(10, vips::VImage::option()->set("min_ampl", 0.011109));
                },
                vips3);
        }
    report(state, ours, vips, "vips");
    state.counters["vips_3sigma_ms"] = vips3.seconds * 1e3;
    state.counters["ours_per_vips_3sigma"] = ours.seconds / vips3.seconds;
    state.SetLabel(threads == 0 ? "every core" : "one thread");
}
// Every core first, so that libvips's one high-water mark is its largest.
BENCHMARK(BM_GaussianSigma10)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The Blur sheet's widest radius, sigma 100, on every core: ours streams bands of tiles down
// their rows (three exact boxes), libvips convolves with its default kernel (some 20 s a run on
// 15 cores). Each side's time is the faster of two interleaved runs; the peaks show the memory a
// wide blur holds.
void BM_GaussianSigma100(benchmark::State& state) {
    vips_side::start();
    picture_layer();
    raster::TileFilter f;
    f.kind = raster::TileFilterKind::gaussian;
    f.first = raster::TileFilter::bits(100.0f);
    Timed ours, vips;
    for (auto _ : state)
        for (int run = 0; run < 2; ++run) {
            time_ours(
                0, [&](raster::TiledImage& img) { raster::apply_tile_filter(img, nullptr, f); },
                ours);
            time_vips(
                0, [](const vips::VImage& in) { return in.gaussblur(100); }, vips);
        }
    report(state, ours, vips, "vips");
}
BENCHMARK(BM_GaussianSigma100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
