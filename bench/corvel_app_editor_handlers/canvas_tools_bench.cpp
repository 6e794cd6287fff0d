// The canvas tools beside the engine work they wrap, each pair in the same run:
// - a brush move through the canvas handlers (advance, render, hand the canvas a picture)
//   against the brush engine's advance and render alone, at sizes 30, 300 and 3000 on 8000²;
// - a Select by painting dab of size 1024 against flood_fill_select over the same window;
// - on 30,000 x 20,000 x 50 layers with a 100 MP moved layer: one move event's preview, the
//   release's commit and the whole press, move and release, against a document copy sharing
//   its layer records and one copying them (the history shares tiles, so none may copy pixels;
//   a move by part of a tile makes the moved tiles only when read), and the same move followed
//   by a screenful read.
// The brush moves and the whole move gesture report their p99 beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <vector>

#include "corvel_app/editor/commands/canvas_input.h"
#include "corvel_app/editor/editor.h"
#include "raster/flood_fill.h"
#include "raster/stroke_render.h"
#include "raster/tile_pool.h"

namespace {

using namespace corvel_app::editor;
using Clock = std::chrono::steady_clock;

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(12) << 30);
    return p;
}

// A picture of one opaque layer, grey with a darker square so flood fills meet an edge.
raster::Document picture(std::uint32_t w, std::uint32_t h, std::uint32_t painted, int layers = 1) {
    raster::Document d;
    d.pool = pool();
    d.width = w;
    d.height = h;
    for (int l = 0; l < layers; ++l) {
        auto img = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                       raster::SampleDepth::u8);
        for (std::uint32_t y = 0; y < painted; y += 256) {
            raster::FloatBuffer b =
                raster::FloatBuffer::filled(painted, std::min(256u, painted - y), 4, 0.6f);
            for (std::size_t i = 3; i < b.data.size(); i += 4) b.data[i] = 1;
            img.write_buffer(0, std::int32_t(y), b);
        }
        d.layers.push_back(
            raster::Layer::make(d.next_layer_id++, "Layer", raster::PixelContent{std::move(img)}));
    }
    return d;
}

std::shared_ptr<Editor> editor_with(raster::Document d) {
    auto e = Editor::create({});
    e->preferences.snap = false;
    const std::uint32_t id = d.layers.back().id;
    e->add_document_tab(std::move(d), std::string("bench"), std::nullopt);
    e->current_tab()->active_layer = id;
    return e;
}

void report_p99(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p99_ms"] = us[std::min(us.size() - 1, us.size() * 99 / 100)] / 1000;
}

constexpr std::uint32_t big = 8000;

void BM_BrushMoveThroughTheCanvas(benchmark::State& state) {
    const float size = float(state.range(0));
    static std::shared_ptr<Editor> e = editor_with(picture(big, big, 2048));
    e->canvas_tools().change_tool_settings([size](tools::ToolSettings& s) { s.brush_size = size; });
    std::vector<double> us;
    double x = 100;
    canvas_press(*e, {x, 4000, 1, {}});
    for (auto _ : state) {
        x = x > 7800 ? 100 : x + size * 0.5;
        const auto t0 = Clock::now();
        e->canvas_tools().canvas_pointer_move(x, 4000, {});
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    e->canvas_tools().end_canvas_tools();
    report_p99(state, us);
}

void BM_BrushEngineAlone(benchmark::State& state) {
    const float size = float(state.range(0));
    static raster::Document d = picture(big, big, 2048);
    raster::TiledImage target = *d.layers.back().content_image();
    raster::BrushStroke s;
    s.snapshot = target;
    s.mode = raster::BrushPaint{{0, 0, 0}};
    s.size = size;
    s.hardness = 0.8f;
    s.spacing = 0.12f;
    s.size_curve = raster::PressureCurve{{0, 0}, {1, 1}};
    std::vector<double> us;
    double x = 100;
    raster::brush_stroke_advance(s, {x, 4000, 1});
    for (auto _ : state) {
        x = x > 7800 ? 100 : x + size * 0.5;
        const auto t0 = Clock::now();
        const raster::Rect r = raster::brush_stroke_advance(s, {x, 4000, 1});
        s.pending_rect = {};
        (void)raster::render_brush_dabs(target, s, r);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    report_p99(state, us);
}

void BM_SelectByPaintingDab(benchmark::State& state) {
    static std::shared_ptr<Editor> e = editor_with(picture(6000, 6000, 3000));
    e->canvas_tools().store_active_tool(Tool::paint_select);
    e->canvas_tools().change_tool_settings([](tools::ToolSettings& s) { s.brush_size = 1024; });
    canvas_press(*e, {2000, 2000, 1, {}});
    double x = 2000;
    for (auto _ : state) {
        x = x > 4000 ? 2000 : x + 1;
        e->canvas_tools().canvas_pointer_move(x, 2000, {});
    }
    e->canvas_tools().end_canvas_tools();
}

void BM_FloodFillOnTheDabWindow(benchmark::State& state) {
    static raster::Document d = picture(6000, 6000, 3000);
    const raster::TiledImage& img = *d.layers.back().content_image();
    // The dab's window: reach min(4 r, 2048) = 2048 on each side of the centre.
    const raster::Rect window{2000 - 2048, 2000 - 2048, 2000 + 2049, 2000 + 2049};
    for (auto _ : state) {
        auto m = raster::flood_fill_select(img, 2000, 2000, 40, true, true,
                                           window.intersect({0, 0, 6000, 6000}));
        benchmark::DoNotOptimize(m);
    }
}

// The move's picture: 30,000 x 20,000 with 50 layers, the top one (the one moved) holding
// 10,000² of pixels (100 MP, 1,600 tiles), each of the others one tile. Made once; every
// benchmark takes a copy sharing its tiles.
constexpr std::uint32_t move_w = 30000, move_h = 20000, moved_side = 10000;

const raster::Document& move_picture() {
    static const raster::Document d = [] {
        raster::Document p;
        p.pool = pool();
        p.width = move_w;
        p.height = move_h;
        std::vector<float> tile(std::size_t(raster::tile_pixels) * 4, 0.6f);
        for (std::size_t i = 3; i < tile.size(); i += 4) tile[i] = 1;
        for (int l = 0; l < 50; ++l) {
            auto img = raster::TiledImage::new_layer_image(p.pool, raster::ColourMode::rgb,
                                                           raster::SampleDepth::u8);
            const std::int32_t n = l == 49 ? std::int32_t(moved_side / raster::tile_size) : 1;
            for (std::int32_t row = 0; row < n; ++row)
                for (std::int32_t col = 0; col < n; ++col)
                    img.put_tile(col + (l == 49 ? 0 : 2 * l), row, tile);
            p.layers.push_back(raster::Layer::make(p.next_layer_id++, "Layer",
                                                   raster::PixelContent{std::move(img)}));
        }
        return p;
    }();
    return d;
}

// A canvas that refreshes at once, as the window's does, so a commit builds its picture source.
struct RefreshingCanvas : CanvasPort {
    Editor* editor = nullptr;
    void refresh(std::optional<IntRect> changed) override { editor->refresh_canvas(changed); }
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

struct MoveRig {
    RefreshingCanvas canvas;
    std::shared_ptr<Editor> editor;
    MoveRig() {
        EditorServices s;
        s.canvas = &canvas;
        editor = Editor::create(s);
        canvas.editor = editor.get();
        editor->preferences.snap = false;
        raster::Document d = move_picture().shallow_clone();
        const std::uint32_t id = d.layers.back().id;
        editor->add_document_tab(std::move(d), std::string("bench"), std::nullopt);
        editor->current_tab()->active_layer = id;
        editor->canvas_tools().store_active_tool(Tool::move);
    }
};

MoveRig& move_rig() {
    static MoveRig r;
    return r;
}

// The drag's step in pixels is the argument: whole tiles (256) move by reference, any other step
// leaves the moved layer's tiles to be made when something reads them. Drags go right and left
// by turns, so that the layer stays where it is however many steps the history takes.
double move_x(int step, int i) {
    return 100 + (i % 2 ? -step : step);
}

// (a) One move event of a drag under way: the preview of the moved layer, handed to the canvas.
// A user's history holds tens or hundreds of steps, not the hundred thousands of moves a run
// makes (a move by whole tiles costs the budget nearly nothing, so none would be dropped); the
// history is cut back outside the measured time, or the commit would pay for its length.
void keep_history_short(Editor& e, benchmark::State* state) {
    auto* tab = e.current_tab();
    if (tab->steps.size() < 200) return;
    if (state) state->PauseTiming();
    while (tab->steps.size() > 100 && tab->drop_oldest_step()) {
    }
    if (state) state->ResumeTiming();
}

void BM_MovePreview(benchmark::State& state) {
    Editor& e = *move_rig().editor;
    const int step = int(state.range(0));
    canvas_press(e, {100, 100, 1, {}});
    int i = 0;
    for (auto _ : state) e.canvas_tools().canvas_pointer_move(move_x(step, i++), 100, {});
    e.canvas_tools().end_canvas_tools();
    e.refresh_canvas(std::nullopt);
}

// (b) The release alone: the commit of the previewed move as a step, and the refresh after it.
void BM_MoveCommit(benchmark::State& state) {
    Editor& e = *move_rig().editor;
    const int step = int(state.range(0));
    int i = 0;
    for (auto _ : state) {
        keep_history_short(e, nullptr);
        canvas_press(e, {100, 100, 1, {}});
        e.canvas_tools().canvas_pointer_move(move_x(step, i++), 100, {});
        const auto t0 = Clock::now();
        e.canvas_tools().canvas_pointer_up({});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

// (c) The whole gesture: press, one move, release. First argument 1: snapping on, so the press
// looks for the layer's content bounds (from its outer tiles).
void BM_MoveGesture(benchmark::State& state) {
    Editor& e = *move_rig().editor;
    e.preferences.snap = state.range(0) != 0;
    const int step = int(state.range(1));
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        keep_history_short(e, &state);
        const auto t0 = Clock::now();
        canvas_press(e, {100, 100, 1, {}});
        e.canvas_tools().canvas_pointer_move(move_x(step, i++), 100, {});
        e.canvas_tools().canvas_pointer_up({});
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    e.preferences.snap = false;
    report_p99(state, us);
}

// The same move by part of a tile, then a screenful (1920 x 1080) of the moved layer read as
// the canvas would: the tiles the screen shows are made, the rest of the layer's are not.
void BM_MoveThenReadAScreen(benchmark::State& state) {
    Editor& e = *move_rig().editor;
    const std::uint32_t id = e.current_tab()->document().layers.back().id;
    int i = 0;
    for (auto _ : state) {
        keep_history_short(e, &state);
        canvas_press(e, {100, 100, 1, {}});
        e.canvas_tools().canvas_pointer_move(move_x(37, i++), 100, {});
        e.canvas_tools().canvas_pointer_up({});
        const raster::Layer* l = raster::find_layer_by_id(e.current_tab()->document(), id);
        benchmark::DoNotOptimize(l->content_image()->read_rect({0, 0, 1920, 1080}));
    }
}

// Baselines: a document copy sharing its layer records (what a history step costs at least)...
void BM_DocumentCopyBaseline(benchmark::State& state) {
    const raster::Document& d = move_picture();
    for (auto _ : state) {
        raster::Document c = d.shallow_clone();
        benchmark::DoNotOptimize(c);
    }
}

// ... and one copying every layer record, its images sharing their tiles.
void BM_DocumentCloneByRecords(benchmark::State& state) {
    const raster::Document& d = move_picture();
    for (auto _ : state) {
        raster::Document c = d.shallow_clone();
        c.layers = raster::LayerList(d.layers.begin(), d.layers.end());
        benchmark::DoNotOptimize(c);
    }
}

BENCHMARK(BM_BrushMoveThroughTheCanvas)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushEngineAlone)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectByPaintingDab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FloodFillOnTheDabWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MovePreview)->Arg(256)->Arg(37)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCommit)->Arg(256)->Arg(37)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveGesture)
    ->Args({0, 256})
    ->Args({1, 256})
    ->Args({0, 37})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveThenReadAScreen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentCopyBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentCloneByRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
