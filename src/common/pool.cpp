#include "common/pool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace common {
namespace {

thread_local Priority current = Priority::interactive;

std::size_t default_count() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// Two arenas of the same size: oneTBB hands its worker threads to the higher-priority arena
// first and calls them back from the lower one when the higher one asks, so background pixel
// work uses the cores the window leaves idle. The workers serve both at the process's OS
// priority: lowering background parallel work on threads of its own made a stroke's full-size
// end and a preview's full run twice as slow beside builds at load 45, and bought the window no
// measurable time.
struct Arena {
    std::size_t count = default_count();
    std::unique_ptr<tbb::task_arena> interactive, background;
    Arena() { make(); }
    void make() {
        interactive =
            std::make_unique<tbb::task_arena>(int(count), 1, tbb::task_arena::priority::high);
        background =
            std::make_unique<tbb::task_arena>(int(count), 1, tbb::task_arena::priority::low);
    }
};

Arena& global() {
    // Never destroyed: a background task still running as the process ends (reductions made
    // ahead, thumbnails) may start parallel work after the exit handlers would have ended the
    // arenas.
    static Arena* const a = new Arena;
    return *a;
}

// Lowers the calling thread's OS priority to `nice` steps below the process's main thread (on
// Linux, nice is per thread, and a new thread inherits its maker's: a pool first used from a
// lowered thread must not go lower still). Raising it back would need a privilege, so a thread
// lowered stays so.
void lower_own_priority(int nice) {
    const auto tid = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    const int process = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    const int wanted = std::min(19, process + nice);
    if (errno == 0 && now < wanted) (void)::setpriority(PRIO_PROCESS, tid, wanted);
}

// What holds the start of background tasks back: interactive roads under way (interactive
// parallel work in flight and the scopes of InteractiveRoad), and what lets them go at once
// (someone interactive waiting for one). A road's end wakes only threads that sleep until the
// roads end (`held_back`), so interactive parallel work, which ends many times a frame, wakes
// nobody otherwise. Each
// counter is written before the other is read (sequentially consistent), so a sleeper that
// counted itself in either sees the road ended or is woken.
struct Holds {
    std::atomic<int> roads{0};
    std::atomic<int> waiting{0};
    std::atomic<int> held_back{0};
    std::mutex mutex;
    std::condition_variable road_end;  // the roads ended, or someone waits for background work
    bool held() const { return roads.load() > 0 && !urgent(); }
    bool urgent() const { return waiting.load() > 0; }
    void begin_road() { roads.fetch_add(1); }
    void end_road() {
        if (roads.fetch_sub(1) == 1 && held_back.load() > 0) wake_held_back();
    }
    void begin_wait() {
        waiting.fetch_add(1);
        if (held_back.load() > 0) wake_held_back();
    }
    void end_wait() { waiting.fetch_sub(1); }
    void wake_held_back() {
        std::lock_guard lock(mutex);
        road_end.notify_all();
    }
    // Sleeps, `lock` on `mutex`, until no road holds background work, `stop` or `limit` passed.
    template <class Stop>
    void sleep_out_roads(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit,
                         Stop stop) {
        held_back.fetch_add(1);
        road_end.wait_for(lock, limit, [&] { return stop() || !held(); });
        held_back.fetch_sub(1);
    }
};

Holds& holds() {
    static Holds h;
    return h;
}

// How long a queued background task waits at most for the roads to end, so a machine never
// quiet still gets its thumbnails and autosave.
constexpr auto hold_limit = std::chrono::milliseconds(400);

// A plain FIFO under one mutex: tasks are long (whole file reads, whole operations), so the
// lock is taken a few times per task and a lock-free queue would buy nothing.
class TaskQueue {
  public:
    TaskQueue(std::size_t threads, Priority priority, const char* prefix) {
        // The holds outlive the queue: statics end in the reverse order of their making.
        (void)holds();
        for (std::size_t i = 0; i < threads; ++i) {
            workers_.emplace_back([this, priority] {
                current = priority;
                if (priority == Priority::background) lower_own_priority(background_nice);
                run();
            });
            const std::string name = prefix + std::to_string(i);
            pthread_setname_np(workers_.back().native_handle(), name.substr(0, 15).c_str());
        }
    }
    ~TaskQueue() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            tasks_.clear();
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }
    void push(std::function<void()> task, bool after_roads) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            tasks_.push_back({std::move(task), after_roads});
        }
        wake_.notify_one();
    }
    std::size_t size() const { return workers_.size(); }

  private:
    void run() {
        for (;;) {
            Queued task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
                if (stopping_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            if (task.after_roads) wait_for_roads();
            task.run();
        }
    }

    // A background task starts once the interactive roads under way have ended, or after
    // `hold_limit`.
    static void wait_for_roads() {
        Holds& h = holds();
        if (!h.held()) return;
        std::unique_lock lock(h.mutex);
        h.sleep_out_roads(lock, hold_limit, [] { return false; });
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Queued {
        std::function<void()> run;
        bool after_roads = false;
    };
    std::deque<Queued> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

TaskQueue& queue(Priority p) {
    // A quarter of the cores, at least two: enough for a file read beside a running operation.
    static TaskQueue interactive(std::max<std::size_t>(2, default_count() / 4),
                                 Priority::interactive, "task-");
    // Background work is not waited for: an eighth of the cores, at least two, so a thumbnail
    // never waits for a whole autosave.
    static TaskQueue background(std::max<std::size_t>(2, default_count() / 8), Priority::background,
                                "background-");
    return p == Priority::background ? background : interactive;
}

}  // namespace

InteractiveRoad::InteractiveRoad() {
    holds().begin_road();
}

InteractiveRoad::~InteractiveRoad() {
    holds().end_road();
}

AwaitingBackground::AwaitingBackground() {
    holds().begin_wait();
}

AwaitingBackground::~AwaitingBackground() {
    holds().end_wait();
}

bool background_held() {
    return holds().held();
}

Priority current_priority() {
    return current;
}

PriorityScope::PriorityScope(Priority p) : before_(current) {
    current = p;
}

PriorityScope::~PriorityScope() {
    current = before_;
}

void spawn_background(std::function<void()> task, Priority priority, Start start) {
    queue(priority).push(std::move(task), start == Start::after_roads);
}

std::size_t background_thread_count(Priority priority) {
    return queue(priority).size();
}

std::size_t worker_count() {
    return global().count;
}

void set_worker_count(std::size_t n) {
    Arena& a = global();
    a.count = n == 0 ? default_count() : n;
    a.make();
}

void parallel_for_chunks(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    Arena& a = global();
    if (n == 1 || a.count == 1) {
        body(0, n);
        return;
    }
    const Priority p = current;
    tbb::task_arena& arena = p == Priority::background ? *a.background : *a.interactive;
    // Background parallel work does not count as a road.
    std::optional<InteractiveRoad> road;
    if (p == Priority::interactive) road.emplace();
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n),
                          [&](const tbb::blocked_range<std::size_t>& r) {
                              // A worker thread carries the priority of the chunk it runs, for
                              // the parallel work the chunk starts in turn.
                              PriorityScope scope(p);
                              body(r.begin(), r.end());
                          });
    });
}

}  // namespace common
