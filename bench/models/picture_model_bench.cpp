// Preparing a subject-model input from a 24-megapixel picture and turning a 1024 x 1024 answer
// back into a mask of the picture's size, each beside a memcpy of the bytes it reads; the model
// run (a tiny channel-mean model on the real runtime) is timed on its own.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "models/onnx_builder.h"  // tests/models: the tiny model builder
#include "models/picture_model.h"
#include "models/verify.h"
#include "support/noisy_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t picture_w = 6000, picture_h = 4000;

const std::vector<std::uint8_t>& picture_bytes() {
    static const std::vector<std::uint8_t> px = bench_support::noisy_rgba8(picture_w, picture_h);
    return px;
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Times `work` and, in the same run, a memcpy of `baseline_bytes`; reports both and their ratio.
template <class F>
void timed(benchmark::State& state, std::size_t baseline_bytes, F&& work) {
    std::vector<std::uint8_t> src(baseline_bytes, 1), dst(baseline_bytes);
    double work_ms = 0, base_ms = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        work();
        double w = ms_since(t0);
        state.SetIterationTime(w / 1000);
        work_ms += w;
        auto t1 = Clock::now();
        std::memcpy(dst.data(), src.data(), baseline_bytes);
        benchmark::DoNotOptimize(dst.data());
        base_ms += ms_since(t1);
    }
    const double n = double(state.iterations());
    state.counters["ms"] = work_ms / n;
    state.counters["memcpy_ms"] = base_ms / n;
    state.counters["x_memcpy"] = work_ms / base_ms;
}

void BM_PrepareSubjectInputFrom24MP(benchmark::State& state) {
    const auto& px = picture_bytes();
    models::ModelPicture pic{px.data(), px.size(), picture_w, picture_h};
    timed(state, px.size(), [&] {
        auto in = models::prepare_model_input(models::subject_model_spec, pic);
        benchmark::DoNotOptimize(in.value().data.data());
    });
}
BENCHMARK(BM_PrepareSubjectInputFrom24MP)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MaskFrom1024AnswerTo24MP(benchmark::State& state) {
    std::vector<float> answer(1024 * 1024);
    for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = float(int(i % 97) - 48) / 8.0f;
    timed(state, std::size_t(picture_w) * picture_h, [&] {
        auto m = models::mask_from_model_output(true, answer.data(), answer.size(), 1024, 1024,
                                                picture_w, picture_h);
        benchmark::DoNotOptimize(m.value().bytes.data());
    });
}
BENCHMARK(BM_MaskFrom1024AnswerTo24MP)->UseManualTime()->Unit(benchmark::kMillisecond);

// The model run alone: a 1 x 3 x 1024 x 1024 tensor through a tiny model on the real runtime.
void BM_TinyModelRun1024(benchmark::State& state) {
    const std::filesystem::path lib = LUMARA_MODELS_ORT_LIBRARY;
    if (!std::filesystem::exists(lib)) {
        state.SkipWithError("run scripts/setup.d/onnxruntime.sh");
        return;
    }
    const auto model = std::filesystem::temp_directory_path() / "lumara-bench-mean.onnx";
    {
        std::ofstream f(model, std::ios::binary | std::ios::trunc);
        f << test_onnx::channel_mean_model();
    }
    std::string lib_sha;
    {
        std::ifstream f(lib, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(f), {}};
        unsigned char d[32];
        crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        lib_sha = models::hex_digest(d);
    }
    auto session = models::open_model_session(model, models::RuntimeLibrary{lib, lib_sha},
                                              models::subject_model_spec);
    if (!session) {
        state.SkipWithError(session.error().display().c_str());
        return;
    }
    // A 1024 x 1024 picture, so preparing and reading back stay small beside the run.
    std::vector<std::uint8_t> px(1024 * 1024 * 4, 100);
    models::ModelPicture pic{px.data(), px.size(), 1024, 1024};
    timed(state, px.size(), [&] {
        auto m = models::run_model_on_picture(*session.value(), pic);
        benchmark::DoNotOptimize(m.value().bytes.data());
    });
    std::filesystem::remove(model);
}
BENCHMARK(BM_TinyModelRun1024)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
