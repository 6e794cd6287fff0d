// The sheets' previews beside a baseline measured in the same run: the first look of a blur
// (σ 10) on 6000 x 4000 at fit, from the value change to its frame composited, beside the bare
// blur (goal: first_ms within 100 ms), and the same for a value changed while the opening's first
// look works beside the opening's own; the sheet's round trip (open, value, Apply, the result
// composited) beside the bare blur of σ 10 measured in the same iterations (goal: ratio within
// 1.2); a blur preview's round trip
// on a 24-megapixel layer (request, the filter on the snapshot off the UI thread, the result
// shown as the preview override) against the bare filter on the same picture (goal: within
// 1.1 times; the counter ui_ms is the longest the UI thread was held by one of its tasks, beside
// ui_goal_ms, 16 ms: one frame), and a refine
// edge step (soft edge 4 px, crisper 50 %) against one feather of the same radius (goal: within
// 1.5 times), and the full blur beside the first look on pictures around the size from which a
// first look is made. Where GIMP 2.10 is installed, its batch Gaussian blur of the same picture
// (σ 10) runs beside our bare blur in the same benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "raster/morphology.h"
#include "support/gimp_batch.h"
#include "support/noisy_document.h"

using namespace corvel_app;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

raster::Document layer24() {
    return bench_support::noisy_document(kW, kH);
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
    e->sheets_host().open_filter_sheet(0);
    auto* sheet = dynamic_cast<editor::sheets::FilterSheet*>(e->sheets_host().shown_sheet().get());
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
        benchmark::DoNotOptimize(e->preview_part().document());
    }
    state.counters["ui_ms"] = ui_ms;
    state.counters["ui_goal_ms"] = 16;
    e->sheets_host().close_sheet();
}
BENCHMARK(BM_BlurPreviewRoundTrip24)->Unit(benchmark::kMillisecond)->Iterations(3);

// The app's executor as the bench's loop: background tasks on threads of their own, side by
// side; UI-thread tasks and timers run by `run_until` on the bench's thread, timers when due.
struct LoopExecutor : editor::ExecutorPort {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> front;
    std::multimap<Clock::time_point, std::function<void()>> timers;
    std::vector<std::thread> threads;
    int running = 0;
    ~LoopExecutor() override { join(); }
    void background(std::function<void()> t) override {
        std::lock_guard g(lock);
        ++running;
        threads.emplace_back([this, t = std::move(t)] {
            t();
            std::lock_guard g2(lock);
            --running;
            wake.notify_all();
        });
    }
    void foreground(std::function<void()> t) override {
        std::lock_guard g(lock);
        front.push_back(std::move(t));
        wake.notify_all();
    }
    void foreground_after(std::chrono::milliseconds d, std::function<void()> t) override {
        std::lock_guard g(lock);
        timers.emplace(Clock::now() + d, std::move(t));
        wake.notify_all();
    }
    // Runs UI-thread tasks and due timers until `done` holds; it is asked again after each
    // task and whenever a background task ends.
    template <class F>
    void run_until(F&& done) {
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock g(lock);
                if (!front.empty()) {
                    task = std::move(front.front());
                    front.pop_front();
                } else if (!timers.empty() && timers.begin()->first <= Clock::now()) {
                    task = std::move(timers.begin()->second);
                    timers.erase(timers.begin());
                } else if (timers.empty()) {
                    wake.wait(g);
                } else {
                    wake.wait_until(g, timers.begin()->first);
                }
            }
            if (task) task();
        }
    }
    // Everything queued and started has ended, timers included.
    void settle() {
        run_until([&] {
            std::lock_guard g(lock);
            return running == 0 && front.empty() && timers.empty();
        });
        join();
    }
    void join() {
        std::vector<std::thread> done;
        {
            std::lock_guard g(lock);
            done.swap(threads);
        }
        for (auto& t : done) t.join();
    }
};

// The canvas at fit: 6000 x 4000 in a 1200 x 800 view is shown at 12 %, which samples mip
// level 3; its frame is the 750 x 500 pixels of that level.
constexpr double fit_zoom = 0.12;
constexpr std::uint32_t fit_level = 3;

// The frame at fit of what the canvas shows, composited from the tab's view cache (made by the
// refresh that first showed the tab on the canvas).
std::size_t composite_fit_frame(editor::Editor& e) {
    const raster::Document* doc = e.canvas_refresh().shown_document();
    const editor::CanvasShowState& show = e.canvas_refresh().show();
    const auto frame = raster::render_view_mipmapped(
        *show.view_caches.at(e.current_tab()->id), *doc, show.render_generation,
        raster::ViewTransform::scaled(std::ldexp(1.0, -int(fit_level))), kW >> fit_level,
        kH >> fit_level, editor::canvas_render_options(show.settings, std::nullopt));
    return frame.size();
}

struct FitRig {
    LoopExecutor exec;
    std::shared_ptr<editor::Editor> e;
    canvas::view::TileCanvas canvas;
    FitRig() {
        editor::EditorServices s;
        s.executor = &exec;
        e = editor::Editor::create(s);
        e->add_document_tab(layer24(), std::string("p"), std::nullopt);
        e->current_tab()->active_layer = 1;
        canvas.view.transform.zoom = fit_zoom;
        e->canvas_refresh().attach_canvas(canvas);
        e->refresh_canvas(std::nullopt);
        composite_fit_frame(*e);  // the picture on screen before the sheet opens
    }
    ~FitRig() {
        e->sheets_host().close_sheet();
        exec.settle();
        e->canvas_refresh().detach_canvas(canvas);
    }
};

constexpr float sigma = 10;

void BM_BareBlurSigma10(benchmark::State& state) {
    const raster::Document src = layer24();
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        auto r = ops::filters::apply_filter_to_layer(d, 1, false, nullptr, {0, {sigma}}, {});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BareBlurSigma10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// GIMP's Gaussian blur of σ 10 (its radius 2·σ·√(2·ln 255) = 33.3) on the same photo-like
// 6000 x 4000 picture, from its batch mode: a load and blur less the load alone, the fastest of
// two runs each. Beside it in the same benchmark our bare blur (gimp_over_ours: how many times
// longer GIMP takes). Skipped without GIMP.
void BM_GimpGaussSigma10(benchmark::State& state) {
    if (!bench_support::gimp_console()) {
        state.SkipWithError("GIMP 2.10 is not installed");
        return;
    }
    const auto file = std::filesystem::temp_directory_path() / "lumara-bench-gauss.ppm";
    {
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << kW << " " << kH << "\n255\n";
        std::vector<std::uint8_t> rgb;
        for (std::uint32_t y0 = 0; y0 < kH; y0 += 256) {
            const std::uint32_t n = std::min<std::uint32_t>(256, kH - y0);
            const auto rgba = bench_support::noisy_rgba8_rows(kW, y0, n, 7);
            rgb.resize(std::size_t(kW) * n * 3);
            for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
                std::copy_n(rgba.begin() + std::ptrdiff_t(i), 3, rgb.begin() + std::ptrdiff_t(j));
            out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        }
    }
    const raster::Document src = layer24();
    double gimp = 0, load = 0, ours = 0;
    for (auto _ : state) {
        const auto loaded =
            bench_support::best_gimp_batch(bench_support::gimp_load_script(file), 2);
        const auto blurred = bench_support::best_gimp_batch(
            bench_support::gimp_load_script(file,
                                            "(plug-in-gauss RUN-NONINTERACTIVE img d 33.3 33.3 1)"),
            2);
        if (!loaded || !blurred) {
            state.SkipWithError("GIMP's batch run failed");
            break;
        }
        load = loaded->seconds * 1e3;
        gimp = (blurred->seconds - loaded->seconds) * 1e3;
        const auto t0 = Clock::now();
        raster::Document d = src.shallow_clone();
        auto r = ops::filters::apply_filter_to_layer(d, 1, false, nullptr, {0, {sigma}}, {});
        benchmark::DoNotOptimize(r);
        ours = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    std::filesystem::remove(file);
    state.counters["gimp_gauss_ms"] = gimp;
    state.counters["gimp_load_ms"] = load;
    state.counters["ours_bare_ms"] = ours;
    state.counters["gimp_over_ours"] = ours > 0 ? gimp / ours : 0;
}
BENCHMARK(BM_GimpGaussSigma10)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// From a value change in the open sheet to the first frame at fit showing the blur: the first
// look worked at the shown level, shown as the preview override and composited. The full
// preview that follows runs outside the timing.
void BM_FirstLookAtFit24(benchmark::State& state) {
    FitRig rig;
    rig.e->sheets_host().open_filter_sheet(0);
    auto* sheet =
        dynamic_cast<editor::sheets::FilterSheet*>(rig.e->sheets_host().shown_sheet().get());
    rig.exec.settle();
    float v = sigma;
    double most = 0;
    for (auto _ : state) {
        v = v == sigma ? sigma + 0.5f : sigma;
        const auto t0 = Clock::now();
        const std::uint64_t g = rig.e->canvas_refresh().show().render_generation;
        sheet->set_value(0, v);
        rig.exec.run_until([&] { return rig.e->canvas_refresh().show().render_generation != g; });
        benchmark::DoNotOptimize(composite_fit_frame(*rig.e));
        most = std::max(most, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        rig.exec.settle();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = most;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_FirstLookAtFit24)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A value changed while the opening's first look reduces the picture: from the opening to the new
// value's first look on screen (changed_ms) beside the opening's own first look with no change
// (open_ms), each in a fresh sheet at fit. The later first look waits for the opening's reduction
// instead of making its own, so changed_ms stays near open_ms (ratio) and each sheet reduces the
// picture once (reductions, the most of one sheet).
void BM_FirstLookOfAValueChangedAtOpening24(benchmark::State& state) {
    FitRig rig;
    double opened = 0, changed = 0;
    std::size_t reductions = 0;
    const auto first_look = [&](bool change) {
        const std::uint64_t g = rig.e->canvas_refresh().show().render_generation;
        const auto t0 = Clock::now();
        rig.e->sheets_host().open_filter_sheet(0);
        auto* sheet =
            dynamic_cast<editor::sheets::FilterSheet*>(rig.e->sheets_host().shown_sheet().get());
        if (change) {
            // The value changes as soon as the opening's reduction has started.
            while (sheet->reduced_planes().reductions() == 0) std::this_thread::yield();
            sheet->set_value(0, sigma + 0.5f);
        }
        rig.exec.run_until([&] { return rig.e->canvas_refresh().show().render_generation != g; });
        benchmark::DoNotOptimize(composite_fit_frame(*rig.e));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        rig.exec.settle();
        reductions = std::max(reductions, sheet->reduced_planes().reductions());
        rig.e->sheets_host().close_sheet();
        rig.exec.settle();
        return ms;
    };
    for (auto _ : state) {
        opened += first_look(false);
        changed += first_look(true);
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = opened / n;
    state.counters["changed_ms"] = changed / n;
    state.counters["ratio"] = opened > 0 ? changed / opened : 0;
    state.counters["reductions"] = double(reductions);
}
BENCHMARK(BM_FirstLookOfAValueChangedAtOpening24)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The first look's parts: the layer reduced to the fit level, the filter there, the result
// spread back over the full tiles, and the frame at fit composited again after the change.
void BM_FirstLookParts24(benchmark::State& state) {
    const raster::Document src = layer24();
    const raster::TiledImage& plane = std::get<raster::PixelContent>(src.layers[0].kind).image;
    double reduce = 0, filter = 0, expand = 0, frame = 0;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const auto at = ops::filters::filter_at_level({0, {sigma}}, fit_level);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const raster::TiledImage before = ops::filters::reduce_plane(plane, fit_level);
        const auto t1 = Clock::now();
        raster::TiledImage after = before;
        ops::filters::run_filter(after, at->filter, nullptr, kW >> fit_level, kH >> fit_level, {});
        const auto t2 = Clock::now();
        raster::Document d = src.shallow_clone();
        ops::filters::expand_changed_tiles(std::get<raster::PixelContent>(d.layers[0].kind).image,
                                           before, after, fit_level);
        const auto t3 = Clock::now();
        raster::ViewCache cache(raster::ViewCache::tab_budget);
        auto f = raster::render_view_mipmapped(
            cache, d, 1, raster::ViewTransform::scaled(std::ldexp(1.0, -int(fit_level))),
            kW >> fit_level, kH >> fit_level, {});
        benchmark::DoNotOptimize(f);
        const auto t4 = Clock::now();
        reduce += ms(t0, t1), filter += ms(t1, t2), expand += ms(t2, t3), frame += ms(t3, t4);
    }
    const double n = double(state.iterations());
    state.counters["reduce_ms"] = reduce / n;
    state.counters["filter_ms"] = filter / n;
    state.counters["expand_ms"] = expand / n;
    state.counters["frame_ms"] = frame / n;
}
BENCHMARK(BM_FirstLookParts24)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Where a first look pays: on pictures around first_look_most_pixels (a square of side
// state.range(0)), the full blur of σ 10 (full_ms) beside the first look at 25 % (quick_ms: the
// reduction to level 2, the blur there, the result spread back). The first result comes without
// a first look after the preview's pause and the full blur (first_without_ms), with one after
// the first look alone, which starts at once (first_with_ms), and the full result then waits
// for the first look (full_after_first_look_ms). Where first_without_ms stays within the 100 ms
// frame goal, the full preview alone is on screen in time and a first look before it would only
// delay it: first_look_most_pixels is the largest such picture (in a release build on a quiet
// machine).
void BM_FirstLookOrFullBySize(benchmark::State& state) {
    const auto side = std::uint32_t(state.range(0));
    const raster::Document src = bench_support::noisy_document(side, side);
    constexpr unsigned quarter = 2;
    const auto at = ops::filters::filter_at_level({0, {sigma}}, quarter);
    double full = 0, quick = 0;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raster::Document d = src.shallow_clone();
        auto r = ops::filters::apply_filter_to_layer(d, 1, false, nullptr, {0, {sigma}}, {});
        benchmark::DoNotOptimize(r);
        const auto t1 = Clock::now();
        raster::Document q = src.shallow_clone();
        auto rq = ops::filters::apply_filter_at_level(q, 1, false, nullptr, *at, {});
        benchmark::DoNotOptimize(rq);
        const auto t2 = Clock::now();
        full += ms(t0, t1), quick += ms(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["mpix"] = double(side) * side / 1e6;
    state.counters["first_look"] =
        ops::filters::first_look_filter({0, {sigma}}, side, side, quarter) ? 1 : 0;
    state.counters["full_ms"] = full / n;
    state.counters["quick_ms"] = quick / n;
    const double pause_ms =
        double(std::chrono::milliseconds(editor::tasks::SheetPreview::pause).count());
    state.counters["budget_ms"] = 100 - pause_ms;
    state.counters["first_without_ms"] = pause_ms + full / n;
    state.counters["first_with_ms"] = quick / n;
    state.counters["full_after_first_look_ms"] = std::max(pause_ms, quick / n) + full / n;
}
BENCHMARK(BM_FirstLookOrFullBySize)
    ->Arg(724)
    ->Arg(1024)
    ->Arg(1448)
    ->Arg(1774)
    ->Arg(2048)
    ->Arg(2508)
    ->Arg(2896)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Open, σ 10 typed, Apply at once, until the committed blur is composited at fit; beside it in
// each iteration the bare blur of the same picture. ratio is the round trips' total over the
// bare blurs'.
void BM_SheetRoundTripAtFit24(benchmark::State& state) {
    FitRig rig;
    const raster::Document src = layer24();
    double trips = 0, bare = 0;
    for (auto _ : state) {
        editor::Editor::Tab& tab = *rig.e->current_tab();
        const std::size_t steps = tab.steps.size();
        const auto t0 = Clock::now();
        rig.e->sheets_host().open_filter_sheet(0);
        auto* sheet =
            dynamic_cast<editor::sheets::FilterSheet*>(rig.e->sheets_host().shown_sheet().get());
        sheet->set_value(0, sigma);
        rig.e->sheets_host().confirm_sheet();
        rig.exec.run_until([&] { return tab.steps.size() > steps; });
        benchmark::DoNotOptimize(composite_fit_frame(*rig.e));
        const auto t1 = Clock::now();
        state.PauseTiming();
        rig.exec.settle();
        const auto b0 = Clock::now();
        raster::Document d = src.shallow_clone();
        auto r = ops::filters::apply_filter_to_layer(d, 1, false, nullptr, {0, {sigma}}, {});
        benchmark::DoNotOptimize(r);
        const auto b1 = Clock::now();
        trips += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bare += std::chrono::duration<double, std::milli>(b1 - b0).count();
        state.ResumeTiming();
    }
    state.counters["trip_ms"] = trips / double(state.iterations());
    state.counters["bare_ms"] = bare / double(state.iterations());
    state.counters["ratio"] = bare > 0 ? trips / bare : 0;
    state.counters["goal_ratio"] = 1.2;
}
BENCHMARK(BM_SheetRoundTripAtFit24)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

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
