// The commit road of an ordinary edit (clone, change one tile, push, note the change) on a large
// many-layer document beside the same road on a small one-layer document: the history compares
// tile identities only, so the two should cost about the same.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "corvel_app/editor/history.h"
#include "raster/tile_pool.h"

namespace {

using corvel_app::editor::DocumentTab;
using corvel_app::editor::Instant;

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(8) << 30);
    return p;
}

raster::Document document(std::uint32_t side, int layers, std::uint32_t painted) {
    raster::Document d;
    d.pool = pool();
    d.width = d.height = side;
    for (int i = 0; i < layers; ++i) {
        auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                         raster::SampleDepth::u8);
        image.write_buffer(0, 0, raster::FloatBuffer::filled(painted, painted, 4, 0.5f));
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Layer",
                                               raster::PixelContent{std::move(image)}));
    }
    return d;
}

void commit_one_tile(DocumentTab& tab, int i) {
    raster::Document d = tab.document().shallow_clone();
    d.layers.back().content_image()->write_buffer((i % 16) * 256, 0,
                                                  raster::FloatBuffer::filled(1, 1, 4, 0.25f));
    tab.coalesce_time.reset();
    tab.push_step("Paint", std::move(d), {}, {});
    tab.note_change(raster::Rect{0, 0, 256, 256}, Instant{});
}

void run_commits(benchmark::State& state, std::uint32_t side, int layers, std::uint32_t painted) {
    DocumentTab tab(document(side, layers, painted), "Opened");
    int i = 0;
    for (auto _ : state) commit_one_tile(tab, i++);
    state.counters["layers"] = layers;
}

// Baseline: 1000 × 1000 with one layer.
void BM_CommitSmallOneLayer(benchmark::State& state) {
    run_commits(state, 1000, 1, 1000);
}
// 8000 × 8000 with 200 layers (each holding a 1024² painted corner to keep memory in reach).
void BM_CommitLarge200Layers(benchmark::State& state) {
    run_commits(state, 8000, 200, 1024);
}

// 300 one-tile edits of a 100-megapixel layer stay within the history budget.
void BM_ThreeHundredEditsOf100Megapixels(benchmark::State& state) {
    for (auto _ : state) {
        DocumentTab tab(document(10000, 1, 10000), "Opened");
        for (int i = 0; i < 300; ++i) commit_one_tile(tab, i);
        std::uint64_t sum = 0;
        for (const auto& s : tab.steps) sum += s.cost;
        state.counters["history_MiB"] = double(sum) / (1 << 20);
        state.counters["budget_MiB"] = double(tab.history_budget) / (1 << 20);
        state.counters["steps"] = double(tab.steps.size());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024;
}

BENCHMARK(BM_CommitSmallOneLayer);
BENCHMARK(BM_CommitLarge200Layers);
BENCHMARK(BM_ThreeHundredEditsOf100Megapixels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
