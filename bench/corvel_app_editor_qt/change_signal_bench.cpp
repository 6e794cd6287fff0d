// The editor's change signal against a bare repaint of the same canvas widget, in the same run:
// - a change of a 256 x 256 region announced on a 100-megapixel picture until the canvas area
//   has painted it (the signal, the mapped update, the changed tiles rendered again, the paint),
//   beside update() and the paint of the same widget with nothing changed (goal: under 16 ms);
// - one step of the marching ants (the phase, the band's update and its paint) as a fraction of
//   the ants' period, beside a whole-widget repaint; with no outline the timer does not run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_outline.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "raster/fill.h"
#include "raster/tile_pool.h"
#include "support/qt_app.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace corvel_app::editor;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

QApplication& app() {
    return bench_support::qt_app("change-signal-bench");
}

// Two half-opaque solid layers: every pixel is composited, no pixel memory is held.
raster::Document filled(std::uint32_t w, std::uint32_t h) {
    raster::Document d;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    d.width = w;
    d.height = h;
    d.depth = raster::SampleDepth::u8;
    for (int i = 0; i < 2; ++i) {
        auto fill = std::make_shared<const raster::Fill>(
            raster::SolidFill{{0.3f + 0.4f * float(i), 0.5f, 0.7f - 0.4f * float(i)}});
        raster::Layer l = raster::Layer::make(d.next_layer_id++, "fill", raster::FillContent{fill});
        l.opacity = i == 0 ? 1.0f : 0.5f;
        d.layers.push_back(std::move(l));
    }
    return d;
}

// A canvas area rendering on this thread, shown offscreen at 1920 x 1080 with `doc` fitted.
struct Canvas {
    std::shared_ptr<Editor> editor = Editor::create({});
    std::unique_ptr<qt::CanvasArea> area;
    explicit Canvas(raster::Document doc) {
        app();
        area = std::make_unique<qt::CanvasArea>(editor, nullptr, false);
        area->read_preferences = [] { return OverlayPreferences{}; };
        area->resize(1920, 1080);
        area->show();
        editor->add_document_tab(std::move(doc), std::string("big"), std::nullopt);
        // A widget shown offscreen paints once the event loop has exposed it: repaint() before
        // that paints nothing.
        for (int i = 0; i < 50; ++i) {
            const std::uint64_t paints = area->paint_count();
            area->update();
            if (painted_after(paints) && area->canvas().last_frame_complete()) break;
        }
    }
    // Runs the event loop until the widget has painted once more (no direct repaint call: the
    // paint is the one the update asked for).
    bool painted_after(std::uint64_t paints) {
        for (int i = 0; i < 10'000 && area->paint_count() == paints; ++i)
            QCoreApplication::processEvents();
        return area->paint_count() > paints;
    }
};

void BM_ChangeAnnouncedToPaintedFrame(benchmark::State& state) {
    Canvas c(filled(10'000, 10'000));
    if (!c.area->canvas().last_frame_complete()) {
        state.SkipWithError("the first frame did not complete");
        return;
    }
    double ours = 0, base = 0, worst = 0;
    std::int32_t step = 0;
    for (auto _ : state) {
        const std::int32_t x = (step * 997) % 9'000, y = (step * 631) % 9'000;
        ++step;
        auto t0 = Clock::now();
        std::uint64_t paints = c.area->paint_count();
        c.editor->refresh_canvas(IntRect{x, y, x + 256, y + 256});
        if (!c.painted_after(paints)) state.SkipWithError("the change was never painted");
        auto t1 = Clock::now();
        paints = c.area->paint_count();
        c.area->update();
        if (!c.painted_after(paints)) state.SkipWithError("update() was never painted");
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
        worst = std::max(worst, seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["bare_ms"] = base / n * 1e3;
    std::printf(
        "a 256 px change on 100 MP announced to its painted frame: %.2f ms (slowest %.2f ms; "
        "goal: under 16 ms), a bare update()+paint of the same widget %.2f ms\n",
        ours / n * 1e3, worst * 1e3, base / n * 1e3);
}
BENCHMARK(BM_ChangeAnnouncedToPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_AntsStepCost(benchmark::State& state) {
    Canvas c(filled(4'000, 3'000));
    const bool idle_timer = c.area->ants_running();
    Selection box = raster::TiledImage::new_selection(c.editor->current_tab()->document().pool);
    box.write_buffer(600, 500, raster::FloatBuffer::filled(2'800, 2'000, 1, 1.0f));
    c.editor->selection_paths().apply_selection_change("Select", std::move(box));
    const std::uint64_t shown = c.area->paint_count();
    c.area->update();
    c.painted_after(shown);
    if (!c.area->ants_running() || c.area->ants_band().isEmpty()) {
        state.SkipWithError("no outline drawn");
        return;
    }
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t paints = c.area->paint_count();
        c.editor->canvas_refresh().advance_ants_phase();  // the timer's tick
        if (!c.painted_after(paints)) state.SkipWithError("the step was never painted");
        auto t1 = Clock::now();
        paints = c.area->paint_count();
        c.area->update();
        if (!c.painted_after(paints)) state.SkipWithError("update() was never painted");
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    const double period = double(ants_period.count()) / 1e3;
    state.counters["step_ms"] = ours / n * 1e3;
    state.counters["share_of_period"] = ours / n / period;
    std::printf(
        "one ants step (band repaint): %.3f ms = %.2f %% of its %lld ms period; a whole-widget "
        "repaint %.3f ms; without an outline the timer runs: %s\n",
        ours / n * 1e3, 100 * ours / n / period, static_cast<long long>(ants_period.count()),
        base / n * 1e3, idle_timer ? "yes" : "no");
}
BENCHMARK(BM_AntsStepCost)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
