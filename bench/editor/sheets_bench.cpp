// The sheets' previews beside a baseline measured in the same run: a blur preview's round trip
// on a 24-megapixel layer (request, the filter on the snapshot off the UI thread, the result
// shown as the preview override) against the bare filter on the same picture (goal: within
// 1.1 times; the counter ui_ms is the longest the UI thread was held by one of its tasks, beside
// ui_goal_ms, 16 ms: one frame), and a refine
// edge step (soft edge 4 px, crisper 50 %) against one feather of the same radius (goal: within
// 1.5 times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app/ops/filters/engine.h"
#include "raster/morphology.h"
#include "support/noisy_picture.h"

using namespace corvel_app;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

raster::Document layer24() {
    raster::Document doc;
    doc.pool = raster::TilePool::create(raster::TilePool::unlimited);
    doc.width = kW;
    doc.height = kH;
    doc.mode = raster::ColourMode::rgb;
    doc.depth = raster::SampleDepth::u8;
    auto img = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    for (std::uint32_t y0 = 0; y0 < kH; y0 += 256) {
        raster::FloatBuffer b;
        b.width = kW;
        b.height = std::min<std::uint32_t>(256, kH - y0);
        b.channels = 4;
        b.data = bench_support::noisy_rgba_float_rows(kW, y0, b.height, 7);
        img.write_buffer(0, std::int32_t(y0), b);
    }
    doc.layers.push_back(raster::Layer::make(1, "Layer", raster::PixelContent{img}));
    doc.next_layer_id = 2;
    return doc;
}

// Background work on a thread of its own, UI-thread work when the bench loop says; no pause.
struct BenchExecutor : editor::ExecutorPort {
    std::deque<std::function<void()>> back, front;
    void background(std::function<void()> t) override { back.push_back(std::move(t)); }
    void foreground(std::function<void()> t) override { front.push_back(std::move(t)); }
    void foreground_after(std::chrono::milliseconds, std::function<void()> t) override {
        front.push_back(std::move(t));
    }
};

constexpr float blur_radius = 8;

void BM_BareBlur24(benchmark::State& state) {
    const raster::Document src = layer24();
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        auto r = ops::filters::apply_filter_to_layer(d, 1, false, nullptr, {0, {blur_radius}}, {});
        benchmark::DoNotOptimize(r);
    }
    state.counters["mpix"] = double(kW) * kH / 1e6;
}
BENCHMARK(BM_BareBlur24)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlurPreviewRoundTrip24(benchmark::State& state) {
    BenchExecutor exec;
    editor::EditorServices s;
    s.executor = &exec;
    auto e = editor::Editor::create(s);
    e->add_document_tab(layer24(), std::string("p"), std::nullopt);
    e->current_tab()->active_layer = 1;
    editor::sheets::open_filter_sheet(*e, 0);
    auto* sheet = dynamic_cast<editor::sheets::FilterSheet*>(editor::sheets::shown_sheet(*e).get());
    double ui_ms = 0;
    auto ui = [&](auto&& f) {
        const auto t0 = Clock::now();
        f();
        ui_ms =
            std::max(ui_ms, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    auto drain = [&] {
        while (!exec.back.empty() || !exec.front.empty()) {
            while (!exec.front.empty()) {
                auto t = std::move(exec.front.front());
                exec.front.pop_front();
                ui(t);
            }
            while (!exec.back.empty()) {
                auto t = std::move(exec.back.front());
                exec.back.pop_front();
                std::thread(std::move(t)).join();
            }
        }
    };
    drain();  // the opening preview
    float v = blur_radius;
    for (auto _ : state) {
        v = v == blur_radius ? blur_radius + 0.5f : blur_radius;  // a change that is computed
        ui([&] { sheet->set_value(0, v); });
        drain();
        benchmark::DoNotOptimize(e->preview_document);
    }
    state.counters["ui_ms"] = ui_ms;
    state.counters["ui_goal_ms"] = 16;
    editor::sheets::close_sheet(*e);
}
BENCHMARK(BM_BlurPreviewRoundTrip24)->Unit(benchmark::kMillisecond)->Iterations(3);

editor::Selection ellipse24() {
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    auto s = raster::TiledImage::new_selection(pool);
    for (std::uint32_t y0 = 0; y0 < kH; y0 += 256) {
        const std::uint32_t h = std::min<std::uint32_t>(256, kH - y0);
        raster::FloatBuffer b = raster::FloatBuffer::filled(kW, h, 1, 0);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < kW; ++x) {
                const double dx = (double(x) - kW / 2.0) / (kW * 0.4),
                             dy = (double(y0 + y) - kH / 2.0) / (kH * 0.4);
                b.data[std::size_t(y) * kW + x] = dx * dx + dy * dy <= 1 ? 1.0f : 0.0f;
            }
        s.write_buffer(0, std::int32_t(y0), b);
    }
    return s;
}

void BM_Feather24(benchmark::State& state) {
    const editor::Selection sel = ellipse24();
    for (auto _ : state) {
        auto r = raster::feather_selection(sel, 4, {0, 0, std::int32_t(kW), std::int32_t(kH)});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Feather24)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefineStep24(benchmark::State& state) {
    const editor::Selection sel = ellipse24();
    for (auto _ : state) {
        auto r = editor::sheets::refine_selection(sel, {0, 4, 50, 0},
                                                  {0, 0, std::int32_t(kW), std::int32_t(kH)});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RefineStep24)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
