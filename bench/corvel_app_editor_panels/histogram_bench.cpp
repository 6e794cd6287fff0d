// The Adjust tab's histogram job on 24 and 100 MP photo-like pictures beside its floor measured
// in the same run: composite_all of the same document alone. The goal: the whole job (the
// snapshot, the composite, the counting and storing the result) within 1.3 times the composite.
// The CPU column is the whole process's time, all workers' together: on a busy machine the
// ratio of those is steadier than that of the wall times.
#include <benchmark/benchmark.h>

#include <map>

#include "common/pool.h"

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/ops/histogram_ops.h"
#include "raster/composite.h"
#include "raster/tile_pool.h"
#include "support/noisy_picture.h"

namespace {

using corvel_app::editor::Editor;

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(12) << 30);
    return p;
}

// One pixel layer of the noisy picture, filled a band of rows at a time.
raster::Document picture(std::size_t megapixels) {
    const std::size_t w = megapixels == 100 ? 12000 : 6000;
    const std::size_t h = megapixels == 100 ? 8334 : 4000;
    raster::Document d;
    d.pool = pool();
    d.width = std::uint32_t(w);
    d.height = std::uint32_t(h);
    auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                     raster::SampleDepth::u8);
    for (std::size_t y = 0; y < h; y += 256) {
        const std::size_t rows = std::min<std::size_t>(256, h - y);
        const std::vector<std::uint8_t> px = bench_support::noisy_rgba8_rows(w, y, rows);
        raster::FloatBuffer band =
            raster::FloatBuffer::filled(std::uint32_t(w), std::uint32_t(rows), 4, 0);
        for (std::size_t i = 0; i < px.size(); ++i) band.data[i] = float(px[i]) / 255.0f;
        image.write_buffer(0, std::int32_t(y), band);
    }
    d.layers.push_back(raster::Layer::make(1, "Photo", raster::PixelContent{image}));
    d.next_layer_id = 2;
    return d;
}

const raster::Document& cached(std::size_t megapixels) {
    static std::map<std::size_t, raster::Document> docs;
    auto it = docs.find(megapixels);
    if (it == docs.end()) it = docs.emplace(megapixels, picture(megapixels)).first;
    return it->second;
}

// Runs both halves where they are handed in, as a quiet machine would.
struct InlineExecutor : corvel_app::editor::ExecutorPort {
    void background(std::function<void()> task) override { task(); }
    void foreground(std::function<void()> task) override { task(); }
    void foreground_after(std::chrono::milliseconds, std::function<void()> task) override {
        task();
    }
};

void BM_CompositeAll(benchmark::State& state) {
    const raster::Document& d = cached(std::size_t(state.range(0)));
    for (auto _ : state) {
        raster::TiledImage merged = raster::composite_all(d);
        benchmark::DoNotOptimize(&merged);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_CompositeAll)
    ->Arg(24)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The tiles composite_all makes, each handed over and dropped instead of stored: what the
// job's one pass costs without its counting.
void BM_CompositeEachTile(benchmark::State& state) {
    const raster::Document& d = cached(std::size_t(state.range(0)));
    for (auto _ : state)
        raster::composite_each_tile(d, [](raster::TileKey, const raster::TileRef& tile) {
            benchmark::DoNotOptimize(&tile);
        });
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_CompositeEachTile)
    ->Arg(24)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The job's way before it counted while compositing: the merged picture made, then counted.
void BM_CompositeThenCount(benchmark::State& state) {
    const raster::Document& d = cached(std::size_t(state.range(0)));
    for (auto _ : state) {
        raster::Histograms h =
            corvel_app::ops::histogram_of_image(raster::composite_all(d), d.mode);
        benchmark::DoNotOptimize(h.luminosity.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_CompositeThenCount)
    ->Arg(24)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One pass, straight into the counts, without the job around it.
void BM_CountWhileCompositing(benchmark::State& state) {
    const raster::Document& d = cached(std::size_t(state.range(0)));
    for (auto _ : state) {
        raster::Histograms h = corvel_app::ops::compute_histogram(d);
        benchmark::DoNotOptimize(h.luminosity.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_CountWhileCompositing)
    ->Arg(24)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_HistogramJob(benchmark::State& state) {
    InlineExecutor executor;
    corvel_app::editor::EditorServices services;
    services.executor = &executor;
    auto editor = Editor::create(services);
    editor->add_document_tab(cached(std::size_t(state.range(0))).shallow_clone(), std::string("p"),
                             std::nullopt);
    for (auto _ : state) {
        auto histogram = std::make_shared<corvel_app::editor::tasks::HistogramState>();
        corvel_app::editor::tasks::refresh_histogram(editor->shown_tab_reading(), histogram,
                                                     executor);
        benchmark::DoNotOptimize(histogram->histograms.get());
    }
    const raster::Document& d = cached(std::size_t(state.range(0)));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_HistogramJob)
    ->Arg(24)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The counting alone, on the merged picture the job counts: the part this job adds to the
// composite; on all workers, and on one for the cost per pixel.
void BM_CountMerged(benchmark::State& state) {
    const raster::Document& d = cached(std::size_t(state.range(0)));
    const raster::TiledImage merged = raster::composite_all(d);
    common::set_worker_count(std::size_t(state.range(1)));
    for (auto _ : state) {
        raster::Histograms h = corvel_app::ops::histogram_of_image(merged, d.mode);
        benchmark::DoNotOptimize(h.luminosity.data());
    }
    common::set_worker_count(0);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * d.width * d.height);
}
BENCHMARK(BM_CountMerged)
    ->Args({24, 0})
    ->Args({100, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
