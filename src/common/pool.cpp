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
#include <string>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace common {
namespace {

thread_local Priority current = Priority::interactive;
// Set on a thread of ours started at the lower OS priority.
thread_local bool lowered = false;

std::size_t default_count() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// The interactive arena: oneTBB's workers, at the process's own priority. Background pixel work
// has threads of its own (BehindPool).
struct Arena {
    std::size_t count = default_count();
    std::unique_ptr<tbb::task_arena> interactive;
    Arena() { make(); }
    void make() {
        interactive =
            std::make_unique<tbb::task_arena>(int(count), 1, tbb::task_arena::priority::high);
    }
};

Arena& global() {
    static Arena a;
    return a;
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
    lowered = true;
}

// What holds background work back: interactive roads under way (interactive parallel work in
// flight and the scopes of InteractiveRoad), and what lets it go at once (someone interactive
// waiting for it). A road's end wakes only threads that sleep until the roads end (`held_back`),
// so interactive parallel work, which ends many times a frame, wakes nobody otherwise. Each
// counter is written before the other is read (sequentially consistent), so a sleeper that
// counted itself in either sees the road ended or is woken.
struct Holds {
    std::atomic<int> roads{0};
    std::atomic<int> waiting{0};
    std::atomic<int> held_back{0};
    std::mutex mutex;
    std::condition_variable changed;   // a job posted, the pool stopping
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

// Background pixel work on threads of our own at the lower OS priority: oneTBB's workers move
// between its arenas and all run at the process's priority, so work of its low arena would take
// the cores from other programs, and from our window's threads, as the window's own work does.
// The thread that starts the work takes chunks too; the pool's threads join in while no
// interactive road is under way; and once someone interactive waits for background work, the
// caller hands what is left to the interactive arena.
class BehindPool {
  public:
    explicit BehindPool(std::size_t threads) {
        // The holds outlive the pool: statics end in the reverse order of their making.
        (void)holds();
        for (std::size_t i = 0; i < threads; ++i) {
            workers_.emplace_back([this] {
                current = Priority::background;
                lower_own_priority(background_nice);
                serve();
            });
            const std::string name = "behind-" + std::to_string(i);
            pthread_setname_np(workers_.back().native_handle(), name.c_str());
        }
    }
    ~BehindPool() {
        {
            std::lock_guard lock(holds().mutex);
            stopping_ = true;
        }
        holds().changed.notify_all();
        holds().road_end.notify_all();
        for (auto& w : workers_) w.join();
    }

    void run(std::size_t n, std::size_t chunks, tbb::task_arena& hurry,
             const std::function<void(std::size_t, std::size_t)>& body) {
        Holds& h = holds();
        Job job;
        job.body = &body;
        job.n = n;
        job.chunks = chunks;
        {
            std::lock_guard lock(h.mutex);
            open_.push_back(&job);
        }
        h.changed.notify_all();
        while (job.next.load(std::memory_order_relaxed) < chunks) {
            if (h.urgent()) {
                hurry.execute([&] {
                    tbb::parallel_for(std::size_t(0), std::size_t(hurry.max_concurrency()),
                                      [&](std::size_t) { take_chunks(job, false); });
                });
                break;
            }
            const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
            if (i < chunks) run_chunk(job, i);
        }
        std::unique_lock lock(h.mutex);
        open_.erase(std::find(open_.begin(), open_.end(), &job));
        job.done.wait(lock, [&] { return job.helpers == 0; });
    }

  private:
    struct Job {
        const std::function<void(std::size_t, std::size_t)>* body = nullptr;
        std::size_t n = 0, chunks = 1;
        std::atomic<std::size_t> next{0};
        int helpers = 0;  // pool threads taking its chunks (under the holds' mutex)
        std::condition_variable done;
    };

    static void run_chunk(Job& job, std::size_t i) {
        const PriorityScope scope(Priority::background);
        (*job.body)(i * job.n / job.chunks, (i + 1) * job.n / job.chunks);
    }
    // Runs chunks of `job` until none is left, or, for a pool thread, an interactive road begins.
    static void take_chunks(Job& job, bool yield_to_roads) {
        while (!(yield_to_roads && holds().held())) {
            const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
            if (i >= job.chunks) return;
            run_chunk(job, i);
        }
    }
    Job* claimable() const {
        for (Job* j : open_)
            if (j->next.load(std::memory_order_relaxed) < j->chunks) return j;
        return nullptr;
    }
    void serve() {
        Holds& h = holds();
        std::unique_lock lock(h.mutex);
        for (;;) {
            // Chunks are taken outside the lock: the job found is the one joined.
            Job* job = nullptr;
            h.changed.wait(lock, [&] {
                if (stopping_) return true;
                job = claimable();
                return job != nullptr;
            });
            if (stopping_) return;
            if (h.held()) {
                // The job may be gone by the roads' end: it is looked for again.
                h.sleep_out_roads(lock, std::chrono::hours(1), [&] { return stopping_; });
                continue;
            }
            ++job->helpers;
            lock.unlock();
            take_chunks(*job, true);
            lock.lock();
            if (--job->helpers == 0) job->done.notify_all();
        }
    }

    std::vector<Job*> open_;  // under the holds' mutex
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

BehindPool& behind() {
    // The starting thread is one of the cores.
    static BehindPool pool(std::max<std::size_t>(1, default_count() - 1));
    return pool;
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
    if (p == Priority::background) {
        // Chunks enough for the pool's threads to share it out, each at least one index.
        behind().run(n, std::min(n, 4 * a.count), *a.interactive, body);
        return;
    }
    const InteractiveRoad road;
    tbb::task_arena& arena = *a.interactive;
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
