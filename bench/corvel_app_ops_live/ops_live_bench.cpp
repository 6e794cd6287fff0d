// Layer styles, content-aware fill and the subject search on large pictures, each beside a
// memcpy of the bytes it works over, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "corvel_app/ops_live/fill_surroundings.h"
#include "corvel_app/ops_live/layer_style.h"
#include "corvel_app/ops_live/subject.h"
#include "models/helpers.h"
#include "models/onnx_builder.h"
#include "models/picture_model.h"
#include "models/session.h"
#include "raster/composite.h"
#include "raster/tile_pool.h"

namespace {

using namespace corvel_app::ops;

// Both are 32 bits wide, so the byte counts below widen W to std::size_t before multiplying. An
// RGBA u8 layer comes to 6000 * 4000 * 4 = 96,000,000 bytes.
constexpr std::uint32_t W = 6000, H = 4000;  // 24 megapixels

// The pool is made on the first call, with 8 GiB as its limit, and later calls share that same
// one.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(8ULL << 30);
    return p;
}

// An RGBA u8 picture: a soft-edged subject on a plain background.
raster::Document picture() {
    raster::Document d;
    d.pool = pool();
    d.width = W, d.height = H;
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    // The picture is written in strips of 256 rows, so only one strip is held as floats at a time:
    // about 24.6 MB instead of 384 MB. 4000 is no multiple of 256, so the last strip starts at row
    // 3840 and has 160 rows.
    for (std::uint32_t y0 = 0; y0 < H; y0 += 256) {
        const std::uint32_t rows = std::min<std::uint32_t>(256, H - y0);
        raster::FloatBuffer b = raster::FloatBuffer::filled(W, rows, 4, 1.0f);
        for (std::uint32_t y = 0; y < rows; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                // Subtracting a double keeps pixels left of or above the centre negative; in
                // unsigned arithmetic they would wrap round to huge distances.
                const double r = std::hypot(x - 3000.0, (y0 + y) - 2000.0);
                float* p = b.pixel(x, y);
                // Within 1200 pixels of the centre the value ripples between 0.1 and 0.3 along x;
                // outside it is a flat 0.95. The third channel is 0.5 in both areas, so only the
                // first two tell subject from background, and alpha keeps the 1.0 from filled().
                const float v = r < 1200 ? 0.2f + 0.1f * std::sin(x * 0.05f) : 0.95f;
                p[0] = v, p[1] = v * 0.8f, p[2] = 0.5f;
            }
        img.write_buffer(0, std::int32_t(y0), b);
    }
    // The benchmarks below address this layer by its id, 1, so the id has to stay in step with
    // their calls.
    d.layers.push_back(raster::Layer::make(1, "picture", raster::PixelContent{img}));
    d.next_layer_id = 2;
    return d;
}

const raster::Document& shared_picture() {
    // Built on the first call and then kept for the whole run. It is const, so benchmarks that
    // edit a picture take a shallow clone first.
    static const raster::Document d = picture();
    return d;
}

void memcpy_baseline(benchmark::State& state, std::size_t bytes) {
    // Constructing the vectors writes to both buffers, so their memory is already touched before
    // the first timed copy.
    std::vector<std::uint8_t> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

// Milliseconds of one memcpy of `bytes`, the best of three.
double memcpy_ms(std::size_t bytes) {
    std::vector<std::uint8_t> a(bytes, 1), b(bytes);
    // The huge start value lets the first copy replace it; after that the minimum drops copies
    // slowed by other activity.
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        best = std::min(
            best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count());
    }
    return best;
}

// Runs `body` per iteration and reports its time as a multiple of a memcpy of `bytes`.
template <class F>
void timed_against_memcpy(benchmark::State& state, std::size_t bytes, F&& body) {
    // Measured before the state loop, so the baseline copies stay out of the time the library
    // reports for `body`.
    const double base = memcpy_ms(bytes);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    // The max avoids a division by zero when no iteration ran. With a 10 ms baseline and two
    // iterations taking 900 ms together, per is 450 and the counter shows 45.
    const double per = total / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["memcpy ms"] = base;
    state.counters["x memcpy"] = per / base;
}

// The layer's own bytes at 8 bits, RGBA.
void BM_Memcpy24MP(benchmark::State& state) {
    memcpy_baseline(state, std::size_t(W) * H * 4);
}

void BM_LayerStyleAllEffects(benchmark::State& state) {
    // The further effects are set on top of the sheet defaults, so one call applies them together.
    StyleEffects e = StyleEffects::sheet_defaults();
    e.inner_shadow = StyleEffects::inner_shadow_defaults();
    e.outer_glow = GlowEffect{};
    e.raised_edge = RaisedEdgeEffect{};
    e.outline = OutlineEffect{};
    e.colour_over = ColourOverEffect{};
    e.gradient_over = GradientOverEffect{};
    timed_against_memcpy(state, std::size_t(W) * H * 4, [&] {
        // A fresh clone per iteration keeps one pass's result from becoming the next pass's input;
        // the cost of cloning is part of the measured time.
        raster::Document d = shared_picture().shallow_clone();
        if (!apply_layer_style_effects(e, d, 1u).ok()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(d.layers.size());
    });
    state.SetBytesProcessed(std::int64_t(state.iterations()) * W * H * 4);
    // kIsRate divides by the library's own time, which is CPU time unless the registration asks
    // for real time, while "x memcpy" above comes from the steady clock. The two need not move
    // together when work runs on other threads.
    state.counters["MP/s"] = benchmark::Counter(double(W) * H * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_FillFromSurroundings2MP(benchmark::State& state) {
    const raster::Document& base = shared_picture();
    raster::TiledImage cov = raster::TiledImage::new_selection(base.pool);
    // The hole is 1414 * 1414 = 1,999,396 pixels, about 2 MP. Its farthest corner lies about 1008
    // pixels from the centre, so it sits wholly inside the subject's disc of radius 1200.
    cov.write_buffer(2300, 1300, raster::FloatBuffer::filled(1414, 1414, 1, 1.0f));
    // The baseline covers the hole plus 512 pixels in width and height, at four floats per pixel:
    // 1926 * 1926 * 16 = 59,351,616 bytes. BM_MemcpyFillContext repeats this sum, so change both
    // together.
    timed_against_memcpy(state, std::size_t(1414 + 512) * (1414 + 512) * 16, [&] {
        raster::Document d = base.shallow_clone();
        if (!fill_from_surroundings(d, 1, &cov).ok()) state.SkipWithError("refused");
    });
    // Counts the hole's pixels only, not the context around them.
    state.counters["hole MP/s"] = benchmark::Counter(
        1414.0 * 1414 * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The context rect's RGBA float bytes, read and written once.
void BM_MemcpyFillContext(benchmark::State& state) {
    memcpy_baseline(state, std::size_t(1414 + 512) * (1414 + 512) * 16);
}

void BM_SubjectEdgeColours(benchmark::State& state) {
    timed_against_memcpy(state, std::size_t(W) * H * 4, [&] {
        benchmark::DoNotOptimize(subject_mask_from_edge_colours(shared_picture()));
    });
    state.counters["MP/s"] = benchmark::Counter(double(W) * H * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// The model road with a small generated model through the real runtime; the model run alone
// is timed apart and reported as "model ms".
void BM_SubjectModelRoad(benchmark::State& state) {
    if (test_models::onnxruntime_library().empty()) {
        // SkipWithError only marks the run as skipped, so the return is needed to keep the code
        // below from running without the library.
        state.SkipWithError("ONNX Runtime is not fetched");
        return;
    }
    static test_models::TempDir dir;
    static std::vector<models::Model> catalogue;
    // The statics outlive one call, so a repeated call finds the catalogue filled and does not
    // install again. `place` below points into them.
    if (catalogue.empty()) {
        const std::string ort = test_models::read_file(test_models::onnxruntime_library());
        models::Model rt = test_models::make_model("onnx-runtime", "onnxruntime", "1",
                                                   {{"libonnxruntime.so.1", ort}});
        test_models::install(dir.path, rt, {{"libonnxruntime.so.1", ort}});
        const std::string bytes = test_onnx::channel_mean_model();
        models::Model m =
            test_models::make_model("subject", "subject-bench", "1", {{"subject.onnx", bytes}});
        // Has to match the id given to the runtime's entry above.
        m.needs = "onnx-runtime";
        test_models::install(dir.path, m, {{"subject.onnx", bytes}});
        catalogue = {rt, m};
    }
    const SubjectModelPlace place{&catalogue, dir.path};
    double model_ms = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_subject_model(shared_picture(), place));
        // Up to ResumeTiming nothing counts towards the library's time. The picture is composited
        // and reduced again here only to give the separate model run its input.
        state.PauseTiming();
        const raster::TiledImage composite = raster::composite_all(shared_picture());
        const ReducedPicture p = reduce_for_subject_model(shared_picture(), composite);
        // The folder names repeat the name and version given to make_model. The session is opened
        // before t0, so "model ms" leaves out loading the model.
        auto session = models::open_model_session(dir.path / "subject-bench" / "1" / "subject.onnx",
                                                  std::nullopt, models::subject_model_spec);
        const auto t0 = std::chrono::steady_clock::now();
        if (session.ok())
            benchmark::DoNotOptimize(models::run_model_on_picture(
                **session,
                models::ModelPicture{p.bytes.data(), p.bytes.size(), p.width, p.height}));
        model_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        state.ResumeTiming();
    }
    state.counters["model ms"] = model_ms / double(std::max<std::int64_t>(state.iterations(), 1));
}

BENCHMARK(BM_Memcpy24MP)->Unit(benchmark::kMillisecond);
// Fixed iteration counts keep these heavy passes short; the memcpy runs have none, so the library
// picks their number.
BENCHMARK(BM_LayerStyleAllEffects)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MemcpyFillContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFromSurroundings2MP)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SubjectEdgeColours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SubjectModelRoad)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
