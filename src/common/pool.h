#pragma once
// The data-parallel worker pool: one oneTBB arena for the whole process, sized to the cores.
#include <cstddef>
#include <functional>

namespace common {

// Number of threads parallel work may use (the calling thread counts).
std::size_t worker_count();

// Replaces the arena with one of `n` threads (0: one per core). Tests use it to prove that a
// result does not depend on the thread count; call it only while no parallel work runs.
void set_worker_count(std::size_t n);

// Calls body(begin, end) over disjoint chunks covering [0, n), in the arena, and returns
// when all are done. Bodies must not depend on the order or grouping of chunks.
void parallel_for_chunks(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body);

// Runs `task` on the background queue: threads of its own, tasks started first in, first out.
// Long work that is not pixel work (a file read, a step job waiting on the arena) goes here, so
// it never holds a slot of the per-tile arena. Tasks still queued when the process ends are
// dropped without running.
void spawn_background(std::function<void()> task);

// Threads of the background queue.
std::size_t background_thread_count();

// Calls f(i) for every i in [0, n).
template <class F>
void parallel_for(std::size_t n, F&& f) {
    parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) f(i);
    });
}

}  // namespace common
