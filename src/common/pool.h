#pragma once
// The data-parallel worker pool: threads for the whole process, sized to the cores, and
// the queues of long tasks beside them. Work has a priority: interactive work (what the user
// waits to see: the shown view's tiles, the current preview, an opening file) goes ahead of
// background work (thumbnails, autosave and the journal, prefetch, full-resolution finishing),
// so the window answers first when the machine is busy.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace common {

enum class Priority : std::uint8_t { interactive, background };

// The priority of the work on the calling thread: background inside a task spawned as background
// and inside the parallel work such a task starts, or under a PriorityScope; else interactive.
Priority current_priority();

// Marks the calling thread's work as `p` until the scope ends (parallel work it starts goes to
// that priority). The thread's OS priority is left as it is.
class PriorityScope {
  public:
    explicit PriorityScope(Priority p);
    ~PriorityScope();
    PriorityScope(const PriorityScope&) = delete;
    PriorityScope& operator=(const PriorityScope&) = delete;

  private:
    Priority before_;
};

// An interactive road under way while it lasts (the shown view's tiles in flight, a preview
// computing): background tasks started `after_roads` wait to start until none is (at most
// 0.4 s). Interactive parallel work counts as one while it runs.
class InteractiveRoad {
  public:
    InteractiveRoad();
    ~InteractiveRoad();
    InteractiveRoad(const InteractiveRoad&) = delete;
    InteractiveRoad& operator=(const InteractiveRoad&) = delete;
};

// Held by interactive work while it waits for a background task (a journal written now): no
// road holds a task's start back meanwhile.
class AwaitingBackground {
  public:
    AwaitingBackground();
    ~AwaitingBackground();
    AwaitingBackground(const AwaitingBackground&) = delete;
    AwaitingBackground& operator=(const AwaitingBackground&) = delete;
};

// True while an interactive road holds background work back.
bool background_held();

// The processors this process may run on: those its affinity mask leaves it (a `taskset`, a
// container's cpuset), at least one. The machine's whole count would size the pools for cores
// another program was given, and their threads would take turns on the ones left.
std::size_t usable_cores();

// Number of threads parallel work may use (the calling thread counts).
std::size_t worker_count();

// Lets parallel work use `n` threads (0: one per core). Tests use it to prove that a
// result does not depend on the thread count; call it only while no parallel work runs.
void set_worker_count(std::size_t n);

// Calls body(begin, end) over disjoint chunks covering [0, n), at the calling thread's
// priority, and returns when all are done; the calling thread works on them too. Bodies must not
// depend on the order or grouping of chunks. Interactive work gets the worker threads first:
// background work yields them at its next chunk. The workers serve both at the process's OS
// priority. The first exception a chunk throws stops the handing out of chunks and is thrown here
// once the chunks under way are done.
void parallel_for_chunks(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body);

// Runs `task` on the queue of its priority: threads of its own, tasks started first in, first
// out. Long work that is not pixel work (a file read, a step job waiting on the workers) goes
// here, so it never holds a worker of the per-tile loops. Background tasks have threads of their
// own at a lower OS priority (nice), so a newer interactive task never waits behind them, and a
// machine loaded by other processes still serves the window first. Tasks still queued when the
// process ends are dropped without running. With `after_roads`, a background task waits to start
// until no interactive road is under way (at most 0.4 s): for work nobody waits to see (thumbnails,
// the navigator, autosave), not for a result the window shows next (a preview's full run), which
// would only come later.
enum class Start : std::uint8_t { at_once, after_roads };
void spawn_background(std::function<void()> task, Priority priority = Priority::interactive,
                      Start start = Start::at_once);

// Threads of the queue of `priority`.
std::size_t background_thread_count(Priority priority = Priority::interactive);

// How much nicer than the process the threads of background tasks run.
inline constexpr int background_nice = 10;

// Calls f(i) for every i in [0, n).
template <class F>
void parallel_for(std::size_t n, F&& f) {
    parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) f(i);
    });
}

}  // namespace common
