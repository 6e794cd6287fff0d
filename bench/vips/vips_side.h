#pragma once
// What the engine-beside-libvips benchmarks share: one start of libvips per process, the thread
// count both sides are held to, the picture they both work on, and the timing of interleaved
// runs.
#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "common/pool.h"

namespace vips_side {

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

// Both sides on `threads` workers (0: every core).
inline void set_both_threads(int threads) {
    set_threads(threads);
    common::set_worker_count(std::size_t(threads));
}

// A photo-like RGBA 8-bit picture, rows from the top: gradients with noise, and with `holes`
// an alpha that rises and falls across the picture.
inline std::vector<std::uint8_t> photo_rgba(int w, int h, unsigned seed, bool holes) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    std::uint32_t x = 12345 + seed * 7777;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            x = x * 1664525u + 1013904223u;
            std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(w) + std::size_t(i)) * 4;
            const int n = int(x >> 28);
            p[0] = std::uint8_t(std::min(255, (i + int(seed) * 97) % 1024 / 4 + n));
            p[1] = std::uint8_t((y % 512) / 2);
            p[2] = std::uint8_t(std::min(255, 128 + n));
            p[3] = holes ? std::uint8_t(std::lround(
                               127.5 + 127.5 * std::sin(double(i) * 0.01 + double(seed))))
                         : 255;
        }
    return px;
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

// The fastest of `runs` interleaved runs of each side, in seconds.
struct Pair {
    double ours = std::numeric_limits<double>::max();
    double vips = std::numeric_limits<double>::max();
};
template <class Ours, class Vips>
Pair interleaved(int runs, Ours&& ours, Vips&& vips) {
    Pair p;
    for (int r = 0; r < runs; ++r) {
        p.ours = std::min(p.ours, seconds_of(ours));
        p.vips = std::min(p.vips, seconds_of(vips));
    }
    return p;
}

}  // namespace vips_side
