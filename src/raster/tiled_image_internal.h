#pragma once
// What the tiled image's sources share: the abort of a broken call and the per-tile loop.
#include <cstddef>
#include <cstdlib>

#include "common/pool.h"

namespace raster {

[[noreturn]] inline void programming_error() {
    std::abort();
}

// Small rects stay on the calling thread: handing a few tiles to the worker pool costs more
// than it saves, and single-pixel readers (samplers, tools) are the common case.
template <class F>
void run_per_tile(std::size_t n, F&& f) {
    if (n <= 4) {
        for (std::size_t i = 0; i < n; ++i) f(i);
    } else {
        common::parallel_for(n, f);
    }
}

}  // namespace raster
