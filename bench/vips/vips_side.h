#pragma once
// What the engine-beside-libvips benchmarks share: one start of libvips per process, and the
// thread count both sides are held to.
#include <vips/vips8>

#include <cstdlib>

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

}  // namespace vips_side
