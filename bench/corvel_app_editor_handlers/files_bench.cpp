// The file roads of the editor. Opening a 100-layer PSD into its tab (read, decode, tab) beside a
// one-layer PSD of the same canvas; and the second journal write of a 100-megapixel picture after
// a one-tile change beside its first write: the chunk set kept between writes should make the
// second one write about one tile.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "raster/tile_pool.h"

namespace {

namespace fs = std::filesystem;
using corvel_app::editor::Editor;

// Runs everything at once on the calling thread.
struct InlineExecutor : corvel_app::editor::tasks::StepExecutor {
    void background(std::function<void()> task) override { task(); }
    void foreground(std::function<void()> task) override { task(); }
    void foreground_after(std::chrono::milliseconds, std::function<void()> task) override {
        task();
    }
};

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(8) << 30);
    return p;
}

fs::path scratch() {
    static const fs::path dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/lumara-files-bench-XXXXXX";
        return fs::path(::mkdtemp(t.data()));
    }();
    return dir;
}

// `layers` pixel layers on a side x side canvas, each holding a patch of its own.
raster::Document layered(std::uint32_t side, int layers) {
    raster::Document d;
    d.pool = pool();
    d.width = d.height = side;
    const std::uint32_t patch = layers == 1 ? side : side / 4;
    for (int i = 0; i < layers; ++i) {
        auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                         raster::SampleDepth::u8);
        const std::int32_t at = std::int32_t((i * 37) % (side - patch + 1));
        auto buf = raster::FloatBuffer::filled(patch, patch, 4, 0.0f);
        for (std::size_t k = 0; k < buf.data.size(); ++k)
            buf.data[k] = float((k * 7 + std::size_t(i) * 13) % 256) / 255.0f;
        image.write_buffer(at, at, buf);
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Layer " + std::to_string(i),
                                               raster::PixelContent{std::move(image)}));
    }
    return d;
}

fs::path psd_file(int layers) {
    const fs::path p = scratch() / ("layers" + std::to_string(layers) + ".psd");
    if (!fs::exists(p)) {
        auto failed = corvel_app::file_tasks::save_document_task(layered(2048, layers), p, false);
        if (failed) std::abort();
    }
    return p;
}

void open_to_tab(benchmark::State& state, int layers) {
    const fs::path file = psd_file(layers);
    InlineExecutor executor;
    corvel_app::editor::handlers::BackgroundFileTasks tasks(executor, pool());
    auto editor = Editor::create({});
    corvel_app::editor::FileServices services;
    services.tasks = &tasks;
    editor->files_part().change_file_services(
        [&](corvel_app::editor::FileServices& s) { s = services; });
    for (auto _ : state) {
        editor->files_part().open_document_file(file);
        if (editor->tabs.size() != 1) state.SkipWithError("the file did not open");
        editor->remove_document_tab(0);
    }
    state.counters["layers"] = layers;
    state.counters["file_MiB"] = double(fs::file_size(file)) / (1 << 20);
}

// Baseline: the one-layer file of the same canvas.
void BM_OpenOneLayerPsd(benchmark::State& state) {
    open_to_tab(state, 1);
}
void BM_Open100LayerPsd(benchmark::State& state) {
    open_to_tab(state, 100);
}

// 100 megapixels on one layer, filled a strip at a time to keep the float buffers small.
raster::Document hundred_megapixels() {
    raster::Document d;
    d.pool = pool();
    d.width = d.height = 10000;
    auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                     raster::SampleDepth::u8);
    for (std::int32_t y = 0; y < 10000; y += 256) {
        const std::uint32_t rows = std::uint32_t(std::min(256, 10000 - y));
        auto strip = raster::FloatBuffer::filled(10000, rows, 4, 1.0f);
        for (std::size_t k = 0; k < strip.data.size(); k += 4)
            strip.data[k] = float((k / 4 + std::size_t(y)) % 251) / 255.0f;
        image.write_buffer(0, y, strip);
    }
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Background",
                                           raster::PixelContent{std::move(image)}));
    return d;
}

struct Journal {
    raster::Document doc = hundred_megapixels();
    corvel_app::document::ChunkSet set;
    explicit Journal(int run) {
        const fs::path folder = scratch() / ("journal" + std::to_string(run));
        fs::remove_all(folder);
        fs::create_directories(folder);
        set = corvel_app::document::open_journal_chunk_set(folder, 1).value();
    }
    std::uint64_t write() {
        auto r = corvel_app::file_tasks::write_journal_task({doc.shallow_clone(), 1u, std::nullopt},
                                                            std::move(set));
        set = std::move(r.target);
        return r.written ? r.written->bytes : 0;
    }
};

// Baseline: the first write, every chunk.
void BM_JournalFirstWrite100Megapixels(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Journal j(run++);
        state.ResumeTiming();
        state.counters["bytes"] = double(j.write());
    }
}
// The second write after one tile changed: only that tile's chunk and the records.
void BM_JournalSecondWriteAfterOneTile(benchmark::State& state) {
    int run = 100;
    for (auto _ : state) {
        state.PauseTiming();
        Journal j(run++);
        j.write();
        raster::Document changed = j.doc.shallow_clone();
        changed.layers[0].content_image()->write_buffer(
            512, 512, raster::FloatBuffer::filled(1, 1, 4, 0.25f));
        j.doc = std::move(changed);
        state.ResumeTiming();
        state.counters["bytes"] = double(j.write());
    }
}

BENCHMARK(BM_OpenOneLayerPsd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100LayerPsd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalFirstWrite100Megapixels)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSecondWriteAfterOneTile)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
