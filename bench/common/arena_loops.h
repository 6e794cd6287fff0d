#pragma once
// The parallel loops as the pool ran them before: oneTBB's parallel_for in an arena of one
// thread per core, the caller in it, its auto partitioner cutting the range. Kept as the
// baseline of the pool's benchmark only.
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "common/pool.h"

namespace bench_support {

class ArenaLoops {
  public:
    ArenaLoops()
        : arena_(std::make_unique<tbb::task_arena>(int(common::usable_cores()), 1,
                                                   tbb::task_arena::priority::high)) {}

    void run(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
        if (n == 0) return;
        if (n == 1) {
            body(0, n);
            return;
        }
        const common::Priority p = common::current_priority();
        const common::InteractiveRoad road;
        arena_->execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n),
                              [&](const tbb::blocked_range<std::size_t>& r) {
                                  const common::PriorityScope scope(p);
                                  body(r.begin(), r.end());
                              });
        });
    }

  private:
    std::unique_ptr<tbb::task_arena> arena_;
};

}  // namespace bench_support
