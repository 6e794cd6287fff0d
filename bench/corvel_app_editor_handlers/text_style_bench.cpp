// A drag of the text properties' Size field on a 2,000-character text layer, per event (spec
// changed, layer rendered again, merged step committed, canvas told), beside one
// rerender_text_layer of the same layer alone in the same run. The drag may cost little more
// than the render itself. Also the render at sizes never seen before, and the fill of the whole
// outline path in one go that the glyph-by-glyph fill replaced, and a render at a new size
// on one worker. The drag is measured twice: back and forth over sizes seen before, and
// through sizes never rendered, as a real drag of the slider goes; the drags and the render
// alone report their slowest event in a hundred beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/pool.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/text_handlers.h"
#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app/ops_live/render.h"
#include "raster/coverage.h"
#include "raster/tile_pool.h"

namespace {

using namespace corvel_app;

// Each event's own wall time, for the slowest one in a hundred: a drag stutters on its worst
// events, which a mean hides.
class EventTimes {
  public:
    void start() { t0_ = std::chrono::steady_clock::now(); }
    void stop() {
        times_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_)
                .count());
    }
    void report(benchmark::State& state) {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        state.counters["p99_ms"] = times_[std::min(times_.size() - 1, times_.size() * 99 / 100)];
    }

  private:
    std::chrono::steady_clock::time_point t0_;
    std::vector<double> times_;
};

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(4) << 30);
    return p;
}

records::TextSpec spec_of_2000_chars() {
    records::TextSpec s = records::default_text_spec();
    s.font = "DejaVu Sans";
    s.size = 24;
    s.x = 20, s.y = 20;
    s.width = 1800;
    const std::string words = "The quick brown fox jumps over the lazy dog. ";
    while (s.text.size() < 2000) s.text += words;
    s.text.resize(2000);
    return s;
}

raster::Document picture(std::uint32_t& text_id) {
    raster::Document d;
    d.pool = pool();
    d.width = 2000;
    d.height = 1200;
    text_id = ops::add_text_layer(d, std::nullopt, spec_of_2000_chars()).value();
    return d;
}

void BM_RerenderTextLayerAlone(benchmark::State& state) {
    std::uint32_t id = 0;
    raster::Document doc = picture(id);
    records::TextSpec spec = spec_of_2000_chars();
    int k = 0;
    EventTimes times;
    for (auto _ : state) {
        times.start();
        spec.size = float(24 + (k++ % 8));
        auto done = ops::rerender_text_layer(doc, id, spec);
        benchmark::DoNotOptimize(done);
        times.stop();
    }
    times.report(state);
    state.SetLabel("baseline");
}
BENCHMARK(BM_RerenderTextLayerAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sizes the layer never had: no kept glyph mask fits, each glyph is filled once for each
// place on the quarter-pixel grid it stands in, and the runs shaped at the size before serve.
void BM_RerenderTextLayerNewSizes(benchmark::State& state) {
    std::uint32_t id = 0;
    raster::Document doc = picture(id);
    records::TextSpec spec = spec_of_2000_chars();
    int k = 0;
    for (auto _ : state) {
        spec.size = 40.0f + float(k++) * 0.01f;
        auto done = ops::rerender_text_layer(doc, id, spec);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_RerenderTextLayerNewSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one worker: the whole work of a render at a new size, which a loaded machine
// hides less than the wall time of many workers.
void BM_RerenderTextLayerNewSizesOneWorker(benchmark::State& state) {
    std::uint32_t id = 0;
    raster::Document doc = picture(id);
    records::TextSpec spec = spec_of_2000_chars();
    common::set_worker_count(1);
    int k = 0;
    for (auto _ : state) {
        spec.size = 50.0f + float(k++) * 0.01f;
        auto done = ops::rerender_text_layer(doc, id, spec);
        benchmark::DoNotOptimize(done);
    }
    common::set_worker_count(0);
}
BENCHMARK(BM_RerenderTextLayerNewSizesOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layout and the glyph outlines alone at sizes never seen before, all mapped into picture
// pixels on the calling thread: a render lays out there and maps each glyph on the worker
// that fills it.
void BM_TextOutlinesNewSizes(benchmark::State& state) {
    records::TextSpec spec = spec_of_2000_chars();
    int k = 0;
    for (auto _ : state) {
        spec.size = 60.0f + float(k++) * 0.01f;
        auto path = ops::text_outline_path(spec);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_TextOutlinesNewSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same layer laid out and filled as one outline path over its whole rect, as the renderer
// did before it filled glyphs apart: the rasteriser's own cost for the same pixels.
void BM_WholePathFillBaseline(benchmark::State& state) {
    std::uint32_t id = 0;
    raster::Document doc = picture(id);
    records::TextSpec spec = spec_of_2000_chars();
    int k = 0;
    for (auto _ : state) {
        spec.size = float(24 + (k++ % 8));
        const auto path = ops::text_outline_path(spec);
        const auto b = ops::path_bounds(path);
        const raster::Rect rect = ops::live_pixel_rect(doc, b->x0, b->y0, b->x1, b->y1, 2);
        auto image = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
        std::vector<float> colour = ops::live_mode_colour(doc, spec.color);
        colour.push_back(1.0f);
        ops::fill_with_coverage(image, rect, colour, raster::path_coverage(path, rect));
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel("baseline");
}
BENCHMARK(BM_WholePathFillBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// An editor whose one tab shows the text layer `id` as its active layer.
std::shared_ptr<editor::Editor> editor_on_text_layer(std::uint32_t& id) {
    auto editor = editor::Editor::create({});
    editor->add_document_tab(picture(id), std::string("bench"), std::nullopt);
    editor->set_active_layer(id);
    return editor;
}

void BM_TextSizeDragPerEvent(benchmark::State& state) {
    std::uint32_t id = 0;
    auto editor = editor_on_text_layer(id);
    int k = 0;
    EventTimes times;
    for (auto _ : state) {
        times.start();
        corvel_app::editor::handlers::set_text_size(*editor, id, 24 + (k++ % 8));
        times.stop();
    }
    times.report(state);
    state.counters["steps"] = double(editor->current_tab()->steps.size());
    state.SetLabel("revisiting sizes");
}
BENCHMARK(BM_TextSizeDragPerEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drag of the Size slider as a user makes it: nearly every event reaches a size the layer
// never had, so no kept glyph mask fits and the masks of the new size are made anew.
void BM_TextSizeDragNewSizesPerEvent(benchmark::State& state) {
    std::uint32_t id = 0;
    auto editor = editor_on_text_layer(id);
    int k = 0;
    EventTimes times;
    for (auto _ : state) {
        times.start();
        corvel_app::editor::handlers::set_text_size(*editor, id, 30.0 + 0.01 * k++);
        times.stop();
    }
    times.report(state);
    state.counters["steps"] = double(editor->current_tab()->steps.size());
    state.SetLabel("new sizes");
}
BENCHMARK(BM_TextSizeDragNewSizesPerEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
