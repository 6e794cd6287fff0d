// The worker pool's parallel loops, each case beside the same loop on the oneTBB arena the pool
// ran on before, alone and beside a busy process per core (other programs' builds). Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N so that each pair is
// measured in turn, in the same minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "arena_loops.h"
#include "common/pool.h"
#include "support/busy_load.h"

namespace {

// Rounds of arithmetic in a microsecond of one thread, measured once, the fastest of a few
// tries so that a busy moment does not count.
double rounds_per_us() {
    static const double r = [] {
        double best = 0;
        for (int t = 0; t < 5; ++t) {
            const auto t0 = std::chrono::steady_clock::now();
            std::uint64_t x = 1;
            constexpr std::uint64_t rounds = 2'000'000;
            for (std::uint64_t i = 0; i < rounds; ++i) x = x * 6364136223846793005u + i;
            benchmark::DoNotOptimize(x);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count();
            best = std::max(best, double(rounds) / us);
        }
        return best;
    }();
    return r;
}

// About `us` microseconds of work on the calling thread.
void work_for(double us) {
    const auto rounds = std::uint64_t(us * rounds_per_us());
    std::uint64_t x = 1;
    for (std::uint64_t i = 0; i < rounds; ++i) x = x * 6364136223846793005u + i;
    benchmark::DoNotOptimize(x);
}

enum class Loops { pool, arena };

bench_support::ArenaLoops& arena() {
    static bench_support::ArenaLoops a;
    return a;
}

void loop(Loops l, std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (l == Loops::pool)
        common::parallel_for_chunks(n, body);
    else
        arena().run(n, body);
}

template <class F>
void each(Loops l, std::size_t n, F f) {
    loop(l, n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) f(i);
    });
}

struct Case {
    const char* name;
    std::function<void(Loops)> run;
};

const Case cases[] = {
    // The shape of a tile job: a screenful of tiles of about a millisecond each.
    {"tiles_48x1ms", [](Loops l) { each(l, 48, [](std::size_t) { work_for(1000); }); }},
    // Rows of a cheap pass: the cost of handing out the chunks.
    {"tiny_100000x20ns",
     [](Loops l) {
         std::atomic<std::uint64_t> sum{0};
         loop(l, 100'000, [&](std::size_t b, std::size_t e) {
             std::uint64_t s = 0;
             for (std::size_t i = b; i < e; ++i) {
                 std::uint64_t x = i;
                 for (int k = 0; k < 8; ++k) x = x * 6364136223846793005u + 1;
                 s += x;
             }
             sum += s;
         });
         benchmark::DoNotOptimize(sum.load());
     }},
    // One item far longer than the rest: the others must not wait behind it.
    {"one_long_5ms_63x50us",
     [](Loops l) { each(l, 64, [](std::size_t i) { work_for(i == 0 ? 5000 : 50); }); }},
    // A loop inside a loop's items, as a filter's bands inside a job's layers.
    {"nested_8x16x100us", [](Loops l) {
         each(l, 8, [&](std::size_t) { each(l, 16, [](std::size_t) { work_for(100); }); });
     }}};

void BM_Loop(benchmark::State& state) {
    const Case& c = cases[state.range(0)];
    const auto l = Loops(state.range(1));
    const bool loaded = state.range(2) != 0;
    state.SetLabel(std::string(c.name) + (l == Loops::pool ? " pool" : " arena (before)") +
                   (loaded ? " beside a busy process per core" : " alone"));
    (void)rounds_per_us();
    c.run(l);  // threads started and warm
    std::optional<bench_support::BusyLoad> load;
    if (loaded) load.emplace(1);
    for (auto _ : state) c.run(l);
    state.counters["load"] = bench_support::load_average();
}

void all_cases(benchmark::internal::Benchmark* b) {
    for (std::int64_t c = 0; c < std::int64_t(std::size(cases)); ++c)
        for (const std::int64_t loaded : {0, 1})
            for (const std::int64_t l : {0, 1}) b->Args({c, l, loaded});
}

// CPU is the whole process's: what the threads spend watching for work shows.
BENCHMARK(BM_Loop)->Apply(all_cases)->UseRealTime()->MeasureProcessCPUTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
