#include "common/pool.h"

#include <memory>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace common {
namespace {

std::size_t default_count() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

struct Arena {
    std::size_t count = default_count();
    std::unique_ptr<tbb::task_arena> arena = std::make_unique<tbb::task_arena>(int(count));
};

Arena& global() {
    static Arena a;
    return a;
}

}  // namespace

std::size_t worker_count() {
    return global().count;
}

void set_worker_count(std::size_t n) {
    Arena& a = global();
    a.count = n == 0 ? default_count() : n;
    a.arena = std::make_unique<tbb::task_arena>(int(a.count));
}

void parallel_for_chunks(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    Arena& a = global();
    if (n == 1 || a.count == 1) {
        body(0, n);
        return;
    }
    a.arena->execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, n),
            [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
    });
}

}  // namespace common
