// Tile I/O and scratch-file swapping, each beside a baseline measured in the same run:
// read_tiles_into_buffer and write_buffer over a 24-megapixel RGBA u8 plane beside a memcpy of
// the float plane they fill or empty (tile I/O spreads its tiles over the worker pool, the memcpy
// runs on one thread); eviction and reload through the scratch file beside raw
// LZ4_compress_default / LZ4_decompress_safe of the same tile bytes.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <chrono>
#include <cstring>

#include "raster/tiled_image.h"
#include "support/noisy_picture.h"

using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 6000, kH = 4000;  // 24 megapixels

// Photo-like content, so LZ4 has something to do.
FloatBuffer photo(std::size_t w, std::size_t h) {
    FloatBuffer b;
    b.width = w;
    b.height = h;
    b.channels = 4;
    b.data = bench_support::noisy_rgba_floats(w, h);
    return b;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void report(benchmark::State& state, const char* ours_name, double ours_s, const char* base_name,
            double base_s, double bytes) {
    state.counters[std::string(ours_name) + "_MBps"] = bytes / ours_s / 1e6;
    state.counters[std::string(base_name) + "_MBps"] = bytes / base_s / 1e6;
    state.counters["ratio"] = ours_s / base_s;  // how many times slower than the baseline
}

void BM_ReadTilesIntoBuffer(benchmark::State& state) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer src = photo(kW, kH);
    img.write_buffer(0, 0, src);
    FloatBuffer out = FloatBuffer::filled(kW, kH, 4, 0.0f);
    FloatBuffer copy = FloatBuffer::filled(kW, kH, 4, 0.0f);
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        read_tiles_into_buffer(out, img, {0, 0, kW, kH});
        auto t1 = Clock::now();
        std::memcpy(copy.data.data(), src.data.data(), src.data.size() * sizeof(float));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data.data());
        benchmark::DoNotOptimize(copy.data.data());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    report(state, "read", ours, "memcpy", base,
           double(src.data.size() * sizeof(float)) * double(state.iterations()));
}
BENCHMARK(BM_ReadTilesIntoBuffer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteBuffer(benchmark::State& state) {
    auto pool = TilePool::create(TilePool::unlimited);
    FloatBuffer src = photo(kW, kH);
    FloatBuffer copy = FloatBuffer::filled(kW, kH, 4, 0.0f);
    double ours = 0, base = 0;
    for (auto _ : state) {
        TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        auto t0 = Clock::now();
        img.write_buffer(0, 0, src);
        auto t1 = Clock::now();
        std::memcpy(copy.data.data(), src.data.data(), src.data.size() * sizeof(float));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(copy.data.data());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    report(state, "write", ours, "memcpy", base,
           double(src.data.size() * sizeof(float)) * double(state.iterations()));
}
BENCHMARK(BM_WriteBuffer)->Unit(benchmark::kMillisecond)->Iterations(5);

// Swap out and back in through the scratch file: compress, write, read, decompress.
void BM_SwapThroughScratch(benchmark::State& state) {
    constexpr int side = 2048;  // 64 RGBA u8 tiles, 16 MiB
    FloatBuffer src = photo(side, side);
    double ours = 0, base = 0, bytes = 0;
    std::vector<char> block(std::size_t(LZ4_compressBound(65536 * 4)));
    std::vector<char> back(65536 * 4);
    for (auto _ : state) {
        auto pool = TilePool::create(TilePool::unlimited - 1);
        TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        img.write_buffer(0, 0, src);
        auto t0 = Clock::now();
        pool->set_budget(1);  // every tile compressed and written
        for (const TileKey& k : img.tile_coords())
            benchmark::DoNotOptimize(img.tile(k)->load().get());
        auto t1 = Clock::now();
        for (const TileKey& k : img.tile_coords()) {
            auto s = img.tile(k)->load();
            const int n =
                LZ4_compress_default(reinterpret_cast<const char*>(s->raw_bytes()), block.data(),
                                     int(s->byte_size()), int(block.size()));
            benchmark::DoNotOptimize(
                LZ4_decompress_safe(block.data(), back.data(), n, int(back.size())));
        }
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
        bytes += double(img.tile_count()) * 65536 * 4;
        if (pool->tiles_written() != img.tile_count())
            state.SkipWithError("not every tile went through the file");
    }
    report(state, "swap", ours, "raw_lz4", base, bytes);
}
BENCHMARK(BM_SwapThroughScratch)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
