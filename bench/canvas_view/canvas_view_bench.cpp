// A million picture points mapped into the view, and a million view points mapped back one
// call at a time as the pointer handlers do, each beside a plain affine loop over the same
// points in the same run.
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "canvas/view/outlines.h"
#include "canvas/view/tile_canvas.h"

using namespace canvas::view;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPoints = 1'000'000;
const ViewTransform kView{131.5, -47.25, 0.37, 0.6};

const std::vector<Point>& points() {
    static const std::vector<Point> pts = [] {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> d(-8000, 8000);
        std::vector<Point> v(kPoints);
        for (Point& p : v) p = {d(rng), d(rng)};
        return v;
    }();
    return pts;
}

// The same matrix written out by hand, with no types of ours in the loop.
double plain_affine_points_per_second() {
    const double cs = kView.zoom * std::cos(kView.rotation),
                 sn = kView.zoom * std::sin(kView.rotation);
    const auto& in = points();
    std::vector<Point> out(in.size());
    const auto t0 = Clock::now();
    for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = {cs * in[i].x - sn * in[i].y + kView.pan_x,
                      sn * in[i].x + cs * in[i].y + kView.pan_y};
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    return 5.0 * double(in.size()) / std::chrono::duration<double>(Clock::now() - t0).count();
}

void report(benchmark::State& state, double total_seconds) {
    const double rate = double(kPoints) * double(state.iterations()) / total_seconds;
    const double base = plain_affine_points_per_second();
    state.counters["points/s"] = rate;
    state.counters["plain affine points/s"] = base;
    state.counters["ratio"] = rate / base;
}

void BM_PictureOutlineInView(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto out = picture_outline_in_view(kView, points());
        benchmark::DoNotOptimize(out.data());
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    report(state, total);
}
BENCHMARK(BM_PictureOutlineInView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewToPicturePointPerCall(benchmark::State& state) {
    TileCanvas canvas;
    canvas.view.transform = kView;
    std::vector<Point> out(kPoints);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto& in = points();
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = canvas.view_to_picture_point(in[i].x, in[i].y);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    report(state, total);
}
BENCHMARK(BM_ViewToPicturePointPerCall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
