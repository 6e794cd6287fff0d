// A Gaussian blur and a picture resize asked for by an assistant, each timed through the AI road
// (the call read, the prepared change run, one step committed, the answer sent) beside the same
// operation called bare on a copy of the same picture, alternating in one run. The counter
// `ratio` is AI road / bare (goal at most 1.1). The stated sizes — a 50 MP blur and 20 layers of
// 8000 x 6000 resized — need LUMARA_AI_BENCH_FULL=1 and about 8 GB; by default the pictures are a
// quarter as wide and high, which keeps the ratio's meaning.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/ai/exec/executor.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "raster/tiled_image.h"
#include "support/noisy_document.h"

namespace {

using namespace corvel_app;
using Clock = std::chrono::steady_clock;

bool full() {
    const char* v = std::getenv("LUMARA_AI_BENCH_FULL");
    return v && *v == '1';
}

struct NullCanvas : editor::CanvasPort {
    void refresh(std::optional<editor::IntRect>) override {}
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

struct Rig {
    NullCanvas canvas;
    std::shared_ptr<editor::Editor> editor;
    Rig(std::uint32_t w, std::uint32_t h, unsigned layers) {
        editor::EditorServices s;
        s.canvas = &canvas;
        editor = editor::Editor::create(s);
        editor->add_document_tab(bench_support::noisy_document(w, h, layers, 1),
                                 std::string("bench.png"), std::nullopt);
        editor->set_active_layer(1);
    }
    // The AI road once, then Undo (not timed) so that every round starts from the same picture.
    double ai_seconds(std::string_view tool, common::Json args) {
        const auto t0 = Clock::now();
        auto prepared =
            ai::exec::run_ai_tool(ai_editing(*editor).get(),
                                  ai_connect::tools::AiToolCall{
                                      std::move(args), "1", ai_connect::tools::find_ai_tool(tool)});
        auto& edit = std::get<ai_connect::tools::AiEdit>(prepared);
        bool answered = false;
        edit.job(
            ai_connect::tools::ToolReply([&](ai_connect::tools::ToolResult) { answered = true; }));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(answered);
        editor->undo_redo(true, editor->now());
        return std::chrono::duration<double>(t1 - t0).count();
    }
    const raster::Document& picture() { return editor->current_tab()->document(); }
};

void report(benchmark::State& state, double ai, double bare, double rounds) {
    state.counters["ai_s"] = ai / rounds;
    state.counters["bare_s"] = bare / rounds;
    state.counters["ratio"] = bare > 0 ? ai / bare : 0;
}

void BM_AiGaussianBlur(benchmark::State& state) {
    // 50 MP at full size.
    const std::uint32_t w = full() ? 8660 : 2165, h = full() ? 5774 : 1444;
    Rig rig(w, h, 1);
    namespace filters = ops::filters;
    filters::AnyFilter blur =
        filters::filter_default_values(filters::filter_index_from_id("gaussian_blur"));
    const filters::FilterColours colours{{0, 0, 0}, {1, 1, 1}};
    double ai = 0, bare = 0, rounds = 0;
    for (auto _ : state) {
        ai += rig.ai_seconds("apply_filter", {{"filter", "gaussian_blur"}});
        const auto t0 = Clock::now();
        raster::Document copy = rig.picture().shallow_clone();
        auto done = filters::apply_filter_to_layer(copy, 1, false, nullptr, blur, colours);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(done.ok());
        bare += std::chrono::duration<double>(t1 - t0).count();
        ++rounds;
    }
    report(state, ai, bare, rounds);
}
BENCHMARK(BM_AiGaussianBlur)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AiResizeImage(benchmark::State& state) {
    // 20 layers of 8000 x 6000 at full size, to half their sides.
    const std::uint32_t w = full() ? 8000 : 2000, h = full() ? 6000 : 1500;
    Rig rig(w, h, 20);
    double ai = 0, bare = 0, rounds = 0;
    for (auto _ : state) {
        ai += rig.ai_seconds("resize_image", {{"width", w / 2}, {"height", h / 2}});
        const auto t0 = Clock::now();
        raster::Document copy = rig.picture().shallow_clone();
        auto done = actions::ImageOperations().resize_image(copy, w / 2, h / 2,
                                                            raster::ResampleFilter::bicubic);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(done.ok());
        bare += std::chrono::duration<double>(t1 - t0).count();
        ++rounds;
    }
    report(state, ai, bare, rounds);
}
BENCHMARK(BM_AiResizeImage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
