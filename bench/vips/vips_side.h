#pragma once
// What the engine-beside-libvips benchmarks share: one start of libvips per process, the thread
// count both sides are held to, the picture they both work on, and the timing of interleaved
// runs with the counters it gives.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/pool.h"
#include "raster/flat_picture.h"
#include "support/noisy_picture.h"

namespace vips_side {

// The picture of `w` x `h` RGBA 8-bit samples, as a layer or an image is made from.
inline raster::FlatPicture rgba8_picture(const std::vector<std::uint8_t>& rgba, int w, int h) {
    raster::FlatPicture pic;
    pic.width = std::uint32_t(w);
    pic.height = std::uint32_t(h);
    pic.extra_channels = 1;
    pic.samples = raster::SampleBuffer(raster::SampleDepth::u8, rgba.size());
    std::memcpy(pic.samples.u8().data(), rgba.data(), rgba.size());
    return pic;
}

// Starts libvips once and turns its operation cache off, so every iteration computes.
inline void start() {
    static const bool started = [] {
        if (VIPS_INIT("lumara-bench")) std::abort();
        vips_cache_set_max(0);
        return true;
    }();
    (void)started;
}

// Holds libvips to `threads` workers; 0 gives it every core.
inline void set_threads(int threads) {
    vips_concurrency_set(threads);
}

// Both sides on `threads` workers (0: every core this process may run on, so that under
// `taskset -c 0-3` scaling is measured on four cores of a busy machine).
inline void set_both_threads(int threads) {
    if (threads == 0) threads = int(common::usable_cores());
    set_threads(threads);
    common::set_worker_count(std::size_t(threads));
}

// Resident bytes now, and the peak since the last reset_peak (VmRSS and VmHWM).
inline double status_bytes(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double v = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) v = std::atof(line + n) * 1024;
    std::fclose(f);
    return v;
}
inline void reset_peak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
// How far resident memory rose above where it stood while `f` ran, in MiB.
template <class F>
double extra_mib(F&& f) {
    reset_peak();
    const double before = status_bytes("VmRSS:");
    f();
    return (status_bytes("VmHWM:") - before) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

template <class F>
double seconds_of(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU time of the whole process, every thread, in seconds.
inline double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The fastest of `runs` interleaved runs of each side, in seconds, with the process CPU time of
// that fastest run: CPU over wall time shows whether workers waited (busy below the thread
// count) or worked longer than one thread needs for the same job (more CPU than on one thread).
struct Pair {
    double ours = std::numeric_limits<double>::max();
    double vips = std::numeric_limits<double>::max();
    double ours_cpu = 0, vips_cpu = 0;
};
template <class Ours, class Vips>
Pair interleaved(int runs, Ours&& ours, Vips&& vips) {
    Pair p;
    auto timed = [](auto&& f, double& best, double& cpu) {
        const double c0 = process_cpu_seconds();
        const double s = seconds_of(f);
        const double c = process_cpu_seconds() - c0;
        if (s < best) best = s, cpu = c;
    };
    for (int r = 0; r < runs; ++r) {
        timed(ours, p.ours, p.ours_cpu);
        timed(vips, p.vips, p.vips_cpu);
    }
    return p;
}

// Keeps both sides' figures of `p` in the benchmark's counters, with the workers they ran on:
// `ours_ms`, `<theirs>_ms`, `ratio` (ours over theirs) and `ours_cpu_busy`.
inline void count_pair(benchmark::State& state, const Pair& p, const std::string& theirs = "vips") {
    state.counters["threads"] = double(common::worker_count());
    state.counters["ours_ms"] = p.ours * 1e3;
    state.counters[theirs + "_ms"] = p.vips * 1e3;
    state.counters["ratio"] = p.ours / p.vips;
    state.counters["ours_cpu_busy"] = p.ours_cpu / p.ours;
}

}  // namespace vips_side
