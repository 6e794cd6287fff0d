// The status bar's items rebuilt on every pointer move over a large many-layered picture,
// against the bare one-pixel composite they rest on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "corvel_app/editor/chrome/frame_model.h"
#include "raster/composite.h"
#include "raster/document.h"
#include "raster/tile_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

// The earlier time goes first: the result is b minus a, as a fraction of a second, and swapped
// arguments would give a negative number.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// 6000 x 4000 px with 100 layers, each holding a patch somewhere along the pointer's path.
raster::Document picture() {
    raster::Document d;
    d.pool = raster::TilePool::create(1ULL << 32);
    d.width = 6000;
    d.height = 4000;
    d.mode = raster::ColourMode::rgb;
    d.depth = raster::SampleDepth::u8;
    for (int i = 0; i < 100; ++i) {
        raster::TiledImage img =
            raster::TiledImage::new_layer_image(d.pool, d.mode, raster::SampleDepth::u8);
        // Patches step down the diagonal: layer 1 starts at (59, 39) and layer 99 at (5841, 3861),
        // where its 256-pixel square runs past the right and bottom edges of the canvas.
        const std::uint32_t x = std::uint32_t(i) * 59, y = std::uint32_t(i) * 39;
        img.write_buffer(std::int32_t(x), std::int32_t(y),
                         raster::FloatBuffer::filled(256, 256, 4, 0.5f));
        const std::uint32_t id = d.next_layer_id++;
        d.layers.push_back(raster::Layer::make(id, "Layer", raster::PixelContent{std::move(img)}));
    }
    return d;
}

void BM_StatusItemsPerPointerMove(benchmark::State& state) {
    // The input below holds only a pointer to this document, so it has to outlive the loop.
    const raster::Document doc = picture();
    corvel_app::editor::chrome::DocumentInfoInput in;
    in.document = &doc;
    in.advanced = true;
    double ours = 0, base = 0;
    std::size_t step = 0, sink = 0;
    for (auto _ : state) {
        // Both coordinates wrap before the canvas edge. Step 600 gives x = 600 and y = 4200 % 3900
        // = 300, so the pointer jumps back up while x goes on.
        const double x = double(step % 5900), y = double((step * 7) % 3900);
        ++step;
        // The half puts the pointer at the centre of the same pixel that is composited below.
        in.pointer = std::pair{x + 0.5, y + 0.5};
        auto t0 = Clock::now();
        const auto items = corvel_app::editor::chrome::document_info(in);
        auto t1 = Clock::now();
        const auto px =
            raster::composite_rect(doc, raster::Rect{std::int32_t(x), std::int32_t(y),
                                                     std::int32_t(x) + 1, std::int32_t(y) + 1});
        auto t2 = Clock::now();
        // Both results feed the sink after the last clock reading, which keeps the work from being
        // optimised away without adding to either time.
        sink += items.size() + px.data.size();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;
    std::printf(
        "status items per pointer move (100 layers, 24 MP): ours %.1f us, bare one-pixel "
        "composite %.1f us, ratio %.2f (goal: under 1 ms)\n",
        ours / n * 1e6, base / n * 1e6, ours / base);
}
// The library's own time covers both halves of the loop, so the separate costs come only from the
// counter and the printed line.
BENCHMARK(BM_StatusItemsPerPointerMove)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
