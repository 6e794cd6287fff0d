// The settings window's costs beside an empty window of the same size doing the same screen
// work in the same run: opening to its first paint, and drawing again after a preference
// change (goal: at most 16 ms a change).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/ai/session.h"
#include "shell/preferences.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/settings/qt/rows.h"
#include "shell/settings/qt/settings_window.h"
#include "support/qt_app.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The static's initialiser runs once, so both benchmarks can call this first and share one
// application, one in-memory preferences record and one session.
void setup() {
    static QApplication* a = [] {
        auto* app = &bench_support::qt_app("settings-bench");
        shell::qt::set_preference_effects({[] { return 0; }, [](std::uint8_t) {},
                                           [](std::uint8_t) {}, [](bool) {}, [] { return false; },
                                           [] { shell::qt::redraw_all_windows(); }});
        // Nothing is written: the cost measured is the window's, not the disk's.
        shell::qt::register_preferences(
            std::make_shared<shell::qt::RecordValue<shell::Preferences>>(
                shell::Preferences{}, [](const shell::Preferences&) {}));
        shell::ai::set_current_session(std::make_shared<shell::ai::Session>());
        return app;
    }();
    (void)a;
}

// processEvents alone leaves deleteLater requests pending when no event loop is running, so they
// are sent by hand. They go second, to catch deletions that the handled events asked for.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each pass builds and destroys both windows. Teardown falls between t1 and t2 or after t3, so
// neither sum includes it. The benchmark's own time column covers the whole pass, which is why the
// figures printed come from these clocks.
void BM_OpenToFirstPaint(benchmark::State& state) {
    setup();
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        shell::settings::qt::open_settings_window();
        QWidget* w = shell::settings::qt::settings_window();
        // grab() paints the widget before it returns, so the first paint is inside the interval
        // without waiting for the event loop.
        QPixmap shot = w->grab();
        benchmark::DoNotOptimize(shot);
        auto t1 = Clock::now();
        delete w;
        settle();
        auto t2 = Clock::now();
        auto* empty = new QWidget;
        empty->resize(760, 540);
        empty->show();
        QPixmap plain = empty->grab();
        benchmark::DoNotOptimize(plain);
        auto t3 = Clock::now();
        delete empty;
        settle();
        ours += seconds(t0, t1);
        base += seconds(t2, t3);
    }
    const double n = double(state.iterations());
    // Both sums cover the same passes, so the count cancels: 0.9 s against 0.3 s over 30 passes is
    // 30 ms, 10 ms and a ratio of 3.
    state.counters["ratio"] = ours / base;
    std::printf("open to first paint: settings %.2f ms, empty window %.2f ms, ratio %.1f\n",
                1e3 * ours / n, 1e3 * base / n, ours / base);
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RedrawAfterPreferenceChange(benchmark::State& state) {
    setup();
    shell::settings::qt::open_settings_window();
    QWidget* w = shell::settings::qt::settings_window();
    // Work left over from opening is finished here, or the first change would be charged for it.
    settle();
    QWidget empty;
    empty.resize(760, 540);
    empty.show();
    double ours = 0, base = 0;
    bool on = false;
    for (auto _ : state) {
        // Flipping makes each write differ from the one before: true, false, true.
        on = !on;
        auto t0 = Clock::now();
        shell::settings::qt::write_preferences(
            [on](shell::Preferences& p) { p.shell_fields.show_guides = on; });
        // Timed on purpose: events and deletions the change has queued are part of its cost.
        settle();
        QPixmap shot = w->grab();
        benchmark::DoNotOptimize(shot);
        auto t1 = Clock::now();
        // update() only schedules a paint; settle() delivers it, so the baseline takes the same
        // steps as the settings window.
        empty.update();
        settle();
        QPixmap plain = empty.grab();
        benchmark::DoNotOptimize(plain);
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    delete w;
    settle();
    const double n = double(state.iterations());
    state.counters["ms_per_change"] = 1e3 * ours / n;
    std::printf(
        "redraw after a preference change: settings %.2f ms (goal <= 16), empty window %.2f ms\n",
        1e3 * ours / n, 1e3 * base / n);
}
BENCHMARK(BM_RedrawAfterPreferenceChange)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
