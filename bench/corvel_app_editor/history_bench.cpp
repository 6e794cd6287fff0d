// The commit road of an ordinary edit (clone, change one tile, push, note the change) on a large
// many-layer document beside the same road on a small one-layer document: the history compares
// tile identities only, so the two should cost about the same.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/history.h"
#include "raster/tile_pool.h"
#include "support/resident.h"

namespace {

using corvel_app::editor::DocumentTab;
using corvel_app::editor::Editor;
using corvel_app::editor::Instant;
using Clock = std::chrono::steady_clock;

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
        // In bands of one tile row, so making the fixture never holds the whole layer as
        // floats.
        for (std::uint32_t y = 0; y < painted; y += 256)
            image.write_buffer(
                0, std::int32_t(y),
                raster::FloatBuffer::filled(painted, std::min(256u, painted - y), 4, 0.5f));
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

// Linux lets a process restart its peak resident size ("5" into clear_refs); VmHWM then
// reads the peak since.
void reset_peak_rss() {
    bench_support::reset_peak_resident();
}
double peak_rss_mib() {
    if (const std::uint64_t kib = bench_support::peak_resident_kib()) return double(kib) / 1024;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024;
}

// 300 one-tile edits of a 100-megapixel layer stay within the history budget.
void BM_ThreeHundredEditsOf100Megapixels(benchmark::State& state) {
    // The peak is this benchmark's own: the larger documents of the others are gone by now.
    reset_peak_rss();
    for (auto _ : state) {
        DocumentTab tab(document(10000, 1, 10000), "Opened");
        for (int i = 0; i < 300; ++i) commit_one_tile(tab, i);
        std::uint64_t sum = 0;
        for (const auto& s : tab.steps) sum += s.cost;
        state.counters["history_MiB"] = double(sum) / (1 << 20);
        state.counters["budget_MiB"] = double(tab.history_budget) / (1 << 20);
        state.counters["steps"] = double(tab.steps.size());
        if (sum > tab.history_budget) state.SkipWithError("the history grew past its budget");
    }
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// The editor's whole commit road (clone the current step, change one tile, push the step,
// note the change, drop the previews, hand the rectangle to the canvas) on 8000 × 8000 with
// 200 layers, with the same road on 1000 × 1000 with one layer timed in the same run as its
// baseline. The history compares tiles by identity, so the ratio should stay under 2.
class NullCanvas final : public corvel_app::editor::CanvasPort {
  public:
    void refresh(std::optional<corvel_app::editor::IntRect>) override {}
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

double editor_commits_per_second(std::uint32_t side, int layers, std::uint32_t painted,
                                 std::int64_t commits, benchmark::State* state) {
    NullCanvas canvas;
    corvel_app::editor::EditorServices services;
    services.canvas = &canvas;
    auto editor = Editor::create(services);
    editor->add_document_tab(document(side, layers, painted), std::string("bench"), std::nullopt);
    auto commit = [&](std::int64_t i) {
        Editor::Tab& tab = *editor->current_tab();
        raster::Document d = tab.document().shallow_clone();
        d.layers.back().content_image()->write_buffer(int(i % 4) * 256, 0,
                                                      raster::FloatBuffer::filled(1, 1, 4, 0.25f));
        editor->commit_document("Paint", std::move(d), {tab.active_layer, tab.selection},
                                raster::Rect{0, 0, 256, 256});
    };
    const auto t0 = Clock::now();
    if (state) {
        std::int64_t i = 0;
        for (auto _ : *state) commit(i++);
        commits = i;
    } else {
        for (std::int64_t i = 0; i < commits; ++i) commit(i);
    }
    return double(commits) / std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_EditorCommitRoad8000With200LayersAgainst1000WithOne(benchmark::State& state) {
    const double large = editor_commits_per_second(8000, 200, 1024, 0, &state);
    const std::int64_t n = std::max<std::int64_t>(state.iterations(), 200);
    const double small = editor_commits_per_second(1000, 1, 1000, n, nullptr);
    state.counters["commits/s"] = large;
    state.counters["baseline commits/s (1000x1000, 1 layer)"] = small;
    // How many times longer one commit takes on the large document; the goal is under 2.
    state.counters["time ratio"] = small / large;
}
BENCHMARK(BM_EditorCommitRoad8000With200LayersAgainst1000WithOne)->UseRealTime();

BENCHMARK(BM_CommitSmallOneLayer);
BENCHMARK(BM_CommitLarge200Layers);
BENCHMARK(BM_ThreeHundredEditsOf100Megapixels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
