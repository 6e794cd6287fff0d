// Compositing and view rendering, each beside a baseline measured in the same run:
// - a 24-megapixel document of 10 normal RGBA u8 layers, and of 10 layers in mixed blend modes
//   with one adjustment layer, composited whole (Document composite_all) in megapixels per
//   second, beside a memcpy of all the layers' stored bytes (goal: normal within 4x);
// - a 24-megapixel RGB photo as opened from a JPEG (tiles of colour alone), alone and under a
//   second layer, composited whole, beside a memcpy of the layers' RGBA bytes;
// - a 100-megapixel document at fit zoom into a 2560 x 1440 view, time per frame once the mip
//   levels exist (goal under 16 ms), beside a memcpy of the frame's bytes;
// - a 13.7-megapixel photo at fit into a 1600 x 1000 view turned by 22.5 degrees, drawn as the
//   canvas draws it (256 x 256 view tiles, each from the level tiles made already), beside the
//   same view unturned;
// - level 0 view tiles of a photo under a layer with holes, as a render thread makes them,
//   beside a memcpy of their bytes;
// - the bytes of level 0 view tiles of a photo with a wide-gamut profile, beside the
//   pixel-at-a-time steps they replaced and the colour transform alone;
// - composite_all beside the road it replaced (tests/raster/composite/composite_reference.h) on
//   the same documents in the same run, in CPU-seconds of the whole process as well as in time:
//   under load fewer CPU-seconds are what the interactive roads gain.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "colour/profile.h"
#include "raster/composite.h"
#include "raster/composite/composite_reference.h"
#include "raster/composite/shown_bytes_reference.h"
#include "raster/heap_settings.h"
#include "raster/kernels.h"
#include "raster/shown_bytes.h"
#include "raster/view_render.h"
#include "records/adjust/adjustment.h"
#include "support/noisy_picture.h"
#include "support/rgb_profile_bytes.h"

using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

// The allocator limits the program's main sets: freed tiles' memory is used again, as there.
[[maybe_unused]] const bool heap_limits_set = raster::keep_working_blocks_in_heap();

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Photo-like content written in bands, so the float staging stays small.
TiledImage photo_layer(const std::shared_ptr<TilePool>& pool, int w, int h, unsigned seed,
                       bool holes) {
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    for (int y0 = 0; y0 < h; y0 += 256) {
        FloatBuffer b;
        b.width = std::size_t(w);
        b.height = std::size_t(std::min(256, h - y0));
        b.channels = 4;
        b.data =
            bench_support::noisy_rgba_float_rows(b.width, std::size_t(y0), b.height, seed, holes);
        img.write_buffer(0, y0, b);
    }
    return img;
}

struct Bench24 {
    Document doc;
    std::vector<std::uint8_t> src, dst;  // one layer's stored bytes, copied once per layer
};

Bench24 make_doc24(bool mixed) {
    constexpr int W = 6000, H = 4000;
    Bench24 b;
    b.doc.pool = TilePool::create(TilePool::unlimited);
    b.doc.width = W;
    b.doc.height = H;
    b.doc.mode = ColourMode::rgb;
    b.doc.depth = SampleDepth::u8;
    const TiledImage base = photo_layer(b.doc.pool, W, H, 1, false);
    const TiledImage top = photo_layer(b.doc.pool, W, H, 2, true);
    const BlendMode modes[] = {
        BlendMode::multiply,     BlendMode::screen,     BlendMode::overlay,
        BlendMode::soft_light,   BlendMode::difference, BlendMode::color,
        BlendMode::linear_dodge, BlendMode::hard_light, BlendMode::luminosity};
    for (std::uint32_t i = 0; i < 10; ++i) {
        Layer l = Layer::make(i + 1, "layer", PixelContent{i == 0 ? base : top});
        if (mixed && i > 0) l.blend = modes[(i - 1) % 9];
        b.doc.layers.push_back(std::move(l));
    }
    if (mixed) {
        records::adjust::HueSaturation hs;
        hs.hue = 30;
        hs.saturation = 20;
        AdjustmentContent a;
        a.kind = std::uint8_t(records::AdjustmentKind::hue_saturation);
        a.adjustment = std::make_shared<const records::Adjustment>(hs);
        b.doc.layers.insert(b.doc.layers.begin() + 5, Layer::make(20, "adjust", a));
    }
    b.src.assign(std::size_t(W) * H * 4, 7);
    b.dst.assign(b.src.size(), 0);
    return b;
}

// composite_all of the 24 MP `doc` beside `copies` memcpys of `src` (one layer's bytes).
void composite_beside_memcpy(benchmark::State& state, const Document& doc,
                             const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst,
                             int copies) {
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        TiledImage out = composite_all(doc);
        auto t1 = Clock::now();
        for (int i = 0; i < copies; ++i) {
            std::memcpy(dst.data(), src.data(), src.size());
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.tile_count());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double mp = 24.0 * double(state.iterations());
    state.counters["composite_MPps"] = mp / ours;
    state.counters["memcpy_MPps"] = mp / base;
    state.counters["ratio"] = ours / base;  // goal for normal layers: at most 4
}

void run_composite(benchmark::State& state, bool mixed) {
    Bench24 b = make_doc24(mixed);
    composite_beside_memcpy(state, b.doc, b.src, b.dst, 10);
}

void BM_CompositeNormal10(benchmark::State& state) {
    run_composite(state, false);
}
void BM_CompositeMixed10(benchmark::State& state) {
    run_composite(state, true);
}
BENCHMARK(BM_CompositeNormal10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CompositeMixed10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A 24 MP RGB photo as opening a JPEG makes it: tiles that keep colour alone, no alpha.
Layer opened_photo_layer(const std::shared_ptr<TilePool>& pool, int w, int h, unsigned seed) {
    const std::vector<std::uint8_t> rgba = bench_support::noisy_rgba8(w, h, seed, false);
    FlatPicture pic;
    pic.width = std::uint32_t(w);
    pic.height = std::uint32_t(h);
    pic.extra_channels = 0;
    pic.samples = SampleBuffer(SampleDepth::u8, std::size_t(w) * h * 3);
    std::uint8_t* rgb = pic.samples.u8().data();
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) std::memcpy(rgb + i * 3, &rgba[i * 4], 3);
    return Layer::make(seed, "photo",
                       PixelContent{TiledImage::from_samples(pool, std::move(pic), PlaneLayout{})});
}

Document opened_photo_doc(std::size_t layers) {
    constexpr int W = 6000, H = 4000;
    Document doc;
    doc.pool = TilePool::create(TilePool::unlimited);
    doc.width = W;
    doc.height = H;
    doc.layers.push_back(opened_photo_layer(doc.pool, W, H, 1));
    if (layers > 1)
        doc.layers.push_back(
            Layer::make(2, "top", PixelContent{photo_layer(doc.pool, W, H, 2, true)}));
    return doc;
}

// The opened photo alone and under a second photo-like layer with holes, composited whole in
// bands: every band reads each layer tile it meets. Beside a memcpy of the layers' decoded RGBA
// bytes.
void BM_CompositeOpenedPhoto24MP(benchmark::State& state) {
    const std::size_t layers = std::size_t(state.range(0));
    const Document doc = opened_photo_doc(layers);
    std::vector<std::uint8_t> src(std::size_t(doc.width) * doc.height * 4, 7), dst(src.size());
    composite_beside_memcpy(state, doc, src, dst, int(layers));
}
BENCHMARK(BM_CompositeOpenedPhoto24MP)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// composite_all beside the road it replaced, taking turns on the same document: an opened 24 MP
// photo (0), a faded opened photo over another (1), ten normal photo-like layers (2), ten in
// mixed modes with an adjustment (3), and the opened photo under a Levels layer (4). Same bits: see
// Compositing.TilesAndRectsKeepTheBits...
void BM_CompositeBesideTheOldRoad(benchmark::State& state) {
    Document doc;
    switch (state.range(0)) {
        case 0:
            doc = opened_photo_doc(1);
            break;
        case 1:
            doc = opened_photo_doc(1);
            doc.layers.push_back(opened_photo_layer(doc.pool, 6000, 4000, 3));
            doc.layers.back().opacity = 0.6f;
            break;
        case 4: {
            doc = opened_photo_doc(1);
            records::adjust::Levels levels;
            levels.channels = {records::LevelsChannel{0.1f, 0.9f, 1.2f, 0.0f, 1.0f}};
            AdjustmentContent a;
            a.kind = std::uint8_t(records::AdjustmentKind::levels);
            a.adjustment = std::make_shared<const records::Adjustment>(levels);
            doc.layers.push_back(Layer::make(9, "levels", a));
            break;
        }
        default:
            doc = make_doc24(state.range(0) == 3).doc;
            break;
    }
    double ours = 0, old = 0, ours_cpu = 0, old_cpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = process_cpu_seconds();
        TiledImage a = composite_all(doc);
        const auto t1 = Clock::now();
        const double c1 = process_cpu_seconds();
        // The old road had four lanes.
        use_kernel_lanes(KernelLanes::sse2);
        TiledImage b = composite_reference::whole_tiles(doc);
        const auto t2 = Clock::now();
        const double c2 = process_cpu_seconds();
        use_kernel_lanes(widest_kernel_lanes());
        benchmark::DoNotOptimize(a.tile_count() + b.tile_count());
        ours += seconds(t0, t1);
        old += seconds(t1, t2);
        ours_cpu += c1 - c0;
        old_cpu += c2 - c1;
    }
    const double n = double(state.iterations());
    state.counters["ms"] = ours / n * 1e3;
    state.counters["old_ms"] = old / n * 1e3;
    state.counters["cpu_s"] = ours_cpu / n;
    state.counters["old_cpu_s"] = old_cpu / n;
    state.counters["cpu_ratio"] = ours_cpu / old_cpu;
}
BENCHMARK(BM_CompositeBesideTheOldRoad)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

// A document of one photo-like layer.
Document photo_document(int w, int h, unsigned seed) {
    Document doc;
    doc.pool = TilePool::create(TilePool::unlimited);
    doc.width = std::uint32_t(w);
    doc.height = std::uint32_t(h);
    doc.layers.push_back(
        Layer::make(1, "photo", PixelContent{photo_layer(doc.pool, w, h, seed, false)}));
    return doc;
}

void BM_ViewFit100MP(benchmark::State& state) {
    constexpr int W = 12500, H = 8000;
    constexpr std::uint32_t VW = 2560, VH = 1440;
    const Document doc = photo_document(W, H, 3);
    ViewCache cache(ViewCache::tab_budget);
    const double s = std::min(double(VW) / W, double(VH) / H);
    const ViewTransform t{s, 0, 0, s, (VW - W * s) / 2, (VH - H * s) / 2};
    ViewRenderOptions o;
    const auto first0 = Clock::now();
    auto frame = render_view_mipmapped(cache, doc, 1, t, VW, VH, o);  // builds the mip levels
    state.counters["first_frame_ms"] = seconds(first0, Clock::now()) * 1e3;
    std::vector<std::uint8_t> copy(frame.size());
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame = render_view_mipmapped(cache, doc, 1, t, VW, VH, o);
        auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = ours / n * 1e3;  // goal: under 16
    state.counters["memcpy_frame_ms"] = base / n * 1e3;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_ViewFit100MP)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Level 0 view tiles of an opened 24 MP photo under a layer with holes, each composited and
// brought to 8 bits on this thread as a render thread makes them, beside a memcpy of their bytes.
void BM_ViewLevelTilesOfTheComposite(benchmark::State& state) {
    const Document doc = opened_photo_doc(2);
    constexpr std::int32_t cols = 24, rows = 4;
    std::vector<std::uint8_t> copy(view_tile_bytes);
    double ours = 0, base = 0;
    for (auto _ : state) {
        ViewCache cache(ViewCache::tab_budget);
        std::vector<ViewTile> made;
        const auto t0 = Clock::now();
        for (std::int32_t row = 0; row < rows; ++row)
            for (std::int32_t col = 0; col < cols; ++col)
                made.push_back(render_view_tile(cache, doc, 1, 0, col, row, ViewRenderOptions{}));
        const auto t1 = Clock::now();
        for (const ViewTile& t : made) {
            std::memcpy(copy.data(), t->data(), view_tile_bytes);
            benchmark::ClobberMemory();
        }
        base += seconds(t1, Clock::now());
        ours += seconds(t0, t1);
    }
    const double n = double(state.iterations()) * cols * rows;
    state.counters["tile_ms"] = ours / n * 1e3;
    state.counters["memcpy_tile_ms"] = base / n * 1e3;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_ViewLevelTilesOfTheComposite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The view tiles of a 1600 x 1000 view at fit, turned by `degrees` about the view's middle.
double turned_view_ms(ViewCache& cache, const Document& doc, double degrees,
                      const ViewRenderOptions& o) {
    constexpr std::uint32_t VW = 1600, VH = 1000, N = 256;
    const double s = std::min(double(VW) / doc.width, double(VH) / doc.height) * 0.95;
    const double a = degrees * M_PI / 180, c = std::cos(a) * s, n = std::sin(a) * s;
    // The picture's middle at the view's middle.
    const double mx = doc.width / 2.0, my = doc.height / 2.0;
    const double e = VW / 2.0 - (c * mx - n * my), f = VH / 2.0 - (n * mx + c * my);
    const auto t0 = Clock::now();
    for (std::uint32_t ty = 0; ty < VH; ty += N)
        for (std::uint32_t tx = 0; tx < VW; tx += N) {
            const ViewTransform t{c, n, -n, c, e - tx, f - ty};
            auto tile = render_view_mipmapped(cache, doc, 1, t, N, N, o);
            benchmark::DoNotOptimize(tile.data());
        }
    return seconds(t0, Clock::now()) * 1e3;
}

void BM_ViewTurned13MP(benchmark::State& state) {
    constexpr int W = 4536, H = 3024;
    const Document doc = photo_document(W, H, 5);
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    o.background = ViewRenderOptions::Background::checkerboard;
    turned_view_ms(cache, doc, 0, o);  // the level tiles, as the view had them before the turn
    double turned = 0, plain = 0;
    for (auto _ : state) {
        turned += turned_view_ms(cache, doc, 22.5, o);
        plain += turned_view_ms(cache, doc, 0, o);
    }
    const double k = double(state.iterations());
    state.counters["turned_ms"] = turned / k;
    state.counters["unturned_ms"] = plain / k;
    state.counters["ratio"] = turned / plain;
}
BENCHMARK(BM_ViewTurned13MP)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The bytes of level 0 view tiles of an opened photo whose embedded profile is a wide gamut's,
// from their composites made beforehand, beside the pixel-at-a-time steps they replaced
// (tests/raster/composite/shown_bytes_reference.h) in turns on the same tiles, and the colour
// transform alone, which both run. Same bytes: ViewRendering.ColoursThroughATransform...
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_TransformedTileBytesBesideTheOldSteps(benchmark::State& state) {
    Document doc = opened_photo_doc(1);
    doc.profile = test_support::parsed_rgb_profile(test_support::p3_primaries);
    ViewCache cache(ViewCache::tab_budget);
    const std::optional<ColourTransform> t =
        display_transform(cache, doc.profile, doc.mode, ViewRenderOptions{});
    if (!t) return state.SkipWithError("no transform");
    constexpr std::int32_t cols = 12, rows = 4;
    std::vector<FloatBuffer> tiles;
    std::vector<std::vector<float>> colours;  // each tile's colours, as the transform takes them
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t col = 0; col < cols; ++col) {
            tiles.push_back(composite_rect(doc, TileKey{col, row}.rect()));
            std::vector<float>& c = colours.emplace_back();
            const std::vector<float>& p = tiles.back().data;
            for (std::size_t i = 0; i < p.size(); i += 4)
                for (int k = 0; k < 3; ++k) c.push_back(p[i + 3] > 0 ? p[i + k] / p[i + 3] : 0);
        }
    std::vector<std::uint8_t> ours_bytes(view_tile_bytes), old_bytes(view_tile_bytes);
    std::vector<float> rgb(std::size_t(256) * 256 * 3);
    // Thread CPU time as well as time: under load the wall time is mostly the share of a core.
    double ours = 0, old = 0, transform = 0, ours_cpu = 0, old_cpu = 0, transform_cpu = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            const auto t0 = Clock::now();
            const double c0 = thread_cpu_seconds();
            shown_bytes_through(tiles[k].data, doc.mode, &*t, {}, ours_bytes.data());
            const auto t1 = Clock::now();
            const double c1 = thread_cpu_seconds();
            view_reference::shown_bytes_through(tiles[k].data, doc.mode, &*t, {}, old_bytes.data());
            const auto t2 = Clock::now();
            const double c2 = thread_cpu_seconds();
            if (!convert_colour_mode(rgb, colours[k], *t).ok())
                return state.SkipWithError("convert");
            const auto t3 = Clock::now();
            const double c3 = thread_cpu_seconds();
            if (ours_bytes != old_bytes) return state.SkipWithError("bytes differ");
            ours += seconds(t0, t1);
            old += seconds(t1, t2);
            transform += seconds(t2, t3);
            ours_cpu += c1 - c0;
            old_cpu += c2 - c1;
            transform_cpu += c3 - c2;
        }
    }
    const double n = double(state.iterations()) * double(tiles.size()) / 1e3;
    state.counters["tile_ms"] = ours / n;
    state.counters["old_tile_ms"] = old / n;
    state.counters["transform_ms"] = transform / n;
    state.counters["cpu_tile_ms"] = ours_cpu / n;
    state.counters["old_cpu_tile_ms"] = old_cpu / n;
    state.counters["cpu_transform_ms"] = transform_cpu / n;
    state.counters["cpu_ratio"] = ours_cpu / old_cpu;
}
BENCHMARK(BM_TransformedTileBytesBesideTheOldSteps)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
