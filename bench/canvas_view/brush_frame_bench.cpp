// A brush stroke on a big picture, from each pointer event to its composited frame, as the
// editor paints it: the dab placed on the stroke's mask and painted into the layer, the view
// tiles it touched marked, and the canvas tiles of the screen it covers rendered again by the
// canvas's render threads. One event places one dab; a stroke is 200 of them, zigzagging over
// the picture.
//
// Cases: 8000 x 6000 at fit (12.5 %) with 300 and 3000 pixel brushes, the same picture at 100 %
// with 300 pixels, and beside them in the same run the same strokes on 1600 x 1200 at fit and
// the bare memcpy of the screen pixels each dab covers.
//
// Counters: p50_ms, p99_ms and max_ms of the event-to-frame time; mask_ms, paint_ms and
// view_ms, the mean time of an event's three parts (the dab on the stroke's mask, the layer's
// pixels, the view tiles with the frame); memcpy_us, the mean copy of
// the covered screen pixels (the floor any way of showing the dab pays); screen_px, the mean
// screen pixels a dab covers. cpu_p50_ms, cpu_p99_ms and cpu_mask_ms, cpu_paint_ms, cpu_view_ms:
// the processor time of the whole process over an event (all its threads), which the load of
// other processes on the machine does not stretch as it does the event's wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <time.h>

#include "canvas/pool/render_pool.h"
#include "common/pool.h"
#include "raster/brush.h"
#include "raster/stroke_render.h"
#include "raster/view_render.h"
#include "support/noisy_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds of every thread of this process so far.
double process_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
constexpr std::uint32_t view_w = 1200, view_h = 800, canvas_tile = 256;

raster::Document photo_document(std::uint32_t w, std::uint32_t h) {
    raster::Document d;
    d.width = w;
    d.height = h;
    d.mode = raster::ColourMode::rgb;
    d.depth = raster::SampleDepth::u8;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.extra_channels = 1;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; y += 256) {
        const std::uint32_t rows = std::min<std::uint32_t>(256, h - y);
        const auto band = bench_support::noisy_rgba8_rows(w, y, rows);
        std::memcpy(p.samples.u8().data() + std::size_t(y) * w * 4, band.data(), band.size());
    }
    const raster::PlaneLayout layout{1, raster::ColourMode::rgb, raster::SampleDepth::u8};
    d.layers.push_back(raster::Layer::make(
        1, "Background",
        raster::PixelContent{raster::TiledImage::from_samples(d.pool, std::move(p), layout)}));
    d.next_layer_id = 2;
    return d;
}

// The canvas's render threads, waited for as one frame.
struct Frame {
    canvas::pool::RenderPool pool{canvas::pool::render_thread_count(common::usable_cores()),
                                  "bench-render"};
    std::mutex lock;
    std::condition_variable done;

    template <class F>
    void run(std::size_t n, F&& job) {
        std::size_t left = n;
        for (std::size_t i = 0; i < n; ++i)
            pool.post([&, i] {
                job(i);
                std::lock_guard g(lock);
                if (--left == 0) done.notify_one();
            });
        std::unique_lock g(lock);
        done.wait(g, [&] { return left == 0; });
    }
};

struct View {
    double s, ox, oy;
};

View view_at(const raster::Document& d, double zoom) {
    if (zoom > 0)
        return {zoom, view_w / 2.0 - d.width * zoom / 2, view_h / 2.0 - d.height * zoom / 2};
    const double s = std::min(double(view_w) / d.width, double(view_h) / d.height);
    return {s, (view_w - d.width * s) / 2, (view_h - d.height * s) / 2};
}

// Every canvas tile of the view, rendered: the frame before the stroke.
void draw_all(Frame& f, raster::ViewCache& cache, const raster::Document& d, const View& v,
              std::uint64_t stamp, const raster::ViewRenderOptions& o) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tiles;
    for (std::uint32_t y = 0; y < view_h; y += canvas_tile)
        for (std::uint32_t x = 0; x < view_w; x += canvas_tile) tiles.push_back({x, y});
    f.run(tiles.size(), [&](std::size_t i) {
        const raster::ViewTransform t{
            v.s, 0, 0, v.s, v.ox - tiles[i].first, v.oy - tiles[i].second};
        benchmark::DoNotOptimize(
            raster::render_view_mipmapped(cache, d, stamp, t, canvas_tile, canvas_tile, o).data());
    });
}

void BM_BrushFrame(benchmark::State& state, std::uint32_t w, std::uint32_t h, float brush,
                   double zoom) {
    raster::Document doc = photo_document(w, h);
    const View v = view_at(doc, zoom);
    const raster::ViewRenderOptions options;
    Frame frame;
    std::vector<double> times, cpu_times;
    double cpu_mask_s = 0, cpu_paint_s = 0, cpu_view_s = 0;
    double copy_s = 0, screen_px = 0, mask_s = 0, paint_s = 0, view_s = 0;
    std::vector<std::uint8_t> screen_a(std::size_t(view_w) * view_h * 4, 1), screen_b(screen_a);
    for (auto _ : state) {
        state.PauseTiming();
        raster::Document working = doc.shallow_clone();
        raster::TiledImage* target = working.layers[0].content_image();
        raster::ViewCache cache(raster::ViewCache::tab_budget);
        std::uint64_t stamp = 1;
        draw_all(frame, cache, working, v, stamp, options);
        raster::BrushStroke s;
        s.snapshot = *target;
        s.mode = raster::BrushPaint{{0.9f, 0.2f, 0.1f}};
        s.size = brush;
        s.hardness = 0.5f;
        s.spacing = 0.12f;
        s.flow = 0.8f;
        // The pointer moves one dab spacing an event, zigzagging over what the view shows.
        const double step = s.spacing * brush;
        const double left = std::max(0.0, -v.ox / v.s),
                     right = std::min(double(w), (view_w - v.ox) / v.s);
        const double top = std::max(0.0, -v.oy / v.s),
                     bottom = std::min(double(h), (view_h - v.oy) / v.s);
        double x = left + brush / 2, y = top + brush / 2, dir = 1;
        state.ResumeTiming();
        for (int event = 0; event < 200; ++event) {
            const auto t0 = Clock::now();
            const double u0 = process_cpu_s();
            raster::brush_stroke_advance(s, {x, y, 1});
            const auto t1 = Clock::now();
            const double u1 = process_cpu_s();
            const raster::Rect r = s.pending_rect;
            s.pending_rect = {};
            (void)raster::render_brush_dabs(*target, s, r);
            const auto t2 = Clock::now();
            const double u2 = process_cpu_s();
            ++stamp;
            cache.invalidate_rect(r, stamp);
            const raster::Document shown = working.shallow_clone();
            // The canvas tiles the dab's screen box touches.
            const double sx0 = std::max(0.0, r.x0 * v.s + v.ox),
                         sy0 = std::max(0.0, r.y0 * v.s + v.oy);
            const double sx1 = std::min(double(view_w), r.x1 * v.s + v.ox);
            const double sy1 = std::min(double(view_h), r.y1 * v.s + v.oy);
            std::vector<std::pair<std::uint32_t, std::uint32_t>> tiles;
            if (sx1 > sx0 && sy1 > sy0)
                for (std::uint32_t ty = std::uint32_t(sy0) / canvas_tile * canvas_tile; ty < sy1;
                     ty += canvas_tile)
                    for (std::uint32_t tx = std::uint32_t(sx0) / canvas_tile * canvas_tile;
                         tx < sx1; tx += canvas_tile)
                        tiles.push_back({tx, ty});
            frame.run(tiles.size(), [&](std::size_t i) {
                const raster::ViewTransform t{
                    v.s, 0, 0, v.s, v.ox - tiles[i].first, v.oy - tiles[i].second};
                benchmark::DoNotOptimize(raster::render_view_mipmapped(cache, shown, stamp, t,
                                                                       canvas_tile, canvas_tile,
                                                                       options)
                                             .data());
            });
            const auto t3 = Clock::now();
            const double u3 = process_cpu_s();
            times.push_back(std::chrono::duration<double>(t3 - t0).count());
            cpu_times.push_back(u3 - u0);
            cpu_mask_s += u1 - u0;
            cpu_paint_s += u2 - u1;
            cpu_view_s += u3 - u2;
            mask_s += std::chrono::duration<double>(t1 - t0).count();
            paint_s += std::chrono::duration<double>(t2 - t1).count();
            view_s += std::chrono::duration<double>(t3 - t2).count();
            // The baseline: the covered screen pixels copied once, row by row.
            const auto c0 = Clock::now();
            if (sx1 > sx0 && sy1 > sy0) {
                const std::size_t bytes = std::size_t(sx1 - sx0) * 4;
                for (std::uint32_t yy = std::uint32_t(sy0); yy < std::uint32_t(sy1); ++yy) {
                    const std::size_t at = (std::size_t(yy) * view_w + std::size_t(sx0)) * 4;
                    std::memcpy(screen_b.data() + at, screen_a.data() + at, bytes);
                }
                screen_px += (sx1 - sx0) * (sy1 - sy0);
            }
            benchmark::DoNotOptimize(screen_b.data());
            copy_s += std::chrono::duration<double>(Clock::now() - c0).count();
            x += dir * step;
            if (x > right - brush / 2 || x < left + brush / 2) {
                dir = -dir;
                x = std::clamp(x, left + brush / 2, right - brush / 2);
                y += brush / 2;
                if (y > bottom - brush / 2) y = top + brush / 2;
            }
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu_times.begin(), cpu_times.end());
    const auto pct = [](const std::vector<double>& v, double q) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(q * v.size()))] * 1e3;
    };
    state.counters["p50_ms"] = pct(times, 0.5);
    state.counters["p99_ms"] = pct(times, 0.99);
    state.counters["cpu_p50_ms"] = pct(cpu_times, 0.5);
    state.counters["cpu_p99_ms"] = pct(cpu_times, 0.99);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back() * 1e3;
    state.counters["memcpy_us"] = times.empty() ? 0.0 : copy_s / double(times.size()) * 1e6;
    // Where the time goes, as means per event: the dab on the mask, the layer's pixels, the
    // view tiles and the frame.
    const double events = std::max<double>(1, double(times.size()));
    state.counters["mask_ms"] = mask_s / events * 1e3;
    state.counters["paint_ms"] = paint_s / events * 1e3;
    state.counters["view_ms"] = view_s / events * 1e3;
    state.counters["cpu_mask_ms"] = cpu_mask_s / events * 1e3;
    state.counters["cpu_paint_ms"] = cpu_paint_s / events * 1e3;
    state.counters["cpu_view_ms"] = cpu_view_s / events * 1e3;
    state.counters["screen_px"] = times.empty() ? 0.0 : screen_px / double(times.size());
}

const bool registered = [] {
    const auto add = [](const char* name, std::uint32_t w, std::uint32_t h, float brush,
                        double zoom) {
        benchmark::RegisterBenchmark(name, BM_BrushFrame, w, h, brush, zoom)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    add("brush_frame/8000x6000/fit/300px", 8000, 6000, 300, 0);
    add("brush_frame/1600x1200/fit/300px", 1600, 1200, 300, 0);
    add("brush_frame/8000x6000/fit/3000px", 8000, 6000, 3000, 0);
    add("brush_frame/1600x1200/fit/3000px", 1600, 1200, 3000, 0);
    add("brush_frame/8000x6000/100%/300px", 8000, 6000, 300, 1.0);
    add("brush_frame/1600x1200/100%/300px", 1600, 1200, 300, 1.0);
    return true;
}();

}  // namespace
