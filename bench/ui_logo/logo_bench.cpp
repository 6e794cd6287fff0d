// The first logo at a size (master render, Lanczos resampling, sharpening) against one bare
// render of the SVG at 1024 x 1024, which it cannot be cheaper than.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSvgRenderer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/app_record.h"
#include "support/qt_app.h"
#include "ui/logo/logo.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    // The result is fractional seconds, negative if `b` is earlier than `a`.
    return std::chrono::duration<double>(b - a).count();
}

QApplication& app() {
    return bench_support::qt_app("logo-bench");
}

void BM_FirstLogo(benchmark::State& state) {
    // Called ahead of the loop, so Qt's start-up falls in neither side's time.
    app();
    const std::uint32_t n = std::uint32_t(state.range(0));
    const std::string_view svg_text = shell::lumara_app_record().logo_svg;
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto img = ui::logo::render_logo(svg_text, n);
        auto t1 = Clock::now();
        // Parsing the SVG sits between t1 and t2, so the baseline pays for it as well as for the
        // render; QByteArray takes its own copy of the text.
        QSvgRenderer svg(QByteArray(svg_text.data(), qsizetype(svg_text.size())));
        auto raster = ui::logo::icon_render(svg, 1024);
        auto t2 = Clock::now();
        // Read after t2, so using the results adds nothing to either sum.
        benchmark::DoNotOptimize(img.ok() && raster.ok());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double k = double(state.iterations());
    // Both sums cover the same iterations, so the count cancels: 0.6 s over 0.5 s gives 1.2,
    // whatever `k` is.
    state.counters["ratio"] = ours / base;
    std::printf(
        "first logo at %u px: ours %.1f ms, bare 1024 px SVG render %.1f ms, ratio %.2f "
        "(goal: within 1.5)\n",
        n, ours / k * 1e3, base / k * 1e3, ours / base);
}
BENCHMARK(BM_FirstLogo)->Arg(16)->Arg(32)->Arg(112)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
