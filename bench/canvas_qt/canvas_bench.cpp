// The canvas's frame work, each beside its baseline measured in the same run:
// - prepare_frame of a 4K view with a warm cache at zoom 0.01, 1 and 128, unturned and turned by
//   30 degrees, beside the same call on an empty canvas (nothing to request or draw);
// - a repaint at fit zoom of a 100-megapixel picture with a warm cache, beside a 1-megapixel one:
//   prepare_frame and the painting of its tiles into a 1920 x 1080 window image, as the canvas
//   widget paints;
// - the first complete frame after a zoom step on 20,000 x 20,000 with 10 layers, rendered on the
//   canvas render pool, beside the same on one thread;
// - the first complete frame after a tab switch back or a turn of the view on 13.7 megapixels
//   whose view tiles are made, rendered on the spot, beside the same left to the render pool;
// - 64 live tiles rendered and framed at once (a stroke's event), beside one live tile, on this
//   thread alone and side by side on the canvas render pool;
// - the draw of a 1440 x 900 view's tiles (at their own size and from copies at a fit zoom,
//   opaque and partly transparent) through ScaledTiles with the backdrop, beside the draw it
//   replaced: the backdrop over the whole window, then every tile blended over it.
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>

#include "canvas/pool/render_pool.h"
#include "canvas/qt/image_maker.h"
#include "canvas/qt/tile_draw.h"
#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/refresh.h"
#include "raster/fill.h"
#include "raster/tile_pool.h"

using namespace canvas::view;
using corvel_app::editor::CanvasSource;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Flat tiles, made as fast as memory allows: frame work without render work.
class FlatSource final : public TileSource {
  public:
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>&) const override {
        const std::size_t n = r.tile_side;
        return TileBuffer{std::vector<std::uint8_t>(n * n * 4, 200), r.tile_side, r.tile_side};
    }
};

// Solid-colour layers, half opaque each so every one of them is composited.
raster::Document layered(std::uint32_t w, std::uint32_t h, int layers) {
    raster::Document d;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    d.width = w;
    d.height = h;
    d.depth = raster::SampleDepth::u8;
    for (int i = 0; i < layers; ++i) {
        const float v = float(i + 1) / float(layers + 1);
        auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{{v, 1 - v, 0.5f}});
        raster::Layer l = raster::Layer::make(d.next_layer_id++, "fill", raster::FillContent{fill});
        l.opacity = i == 0 ? 1.0f : 0.5f;
        d.layers.push_back(std::move(l));
    }
    return d;
}

std::shared_ptr<CanvasSource> source_of(raster::Document d) {
    return std::make_shared<CanvasSource>(
        std::move(d), corvel_app::editor::canvas_render_options({}, std::nullopt),
        std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget), 2);
}

void size_view(TileCanvas& c, double w, double h) {
    *c.bounds = CanvasBounds{0, 0, float(w), float(h)};
    c.view.view_width = w;
    c.view.view_height = h;
}

// Frames until every visible tile is cached; with a pool it waits for the results.
void until_complete(TileCanvas& c) {
    for (int i = 0; i < 100'000; ++i) {
        c.prepare_frame(1, mono_now());
        if (c.last_frame_complete() && c.pending.empty()) return;
        if (c.has_pool()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

double frame_seconds(TileCanvas& c, int rounds) {
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(c.prepare_frame(1, mono_now()));
    return seconds_since(t0) / rounds;
}

void BM_PrepareFrame4K(benchmark::State& state) {
    const double zoom = double(state.range(0)) / 100, turn = double(state.range(1)) * pi / 180;
    TileCanvas c;
    size_view(c, 3840, 2160);
    c.set_source({0, 0, 20000, 20000}, std::make_shared<FlatSource>(), 2, std::nullopt);
    c.view.transform = c.zoom_about_point(zoom, 0, 0);
    c.view.transform.rotation = turn;
    c.center_on_picture_point(10000, 10000);
    until_complete(c);
    TileCanvas empty;  // its picture lies far outside the view: nothing to request or draw
    size_view(empty, 3840, 2160);
    empty.view.transform = c.view.transform;
    empty.picture_area = Box{1e12, 1e12, 1e12 + 1, 1e12 + 1};
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(c.prepare_frame(1, mono_now()));
        total += seconds_since(t0);
    }
    const double per = total / double(state.iterations());
    const double base = frame_seconds(empty, 200);
    state.counters["frame ms"] = per * 1e3;
    state.counters["empty canvas ms"] = base * 1e3;
    state.counters["tiles"] = double(c.last_request_order().size());
    state.counters["ratio"] = per / base;
}
BENCHMARK(BM_PrepareFrame4K)
    ->ArgsProduct({{1, 100, 12800}, {0, 30}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// What the canvas widget does per paint: prepare the frame, clear to the backdrop and draw
// every tile image where the frame puts it.
void repaint(TileCanvas& c, QImage& window) {
    const CanvasFrame frame = c.prepare_frame(1, mono_now());
    QPainter p(&window);
    p.fillRect(window.rect(), QColor(228, 228, 232));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TileDraw& d : frame.draws) {
        const QImage* img = d.image ? canvas::qt::qimage_of(*d.image) : nullptr;
        if (!img) continue;
        p.drawImage(
            QRectF(d.rect.left, d.rect.top, d.rect.right - d.rect.left, d.rect.bottom - d.rect.top),
            *img);
    }
}

// A repaint of a fitted view with a warm cache, painted into a window-sized image.
double fitted_repaint_seconds(std::uint32_t w, std::uint32_t h, int rounds) {
    TileCanvas c;
    c.maker = std::make_shared<canvas::qt::QtImageMaker>();
    size_view(c, 1920, 1080);
    c.set_source({0, 0, double(w), double(h)}, source_of(layered(w, h, 1)), 2, std::nullopt);
    c.fit_to_view({0, 0, double(w), double(h)}, 56, std::nullopt);
    until_complete(c);
    QImage window(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    repaint(c, window);  // the first paint touches the window image's pages
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) repaint(c, window);
    benchmark::DoNotOptimize(window.constBits());
    return seconds_since(t0) / rounds;
}

void BM_RepaintAtFit100MP(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) total += fitted_repaint_seconds(10000, 10000, 50);
    const double per = total / double(state.iterations());
    const double base = fitted_repaint_seconds(1000, 1000, 50);
    state.counters["100 MP repaint ms"] = per * 1e3;
    state.counters["1 MP repaint ms"] = base * 1e3;
    state.counters["ratio"] = per / base;
    state.counters["under 16 ms"] = per < 0.016;
}
BENCHMARK(BM_RepaintAtFit100MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From zoom 1 in the middle of the picture, one step in, until every visible tile is there.
double zoom_step_seconds(bool pool) {
    TileCanvas c;
    if (pool)
        if (canvas::pool::RenderPool* p = canvas::pool::canvas_render_pool())
            c.use_pool([p](std::function<void()> j) { p->post(std::move(j)); }, p->thread_count());
    size_view(c, 1920, 1080);
    c.set_source({0, 0, 20000, 20000}, source_of(layered(20000, 20000, 10)), 2, std::nullopt);
    c.center_on_picture_point(10000, 10000);
    until_complete(c);
    c.zoom_step(1, 960, 540, std::nullopt);
    const auto t0 = Clock::now();
    until_complete(c);
    return seconds_since(t0);
}

void BM_FirstFrameAfterZoomStep(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) total += zoom_step_seconds(true);
    const double per = total / double(state.iterations());
    const double base = zoom_step_seconds(false);
    state.counters["pool ms"] = per * 1e3;
    state.counters["one thread ms"] = base * 1e3;
    state.counters["speed-up"] = base / per;
    const canvas::pool::RenderPool* p = canvas::pool::canvas_render_pool();
    state.counters["render threads"] = p ? double(p->thread_count()) : 0;
}
BENCHMARK(BM_FirstFrameAfterZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The source as it is, but never ready: every tile is left to the render pool (the baseline of
// the refill on the spot).
class NeverReady final : public TileSource {
  public:
    explicit NeverReady(std::shared_ptr<const TileSource> s) : s_(std::move(s)) {}
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>& c) const override {
        return s_->render_tile(r, c);
    }

  private:
    std::shared_ptr<const TileSource> s_;
};

// A 13.7-megapixel picture of 3 layers at fit zoom in a 1600 x 1000 view, its view tiles made:
// the time from a tab switch back (every canvas tile forgotten) or a turn of the view by 22.5
// degrees to the first complete frame, and how many frames it took.
std::pair<double, int> refill_seconds(bool ready, bool turn) {
    TileCanvas c;
    if (canvas::pool::RenderPool* p = canvas::pool::canvas_render_pool())
        c.use_pool([p](std::function<void()> j) { p->post(std::move(j)); }, p->thread_count());
    size_view(c, 1600, 1000);
    std::shared_ptr<const TileSource> src = source_of(layered(4536, 3024, 3));
    if (!ready) src = std::make_shared<NeverReady>(src);
    c.set_source({0, 0, 4536, 3024}, src, 2, std::nullopt);
    c.fit_to_view({0, 0, 4536, 3024}, 56, std::nullopt);
    until_complete(c);
    if (turn) {
        c.change_view(c.rotate_about_point(pi / 8, 800, 500), std::nullopt, std::nullopt);
        until_complete(c);  // the view tiles at this level are made now
        c.change_view(c.rotate_about_point(0, 800, 500), std::nullopt, std::nullopt);
        until_complete(c);
        c.change_view(c.rotate_about_point(-pi / 8, 800, 500), std::nullopt, std::nullopt);
    } else {
        c.drop_all_tiles();
    }
    const auto t0 = Clock::now();
    int frames = 0;
    for (; frames < 100'000; ++frames) {
        c.prepare_frame(1, mono_now());
        if (c.last_frame_complete()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return {seconds_since(t0), frames + 1};
}

void BM_WholeAfterTabSwitchOrTurn(benchmark::State& state) {
    const bool turn = state.range(0) != 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto [s, f] = refill_seconds(true, turn);
        total += s, frames = f;
    }
    const auto [base, base_frames] = refill_seconds(false, turn);
    state.counters["refill ms"] = total / double(state.iterations()) * 1e3;
    state.counters["frames"] = frames;
    state.counters["pool only ms"] = base * 1e3;
    state.counters["pool only frames"] = base_frames;
}
BENCHMARK(BM_WholeAfterTabSwitchOrTurn)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One stroke event: live tiles over `tiles` tiles rendered from the document, then the frame.
// Without the render pool the regular tiles wait in a pool that never runs them and the live
// tiles render on this thread; with it the cache is warm first, so that only the stroke's
// tiles are rendered, side by side on the pool and this thread.
double live_tiles_seconds(int tiles_across, int tiles_down, int rounds, bool render_pool) {
    TileCanvas c;
    canvas::pool::RenderPool* p = render_pool ? canvas::pool::canvas_render_pool() : nullptr;
    if (p)
        c.use_pool([p](std::function<void()> j) { p->post(std::move(j)); }, p->thread_count());
    else
        c.use_pool([](std::function<void()>) {}, 8);
    size_view(c, 3840, 2160);
    const std::shared_ptr<CanvasSource> src = source_of(layered(4096, 4096, 3));
    c.set_source({0, 0, 4096, 4096}, src, 2, std::nullopt);
    if (p) until_complete(c);
    const LiveTileRenderer render = [&](const TileRequest& r) {
        return src->render_tile(r, [] { return false; });
    };
    const Box rect{1, 1, 256.0 * tiles_across - 1, 256.0 * tiles_down - 1};
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        c.refresh_live_tiles(rect, render);
        benchmark::DoNotOptimize(c.prepare_frame(1, mono_now()));
    }
    return seconds_since(t0) / rounds;
}

void BM_SixtyFourLiveTiles(benchmark::State& state) {
    const bool on_pool = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) total += live_tiles_seconds(8, 8, 5, on_pool);
    const double per = total / double(state.iterations());
    const double base = live_tiles_seconds(1, 1, 20, false);
    state.counters["64 tiles ms"] = per * 1e3;
    state.counters["1 tile ms"] = base * 1e3;
    state.counters["ratio"] = per / base;
    state.counters["within 16.7 ms"] = per < 1.0 / 60;
    state.SetLabel(on_pool ? "render pool" : "this thread");
}
BENCHMARK(BM_SixtyFourLiveTiles)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The tiles of a 1440 x 900 view, each `shown` logical pixels wide, with noise in every
// pixel at full alpha (a photo) or at half alpha (a layer over transparency).
std::vector<TileDraw> view_tiles(double shown, bool opaque) {
    std::vector<TileDraw> draws;
    canvas::qt::QtImageMaker make;
    unsigned seed = 1;
    for (double y = -17; y < 900; y += shown)
        for (double x = -23; x < 1440; x += shown) {
            std::vector<std::uint8_t> b(256 * 256 * 4);
            for (std::size_t i = 0; i < b.size(); ++i) {
                seed = seed * 1'103'515'245u + 12'345u;
                b[i] = i % 4 == 3 ? (opaque ? 255 : 128) : std::uint8_t((seed >> 16) % 128);
            }
            draws.push_back(
                {{x, y, x + shown, y + shown}, make.make_image(std::move(b), 256, 256)});
        }
    return draws;
}

double view_draw_seconds(const std::vector<TileDraw>& draws, bool old_road, int rounds) {
    QImage window(1440, 900, QImage::Format_ARGB32_Premultiplied);
    const QColor backdrop(228, 228, 232);
    canvas::qt::ScaledTiles tiles;
    const auto one_by_one = [](std::size_t n, const std::function<void(std::size_t)>& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    };
    auto draw = [&] {
        QPainter p(&window);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (old_road) {
            p.fillRect(window.rect(), backdrop);
            tiles.draw(p, draws, QRectF(window.rect()), one_by_one);
        } else {
            tiles.draw(p, draws, QRectF(window.rect()), one_by_one, &backdrop);
        }
    };
    draw();  // the copies are made and the window's pages touched
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) draw();
    benchmark::DoNotOptimize(window.constBits());
    return seconds_since(t0) / rounds;
}

void BM_ViewDraw(benchmark::State& state) {
    const double shown = state.range(0) != 0 ? 256 : 184;
    const bool opaque = state.range(1) != 0;
    const std::vector<TileDraw> draws = view_tiles(shown, opaque);
    double total = 0;
    for (auto _ : state) total += view_draw_seconds(draws, false, 50);
    const double per = total / double(state.iterations());
    const double base = view_draw_seconds(draws, true, 50);
    state.counters["draw ms"] = per * 1e3;
    state.counters["blended draw ms"] = base * 1e3;
    state.counters["ratio"] = per / base;
    state.counters["tiles"] = double(draws.size());
    state.SetLabel(std::string(shown == 256 ? "own size" : "copies at fit") +
                   (opaque ? ", opaque" : ", half alpha"));
}
BENCHMARK(BM_ViewDraw)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A screenful of a coarser level standing in while the view fills in, each tile drawn at
// `range(0)` logical pixels (larger than its 256): one paint through ScaledTiles beside the
// smooth scaled draw of the same tiles, which it replaced, in the same run.
void BM_StandInDraw(benchmark::State& state) {
    const std::vector<TileDraw> draws = view_tiles(double(state.range(0)), true);
    QImage window(1440, 900, QImage::Format_ARGB32_Premultiplied);
    const QColor backdrop(228, 228, 232);
    canvas::qt::ScaledTiles tiles;
    const auto one_by_one = [](std::size_t n, const std::function<void(std::size_t)>& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    };
    const auto timed = [&](bool smooth_road) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) {
            QPainter p(&window);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            if (smooth_road) {
                p.fillRect(window.rect(), backdrop);
                for (const TileDraw& d : draws)
                    p.drawImage(QRectF(d.rect.left, d.rect.top, d.rect.right - d.rect.left,
                                       d.rect.bottom - d.rect.top),
                                *canvas::qt::qimage_of(*d.image));
            } else {
                tiles.draw(p, draws, QRectF(window.rect()), one_by_one, &backdrop);
            }
        }
        benchmark::DoNotOptimize(window.constBits());
        return seconds_since(t0) / 20;
    };
    double total = 0;
    for (auto _ : state) total += timed(false);
    const double per = total / double(state.iterations());
    const double smooth = timed(true);
    state.counters["draw ms"] = per * 1e3;
    state.counters["smooth draw ms"] = smooth * 1e3;
    state.counters["ratio"] = per / smooth;
    state.counters["tiles"] = double(draws.size());
}
BENCHMARK(BM_StandInDraw)
    ->Arg(400)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
