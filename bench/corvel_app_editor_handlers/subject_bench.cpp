// Select Subject's work on the UI thread (the start's snapshot and the commit of the mask as
// the selection) on a 24-megapixel, 20-layer picture, beside the background search itself on
// the same picture: the UI-thread part should stay within one frame (16 ms) however long the
// search takes.
#include <benchmark/benchmark.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/subject.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "corvel_app/ops_live/subject.h"
#include "models/store/store.h"
#include "raster/tile_pool.h"

namespace {

using corvel_app::editor::Editor;
using corvel_app::editor::Selection;
namespace handlers = corvel_app::editor::handlers;

// Keeps what is handed to it; the benchmark decides what runs.
struct HeldExecutor : corvel_app::editor::ExecutorPort {
    std::vector<std::function<void()>> back;
    void background(std::function<void()> task) override { back.push_back(std::move(task)); }
    void foreground(std::function<void()>) override {}
    void foreground_after(std::chrono::milliseconds, std::function<void()>) override {}
};

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(8) << 30);
    return p;
}

constexpr std::uint32_t W = 6000, H = 4000;

// A white background and 19 layers, each a dark patch of its own.
raster::Document picture() {
    raster::Document d;
    d.pool = pool();
    d.width = W;
    d.height = H;
    for (int i = 0; i < 20; ++i) {
        auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                         raster::SampleDepth::u8);
        const std::uint32_t side = i == 0 ? W : 800, tall = i == 0 ? H : 600;
        const float v = i == 0 ? 1.0f : 0.1f + 0.01f * float(i);
        auto buf = raster::FloatBuffer::filled(side, tall, 4, v);
        for (std::size_t k = 3; k < buf.data.size(); k += 4) buf.data[k] = 1.0f;
        const std::int32_t at = i == 0 ? 0 : std::int32_t(2000 + i * 40);
        image.write_buffer(at, i == 0 ? 0 : at / 2, buf);
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Layer " + std::to_string(i),
                                               raster::PixelContent{std::move(image)}));
    }
    return d;
}

struct Rig {
    HeldExecutor executor;
    std::shared_ptr<Editor> editor;
    Rig() {
        // No models folder: the edge colours, as on a computer without the model.
        models::store::MlHost host;
        host.models_folder = [] { return std::optional<std::filesystem::path>(); };
        models::store::set_ml_host(std::move(host));
        corvel_app::editor::tasks::set_subject_search([](const raster::Document& d) {
            return corvel_app::ops::subject_mask_from_edge_colours(d);
        });
        corvel_app::editor::EditorServices s;
        s.executor = &executor;
        editor = Editor::create(s);
        editor->add_document_tab(picture(), std::string("big"), std::nullopt);
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

const Selection& found_mask() {
    static const Selection m = [] {
        auto mask = corvel_app::ops::subject_mask_from_edge_colours(
            rig().editor->current_tab()->document());
        return mask ? *mask : raster::TiledImage::new_selection(pool());
    }();
    return m;
}

void BM_SelectSubjectStart(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        handlers::start_select_subject(r.editor->subject_editing());
        state.PauseTiming();
        r.executor.back.clear();
        r.editor->subject_editing().end_subject_search(r.editor->current_tab()->id, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectSubjectStart)->Unit(benchmark::kMillisecond);

void BM_SelectSubjectCommit(benchmark::State& state) {
    Rig& r = rig();
    const Selection& mask = found_mask();
    for (auto _ : state) {
        state.PauseTiming();
        Editor::Tab& tab = *r.editor->current_tab();
        r.editor->subject_editing().begin_subject_search(tab.id);
        const corvel_app::editor::tasks::SubjectJobTicket ticket{tab.id, tab.edit_count, {}};
        std::optional<Selection> copy = mask;
        state.ResumeTiming();
        corvel_app::editor::tasks::finish_select_subject(r.editor->subject_editing(), ticket,
                                                         std::move(copy));
    }
}
BENCHMARK(BM_SelectSubjectCommit)->Unit(benchmark::kMillisecond);

// The baseline: the search the start hands to the background (the edge-colour method, as
// without a downloaded model).
void BM_SubjectSearchInBackground(benchmark::State& state) {
    const raster::Document& d = rig().editor->current_tab()->document();
    for (auto _ : state)
        benchmark::DoNotOptimize(corvel_app::editor::tasks::subject_job(d.shallow_clone()));
}
BENCHMARK(BM_SubjectSearchInBackground)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
