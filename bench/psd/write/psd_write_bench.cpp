// Saving a 100-layer 4000 x 3000 document (layers of 1200 x 900 at 8 bits) as PSD, to memory
// and to a file, and again after one layer changed. Baseline: a memcpy of the layers' bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "psd/writer_channel.h"
#include "psd/writer_document.h"

namespace {

// Builds one large layered document and times the PSD writer on it. The document is made on first
// use and then shared by the save benchmarks, which fetch it before their timed spans. Each save
// reads the clock around the writer call, then hands the seconds and the file size to a common
// reporting step that measures a fresh memcpy of the same volume. The last benchmark leaves the
// document out and times the row encoder alone on a synthetic plane.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Fills only the three colour channels, so the fourth stays at the 1.0 the buffer starts with. At
// x = 8, y = 3, c = 1 and seed 0 the value is (2 + 1 + 40) / 255.
raster::TiledImage layer_pixels(int seed) {
    auto img = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    auto buf = raster::FloatBuffer::filled(1200, 900, 4, 1.0f);
    for (std::size_t y = 0; y < 900; ++y)
        for (std::size_t x = 0; x < 1200; ++x)
            for (unsigned c = 0; c < 3; ++c)
                buf.pixel(x, y)[c] =
                    float((x / 4 + y / 3 + c * 40 + unsigned(seed)) % 256) / 255.0f;
    // The moduli are 4000 - 1200 and 3000 - 900, so a layer lies wholly inside the canvas wherever
    // its seed puts it.
    img.write_buffer((seed * 97) % 2800, (seed * 53) % 2100, buf);
    return img;
}

const raster::Document& document() {
    static raster::Document doc = [] {
        raster::Document d;
        d.pool = pool();
        d.width = 4000;
        d.height = 3000;
        for (int i = 0; i < 100; ++i)
            d.layers.push_back(raster::Layer::make(std::uint32_t(i + 1),
                                                   "Layer " + std::to_string(i),
                                                   raster::PixelContent{layer_pixels(i)}));
        return d;
    }();
    return doc;
}

// 432,000,000 bytes: four channels of one byte for each layer pixel. The MB/s figures rest on
// this, not on the size of the file written.
constexpr double layer_bytes = 100.0 * 1200 * 900 * 4;

// Counters are assigned, not summed, so with several iterations the last one would stand.
// vs_memcpy is the share of memcpy's speed reached: a 0.5 s save beside a 0.05 s memcpy gives 0.1.
void report(benchmark::State& state, double seconds, std::uint64_t file_bytes) {
    // Both vectors are filled before the clock starts, so the memcpy doesn't pay for the first
    // touch of their pages.
    std::vector<std::uint8_t> a(std::size_t(layer_bytes), 1), b(a.size());
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    double memcpy_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["ours_ms"] = seconds * 1000;
    state.counters["MB/s"] = layer_bytes / seconds / 1e6;
    state.counters["memcpy_MB/s"] = layer_bytes / memcpy_s / 1e6;
    state.counters["vs_memcpy"] = memcpy_s / seconds;
    state.counters["file_MB"] = double(file_bytes) / 1e6;
}

// Each iteration saves to memory; the bytes as one buffer are part of such a save.
void save_to_memory(benchmark::State& state, const raster::Document& doc) {
    for (auto _ : state) {
        psd::PsdMemorySink sink;
        auto t0 = std::chrono::steady_clock::now();
        if (!psd::write_psd_document(doc, sink).ok()) state.SkipWithError("write failed");
        const std::vector<std::uint8_t> bytes = sink.take();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Runs inside the benchmark loop, so the library's own time column also holds this memcpy
        // and its buffers; ours_ms holds the save alone.
        report(state, s, bytes.size());
    }
}

void BM_Save100LayersToMemory(benchmark::State& state) {
    const raster::Document& doc = document();
    save_to_memory(state, doc);
}

void BM_Save100LayersToFile(benchmark::State& state) {
    const raster::Document& doc = document();
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        psd::PsdFileSink sink(f);
        auto t0 = std::chrono::steady_clock::now();
        // The flush belongs to the timed span, so bytes the sink still holds are counted too. It
        // is skipped when the write has failed.
        if (!psd::write_psd_document(doc, sink).ok() || !sink.flush().ok())
            state.SkipWithError("write failed");
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        report(state, s, sink.pos());
        std::fclose(f);
    }
}

// The writer has no incremental form: a save after one change writes the whole file again.
void BM_SaveAfterOneLayerChange(benchmark::State& state) {
    // Changes a clone, since the other benchmarks share document(). Seed 1000 also moves the
    // layer: from (2050, 550) with seed 50 to (1800, 500).
    raster::Document doc = document().shallow_clone();
    *doc.layers[50].content_image() = layer_pixels(1000);
    save_to_memory(state, doc);
}

// The same save on one worker: what the parallel channel encoding gains.
void BM_Save100LayersOneWorker(benchmark::State& state) {
    // Fetched before the worker count drops, so a first build of the layers doesn't run under the
    // one-worker setting.
    const raster::Document& doc = document();
    common::set_worker_count(1);
    save_to_memory(state, doc);
    common::set_worker_count(0);
}

// PackBits alone on one thread, over rows like the layers' (runs and ramps) and over noise.
void BM_PackBitsRows(benchmark::State& state) {
    const std::size_t w = 1200, h = 900;
    std::vector<std::uint8_t> plane(w * h);
    // A fixed start gives the same noise on each run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    std::uint32_t r = 1;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            plane[y * w + x] = state.range(0) ? std::uint8_t((r = r * 1664525u + 1013904223u) >> 24)
                                              : std::uint8_t((x / 4 + y / 3) % 256);
    // Room for each row at its worst, so noise that grows when encoded still fits.
    std::vector<std::uint8_t> out(psd::psd_rle_worst_case(w) * h), copy(plane.size());
    std::size_t total = 0;
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Starts again at zero in each iteration; rows are packed end to end, each beginning where
        // the last one's encoded bytes stopped.
        std::size_t at = 0;
        for (std::size_t y = 0; y < h; ++y)
            at += psd::encode_psd_rle_row(plane.data() + y * w, w, out.data() + at);
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), plane.data(), plane.size());
        benchmark::DoNotOptimize(copy.data());
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(at);
        ours += std::chrono::duration<double>(t1 - t0).count();
        base += std::chrono::duration<double>(t2 - t1).count();
        // Counts bytes before encoding, so the rates for ramps and noise compare directly.
        total += plane.size();
    }
    state.counters["MB/s"] = double(total) / ours / 1e6;
    state.counters["memcpy_MB/s"] = double(total) / base / 1e6;
    state.counters["vs_memcpy"] = base / ours;
}

}  // namespace

BENCHMARK(BM_Save100LayersToMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save100LayersToFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAfterOneLayerChange)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save100LayersOneWorker)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arg 0 selects the ramps and 1 the noise. The library picks the iteration count here, which is
// why the times are summed over the loop.
BENCHMARK(BM_PackBitsRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
