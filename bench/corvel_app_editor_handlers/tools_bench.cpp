// The canvas tools' heavy steps beside a baseline measured in the same run: a gradient over a
// 24-megapixel layer against a plain fill of the same rectangle (the gradient should stay
// within 1.5 times its time), and the nearest point on a 10,000-segment path against one
// 60 Hz frame, and Path from selection on an 8000 x 8000 checkerboard beside the pass that
// samples its grid alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "canvas/path_fit/path_fit.h"
#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/ops/gradient.h"
#include "corvel_app/ops/tile_ops.h"
#include "support/noisy_document.h"

using namespace corvel_app::ops;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

const raster::Document& layer24() {
    static const raster::Document d = bench_support::noisy_document(kW, kH);
    return d;
}

template <class F>
double seconds_of(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_Gradient24(benchmark::State& state) {
    const raster::Document& src = layer24();
    GradientSpec g;
    g.main = {0.9f, 0.1f, 0.2f};
    g.second = {0.1f, 0.3f, 0.9f};
    g.x0 = 100, g.y0 = 200, g.x1 = 5800, g.y1 = 3500;
    g.layer_id = 1;
    g.opacity = 0.8f;
    double total = 0, base = 0;
    for (auto _ : state) {
        raster::Document d = src.shallow_clone();
        total += seconds_of([&] { benchmark::DoNotOptimize(gradient_fill(d, g)); });
        raster::Document f = src.shallow_clone();
        base += seconds_of(
            [&] { benchmark::DoNotOptimize(fill_layer_area(f, 1, false, nullptr, g.main, 0.8f)); });
    }
    const double mp = double(kW) * kH / 1e6 * double(state.iterations());
    state.counters["gradient MP/s"] = mp / total;
    state.counters["fill MP/s"] = mp / base;
    state.counters["ratio"] = total / base;
    if (total / base > 1.5) state.SkipWithError("the gradient took over 1.5 times the fill");
}
BENCHMARK(BM_Gradient24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A wavy closed outline of 10,000 cubic segments around a circle of radius 2000.
std::vector<raster::PathElement> long_path() {
    using K = raster::PathElement::Kind;
    std::vector<raster::PathElement> p;
    const double pi = std::acos(-1.0);
    auto at = [&](double a, double r) { return raster::PointF{r * std::cos(a), r * std::sin(a)}; };
    constexpr int n = 10000;
    p.push_back({K::move, {at(0, 2000), {}, {}}});
    for (int i = 1; i <= n; ++i) {
        const double a0 = 2 * pi * (i - 1) / n, a1 = 2 * pi * i / n;
        p.push_back({K::cubic,
                     {at(a0 + (a1 - a0) / 3, 2030), at(a0 + 2 * (a1 - a0) / 3, 1970),
                      at(i == n ? 0 : a1, 2000)}});
    }
    p.push_back({K::close, {}});
    return p;
}

void BM_NearestOnPath10k(benchmark::State& state) {
    const auto path = long_path();
    double total = 0;
    int k = 0;
    for (auto _ : state) {
        // Points scattered around the outline; with range(0) 1, the centre, where every
        // segment is about equally near and none can be passed over.
        const raster::PointF p =
            state.range(0) ? raster::PointF{0, 0}
                           : raster::PointF{std::cos(k * 0.37) * 1500, std::sin(k * 0.37) * 2500};
        ++k;
        total += seconds_of(
            [&] { benchmark::DoNotOptimize(canvas::path_fit::nearest_point_on_path(path, p)); });
    }
    const double ms = total / double(state.iterations()) * 1e3;
    constexpr double frame_ms = 1000.0 / 60;
    state.counters["ms per search"] = ms;
    state.counters["frame ms"] = frame_ms;
    state.counters["share of a frame"] = ms / frame_ms;
}
BENCHMARK(BM_NearestOnPath10k)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

// 8000 x 8000 pixels of 8-pixel squares, every other one selected.
const raster::TiledImage& checkerboard() {
    static const raster::TiledImage s = [] {
        auto pool = raster::TilePool::create(raster::TilePool::unlimited);
        raster::TiledImage sel = raster::TiledImage::new_selection(pool);
        for (std::int32_t y0 = 0; y0 < 8000; y0 += 256) {
            const std::size_t rows = std::min<std::size_t>(256, std::size_t(8000 - y0));
            raster::FloatBuffer b = raster::FloatBuffer::filled(8000, rows, 1, 0.0f);
            for (std::size_t y = 0; y < rows; ++y)
                for (std::size_t x = 0; x < 8000; ++x)
                    b.data[y * 8000 + x] = ((x / 8) + (std::size_t(y0) + y) / 8) % 2 ? 1.0f : 0.0f;
            sel.write_buffer(0, y0, b);
        }
        return sel;
    }();
    return s;
}

void BM_PathFromSelection8000(benchmark::State& state) {
    namespace h = corvel_app::editor::handlers;
    const raster::TiledImage& sel = checkerboard();
    const raster::Rect pic{0, 0, 8000, 8000};
    double total = 0, grid = 0;
    std::size_t elements = 0;
    for (auto _ : state) {
        total += seconds_of([&] {
            auto r = h::trace_selection(sel, pic);
            elements = r ? r->path.size() : 0;
            benchmark::DoNotOptimize(r);
        });
        grid += seconds_of([&] { benchmark::DoNotOptimize(h::selection_grid(sel, pic, 4)); });
    }
    const double n = double(state.iterations());
    state.counters["trace ms"] = total / n * 1e3;
    state.counters["grid pass ms"] = grid / n * 1e3;
    state.counters["ratio"] = total / grid;
    state.counters["path elements"] = double(elements);
}
BENCHMARK(BM_PathFromSelection8000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
