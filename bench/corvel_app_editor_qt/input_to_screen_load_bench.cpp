// Interactive work under load, as a ratio in one run: the Levels step and the layer opacity step
// on the 24 MP photo with its embedded sRGB profile, each step once with the machine to itself
// and once beside a build (a child process with one busy thread per core at the ordinary OS
// priority), one after the other in the same window, and a bare update()+paint of the same
// canvas in both. The load is held (stopped) for the unloaded steps and let go for the loaded
// ones, so both halves see the same picture, caches and machine.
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

// One step without the load, then one with it, `steps` times over.
bool alternate(benchmark::State& state, Window& w, bench_support::BusyThreads& load,
               const std::function<void()>& send, Halves& h) {
    for (auto _ : state) {
        load.hold(true);
        w.settle();
        if (!w.measure(send, h.unloaded)) return false;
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
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    std::printf(
        "  the same beside %u busy threads: first change p50 %.1f p99 %.1f max %.1f ms; "
        "settled p50 %.1f p99 %.1f max %.1f ms; bare p50 %.1f p99 %.1f ms\n"
        "  loaded / unloaded p50: first %.2f, settled %.2f, bare paint %.2f "
        "(load average %.1f, %u cores)\n",
        load.threads(), Stats::at(h.loaded.first, 0.5), Stats::at(h.loaded.first, 0.99),
        Stats::at(h.loaded.first, 1), Stats::at(h.loaded.settled, 0.5),
        Stats::at(h.loaded.settled, 0.99), Stats::at(h.loaded.settled, 1),
        Stats::at(h.loaded.bare, 0.5), Stats::at(h.loaded.bare, 0.99), first, settled, bare,
        bench_support::load_average(), std::thread::hardware_concurrency());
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

void levels_step_under_load(benchmark::State& state, bool profile, Beside beside = {}) {
    Window w(photo(6000, 4000, profile));
    w.editor().canvas_show().settle_at_shown_level = beside.settled_at_level;
    w.editor().canvas_show().frames_make_rather_than_wait = beside.frames_make;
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
    w.editor().canvas_show().settle_at_shown_level = beside.settled_at_level;
    w.editor().canvas_show().frames_make_rather_than_wait = beside.frames_make;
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
