// Interactive work under load, as a ratio in one run: every road of the window's benchmark (the
// Levels step and the layer opacity step on the 24 MP photo with its embedded sRGB profile, a
// 3041 px and a 325 px brush move on 8000 x 6000, a click back on the tab of a 13.7 MP photo,
// Escape out of a Levels preview on 13.7 MP), each step once with the machine to itself and once
// beside a build (a child process with one busy thread per core at the ordinary OS priority),
// one after the other in the same window, and a bare update()+paint of the same canvas in both. The
// load is held (stopped) for the unloaded steps and let go for the loaded ones, so both halves see
// the same picture, caches and machine.
//
// With one busy thread per core beside it, each thread of the program is left about half a
// core, beside three a core (the load of 40 to 50 that builds beside gave) about a quarter: a
// window that serves its interactive work first degrades in proportion, the loaded step a small
// multiple of the unloaded one, about as the bare paint does (ratio counters), not by whole
// seconds. Each once more as the baseline whose window's thread waits for the level tiles a
// render thread is making. The window and the figures are those of input_to_screen_window.h.
#include <benchmark/benchmark.h>

#include "input_to_screen_window.h"

namespace {

using namespace input_bench;
using namespace corvel_app::editor;

// The child of the load is this program started again: it turns into the load before main.
const bool busy_child = [] {
    bench_support::BusyThreads::serve_if_child();
    return false;
}();

struct Halves {
    Stats unloaded, loaded;
};

// One step without the load, then one with it, as many times as the row iterates. `prepare`,
// when given, readies each step with the load held (a sheet opened again) and says whether it
// could.
bool alternate(benchmark::State& state, Window& w, bench_support::BusyThreads& load,
               const std::function<void()>& send, Halves& h,
               const std::function<bool()>& prepare = nullptr) {
    for (auto _ : state) {
        load.hold(true);
        if (prepare && !prepare()) return false;
        w.settle();
        if (!w.measure(send, h.unloaded)) return false;
        if (prepare && !prepare()) return false;
        w.settle();
        load.hold(false);
        // The busy threads on every core again before the input.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const bool shown = w.measure(send, h.loaded);
        load.hold(true);
        if (!shown) return false;
    }
    return true;
}

void report_halves(benchmark::State& state, const Halves& h, const bench_support::BusyThreads& load,
                   const char* road, const char* sends) {
    h.unloaded.report(state, road, sends);
    for (const auto& [name, v] : {std::pair{"loaded_first", &h.loaded.first},
                                  std::pair{"loaded_settled", &h.loaded.settled},
                                  std::pair{"loaded_bare", &h.loaded.bare}}) {
        state.counters[std::string(name) + "_p50"] = Stats::at(*v, 0.5);
        state.counters[std::string(name) + "_p99"] = Stats::at(*v, 0.99);
        state.counters[std::string(name) + "_max"] = Stats::at(*v, 1.0);
    }
    const auto ratio = [](const std::vector<double>& loaded, const std::vector<double>& alone) {
        const double a = Stats::at(alone, 0.5);
        return a > 0 ? Stats::at(loaded, 0.5) / a : -1;
    };
    const double first = ratio(h.loaded.first, h.unloaded.first);
    const double settled = ratio(h.loaded.settled, h.unloaded.settled);
    const double bare = ratio(h.loaded.bare, h.unloaded.bare);
    state.counters["ratio_first_p50"] = first;
    state.counters["ratio_settled_p50"] = settled;
    state.counters["ratio_bare_p50"] = bare;
    state.counters["busy_threads"] = double(load.threads());
    state.counters["load"] = bench_support::load_average();
    state.counters["cores"] = double(common::usable_cores());
    std::printf(
        "  the same beside %u busy threads: first change p50 %.1f p99 %.1f max %.1f ms; "
        "settled p50 %.1f p99 %.1f max %.1f ms; bare p50 %.1f p99 %.1f ms\n"
        "  loaded / unloaded p50: first %.2f, settled %.2f, bare paint %.2f "
        "(load average %.1f, %u cores)\n",
        load.threads(), Stats::at(h.loaded.first, 0.5), Stats::at(h.loaded.first, 0.99),
        Stats::at(h.loaded.first, 1), Stats::at(h.loaded.settled, 0.5),
        Stats::at(h.loaded.settled, 0.99), Stats::at(h.loaded.settled, 1),
        Stats::at(h.loaded.bare, 0.5), Stats::at(h.loaded.bare, 0.99), first, settled, bare,
        bench_support::load_average(), unsigned(common::usable_cores()));
    std::fflush(stdout);
}

// How the load stands beside the window.
struct Beside {
    unsigned per_core = 1;
    bool own_session = false;  // as a build in another terminal
    bool navigator = false;    // the window shows the navigator, redrawn after every change
    // Off: the baseline, each step's first look provisional until its full-size tiles settle it.
    bool settled_at_level = true;
    // Off: the baseline, the window's thread waits for a level tile a render thread is making.
    bool frames_make = true;
};

// The roads the canvas takes beside the load: the program's, or a baseline's.
ShowRoads roads_of(const Beside& beside) {
    ShowRoads roads;
    roads.settle_at_shown_level = beside.settled_at_level;
    roads.frames_make_rather_than_wait = beside.frames_make;
    return roads;
}

void levels_step_under_load(benchmark::State& state, bool profile, Beside beside = {}) {
    Window w(photo(6000, 4000, profile));
    w.editor().canvas_refresh().set_roads(roads_of(beside));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* target = open_levels(w);
    if (!target) return state.SkipWithError("Levels did not open");
    target->setFocus();
    w.settle();
    bench_support::BusyThreads load(beside.per_core, beside.own_session);
    Halves h;
    if (!alternate(
            state, w, load, [&] { QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier); }, h))
        return state.SkipWithError("a step was never shown");
    report_halves(state, h, load,
                  !beside.frames_make
                      ? "Levels step, 24 MP with sRGB profile, the window waiting for the render "
                        "threads' level tiles (baseline), alone"
                  : !beside.settled_at_level
                      ? "Levels step, 24 MP with sRGB profile, settled by the full-size tiles "
                        "(baseline), alone"
                  : profile ? "Levels step, 24 MP with sRGB profile, alone"
                            : "Levels step, 24 MP, alone",
                  "a shift+Right key click on the \"Darkest input\" track a step");
    QTest::keyClick(target, Qt::Key_Escape);
}

void opacity_step_under_load(benchmark::State& state, bool profile, Beside beside = {}) {
    Window w(photo(6000, 4000, profile));
    w.editor().canvas_refresh().set_roads(roads_of(beside));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    if (beside.navigator) {
        const commands::Handler* toggle = nullptr;
        for (const auto& [n, h] : commands::command_handlers())
            if (n == commands::names::ToggleNavigator) toggle = &h;
        if (!toggle) return state.SkipWithError("no navigator command");
        (*toggle)(w.editor(),
                  commands::Command{std::string(commands::names::ToggleNavigator), std::nullopt});
        w.settle();
        if (!find_anywhere("navigator")) return state.SkipWithError("the navigator is not shown");
    }
    QWidget* slider = find_anywhere("layer-opacity");
    if (!slider || !slider->isVisible()) return state.SkipWithError("no opacity slider shown");
    QWidget* target = track_of(slider);
    if (!target) return state.SkipWithError("the opacity slider has no track");
    target->setFocus();
    w.settle();
    bench_support::BusyThreads load(beside.per_core, beside.own_session);
    Halves h;
    if (!alternate(
            state, w, load, [&] { QTest::keyClick(target, Qt::Key_Left); }, h))
        return state.SkipWithError("a step was never shown");
    report_halves(state, h, load,
                  !beside.frames_make
                      ? "layer opacity step, 24 MP with sRGB profile, the window waiting for the "
                        "render threads' level tiles (baseline), alone"
                  : !beside.settled_at_level
                      ? "layer opacity step, 24 MP with sRGB profile, settled by the full-size "
                        "tiles (baseline), alone"
                  : profile ? "layer opacity step, 24 MP with sRGB profile, alone"
                            : "layer opacity step, 24 MP, alone",
                  "a Left key click on the opacity slider's track a step");
}

// A brush of `size` on the 8000 x 6000 photo with its sRGB profile, pressed once the tab is at
// rest; each measurement one drag move of the zigzag, about six dabs long.
void brush_move_under_load(benchmark::State& state, float size) {
    Window w(photo(8000, 6000, true));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    qt::CanvasArea* a = w.area();
    const BrushRoad road = choose_brush(w, size);
    wait_reduced_ahead();
    Stats press;
    if (!w.measure([&] { QTest::mousePress(a, Qt::LeftButton, {}, road.start); }, press))
        return state.SkipWithError("the press was never shown");
    bench_support::BusyThreads load(1);
    Halves h;
    int i = 0;
    const bool shown = alternate(
        state, w, load,
        [&] {
            const QPoint p = road.zigzag(*a, ++i);
            QTest::mouseMove(a, p);
        },
        h);
    QTest::mouseRelease(a, Qt::LeftButton, {}, road.start);
    w.settle();
    if (!shown) return state.SkipWithError("a move was never shown");
    char text[112];
    std::snprintf(text, sizeof text, "%.0f px brush move, 8000 x 6000 with sRGB profile, alone",
                  double(size));
    report_halves(state, h, load, text,
                  "one drag move a step, about six dabs long, after one button press");
}

// Back to a tab shown before, by a click on its tab: two 13.7 MP photos with sRGB profiles.
void tab_switch_under_load(benchmark::State& state) {
    Window w(photo(4536, 3024, true));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    w.editor().add_document_tab(photo(4536, 3024, true), std::string("second"), std::nullopt);
    w.settle();
    const std::vector<QWidget*> tabs = document_tabs();
    if (tabs.size() != 2) return state.SkipWithError("the two tabs are not shown");
    bench_support::BusyThreads load(1);
    Halves h;
    std::size_t next = 0;
    if (!alternate(
            state, w, load,
            [&] {
                QWidget* tab = tabs[next];
                next = 1 - next;
                QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 15));
            },
            h))
        return state.SkipWithError("a switch was never shown");
    report_halves(state, h, load, "back to a 13.7 MP tab with sRGB profile, alone",
                  "a click (press and release) on the other tab a switch");
}

// Escape out of Levels after one step of its preview on 13.7 MP with sRGB profile, the sheet
// opened again and stepped before each measurement, with the load held.
void escape_preview_under_load(benchmark::State& state) {
    Window w(photo(4536, 3024, true));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    bench_support::BusyThreads load(1);
    Halves h;
    QWidget* track = nullptr;
    const auto open_and_step = [&] {
        track = open_levels(w);
        if (!track) return false;
        QTest::keyClick(track, Qt::Key_Right, Qt::ShiftModifier);
        return true;
    };
    if (!alternate(
            state, w, load, [&] { QTest::keyClick(track, Qt::Key_Escape); }, h, open_and_step))
        return state.SkipWithError("leaving the preview was never shown");
    report_halves(state, h, load,
                  "Escape out of a Levels preview, 13.7 MP with sRGB profile, alone",
                  "an Escape key click on the sheet after one unmeasured shift+Right step");
}

BENCHMARK_CAPTURE(levels_step_under_load, srgb_profile, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_under_load, srgb_profile, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step_under_load, srgb_profile_settled_at_full_size, true,
                  Beside{1, false, false, false})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_under_load, srgb_profile_settled_at_full_size, true,
                  Beside{1, false, false, false})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step_under_load, srgb_profile_window_waits, true,
                  Beside{1, false, false, true, false})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_under_load, srgb_profile_window_waits, true,
                  Beside{1, false, false, true, false})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(brush_move_under_load, px3041, 3041.0f)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(brush_move_under_load, px325, 325.0f)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(tab_switch_under_load)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(escape_preview_under_load)->Unit(benchmark::kMillisecond)->Iterations(8);
// Three busy threads a core: the load of 40 to 50 that builds beside gave on this machine, in the
// window's session (a build started from the same terminal) and in a session of its own.
BENCHMARK_CAPTURE(levels_step_under_load, srgb_profile_three_a_core, true, Beside{3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_under_load, srgb_profile_three_a_core, true, Beside{3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step_under_load, srgb_profile_three_a_core_other_session, true,
                  Beside{3, true})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
// With the navigator shown, every step also redraws the whole picture small, behind.
BENCHMARK_CAPTURE(opacity_step_under_load, srgb_profile_navigator, true, Beside{1, false, true})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
