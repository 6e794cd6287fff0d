#include "common/pool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/futex.h"

namespace common {
namespace {

thread_local Priority current = Priority::interactive;

// The parallel loops' threads: one fewer than the loop's share of the cores, since the thread
// that starts a loop works on it too. A loop is cut into chunks that every thread takes from a
// shared counter, a few per thread: a thread the OS preempts (the machine busy with other
// processes) then holds back only the chunk in its hands, where a fixed share of the loop held
// the whole loop back. Interactive loops are taken ahead of background ones, and a thread in a
// background loop moves to an interactive one at its next chunk. The threads serve both at the
// process's OS priority: lowering background parallel work on threads of its own made a
// stroke's full-size end and a preview's full run twice as slow beside builds at load 45, and
// bought the window no measurable time.

// Chunks per thread of a loop. More cost a call of the body each (with whatever the body sets
// up per chunk); fewer let a preempted thread hold more of the loop back.
constexpr std::size_t chunks_per_thread = 4;

// How long an idle thread watches for the next loop, and a loop's caller for the last chunks
// of others, before sleeping: loops come in bursts (a frame's tiles, a filter's bands), and a
// thread woken from sleep starts tens of microseconds late on a quiet machine.
constexpr auto spin_time = std::chrono::microseconds(50);

// The caller's sleep bit in a loop's count of threads inside it.
constexpr std::uint32_t caller_sleeps = 1u << 31;

void pause_a_little() {
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 8; ++i) __builtin_ia32_pause();
#elif defined(__aarch64__)
    for (int i = 0; i < 8; ++i) asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// Spins until `done()` or `spin_time` passed; true if done.
template <class Done>
bool spin_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + spin_time;
    for (int i = 0;; ++i) {
        if (done()) return true;
        pause_a_little();
        if ((i & 15) == 15 && std::chrono::steady_clock::now() > limit) return done();
    }
}

// One parallel loop. Loops are kept and reused, never freed: a thread may still touch one it
// has just left (the wake of its caller), and no loop can meet the pool gone at exit.
struct Loop {
    // Set before the loop is shown to the threads and read-only while it runs.
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t n = 0, chunk = 1, chunks = 0;
    std::uint32_t helpers = 0;  // threads that may work on it beside its caller
    Priority priority = Priority::interactive;
    std::atomic<bool> open{false};  // chunks may be left to hand out
    std::atomic<bool> failed{false};
    std::mutex error_lock;
    std::exception_ptr error;
    // Each counter on a line of its own: the next chunk is taken by every thread at every
    // chunk, and must not take the read-only part above out of their caches each time.
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<std::uint32_t> inside{0};  // helpers inside, and `caller_sleeps`
};

class Workers {
  public:
    explicit Workers(std::size_t count) { resize(count); }

    std::size_t count() const { return count_; }

    // Only while no loop runs. Threads are never ended: a smaller count lets fewer into a loop.
    void resize(std::size_t count) {
        count_ = count;
        std::lock_guard lock(lock_);
        while (threads_ + 1 < count) {
            std::thread t([this] { serve(); });
            const std::string name = "pool-" + std::to_string(threads_);
            pthread_setname_np(t.native_handle(), name.substr(0, 15).c_str());
            t.detach();
            ++threads_;
        }
    }

    void run(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body,
             Priority priority) {
        Loop& loop = start(n, body, priority);
        work(loop, true);
        finish(loop);
        std::exception_ptr error = std::exchange(loop.error, nullptr);
        {
            std::lock_guard lock(lock_);
            spare_.push_back(&loop);
        }
        if (error) std::rethrow_exception(error);
    }

  private:
    Loop& start(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body,
                Priority priority) {
        const std::size_t share = std::min(n, count_ * chunks_per_thread);
        Loop* loop;
        {
            std::lock_guard lock(lock_);
            if (spare_.empty()) {
                loop = new Loop;
            } else {
                loop = spare_.back();
                spare_.pop_back();
            }
            loop->body = &body;
            loop->n = n;
            loop->chunk = (n + share - 1) / share;
            loop->chunks = (n + loop->chunk - 1) / loop->chunk;
            loop->helpers = std::uint32_t(std::min(count_ - 1, loop->chunks - 1));
            loop->priority = priority;
            loop->failed.store(false, std::memory_order_relaxed);
            loop->next.store(0, std::memory_order_relaxed);
            loop->inside.store(0, std::memory_order_relaxed);
            loop->open.store(true, std::memory_order_relaxed);
            loops_.push_back(loop);
            if (priority == Priority::interactive) interactive_open_.fetch_add(1);
        }
        shown_.fetch_add(1);
        // Only as many threads as there are chunks for, less those already watching, all woken
        // here at once: in a chain of wakes, each woken thread waking the next, every link waits,
        // and under load a link is a thread waiting for a processor.
        const int wanted = int(loop->helpers) - watching_.load();
        const int sleeping = sleeping_.load();
        if (wanted > 0 && sleeping > 0) futex_wake(shown_, std::min(wanted, sleeping));
        return *loop;
    }

    void close(Loop& loop) {
        if (loop.open.load(std::memory_order_relaxed) && loop.open.exchange(false) &&
            loop.priority == Priority::interactive)
            interactive_open_.fetch_sub(1);
    }

    // Takes chunks until none is left. A helper in a background loop leaves it for an
    // interactive one at its next chunk.
    void work(Loop& loop, bool caller) {
        const PriorityScope scope(loop.priority);
        for (;;) {
            if (loop.failed.load(std::memory_order_relaxed)) break;
            const std::size_t c = loop.next.fetch_add(1, std::memory_order_relaxed);
            if (c >= loop.chunks) break;
            const std::size_t b = c * loop.chunk;
            try {
                (*loop.body)(b, std::min(loop.n, b + loop.chunk));
            } catch (...) {
                {
                    std::lock_guard lock(loop.error_lock);
                    if (!loop.error) loop.error = std::current_exception();
                }
                loop.failed.store(true);
            }
            if (!caller && loop.priority == Priority::background &&
                interactive_open_.load(std::memory_order_relaxed) > 0)
                return;
        }
        close(loop);
    }

    // The caller, out of chunks: no helper joins any more, and the last one out wakes it.
    void finish(Loop& loop) {
        close(loop);
        {
            std::lock_guard lock(lock_);
            loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
        }
        const auto nobody_inside = [&] {
            return (loop.inside.load(std::memory_order_acquire) & ~caller_sleeps) == 0;
        };
        if (spin_until(nobody_inside)) return;
        for (;;) {
            std::uint32_t s = loop.inside.load(std::memory_order_acquire);
            if ((s & ~caller_sleeps) == 0) return;
            if (!(s & caller_sleeps)) {
                if (!loop.inside.compare_exchange_weak(s, s | caller_sleeps)) continue;
                s |= caller_sleeps;
            }
            futex_wait(loop.inside, s);
        }
    }

    // The first open loop with room for a helper, interactive ones first; the helper is in.
    Loop* take() {
        std::lock_guard lock(lock_);
        Loop* best = nullptr;
        for (Loop* l : loops_) {
            if (!l->open.load(std::memory_order_relaxed) ||
                (l->inside.load(std::memory_order_relaxed) & ~caller_sleeps) >= l->helpers)
                continue;
            if (!best ||
                (l->priority == Priority::interactive && best->priority == Priority::background))
                best = l;
            if (best->priority == Priority::interactive) break;
        }
        if (best) best->inside.fetch_add(1, std::memory_order_relaxed);
        return best;
    }

    static void leave(Loop& loop) {
        if (loop.inside.fetch_sub(1, std::memory_order_acq_rel) == (caller_sleeps | 1))
            futex_wake(loop.inside, 1);
    }

    [[noreturn]] void serve() {
        // A thread takes its maker's OS priority, and the first loop may come from a lowered
        // thread: back to the process's where the system allows it.
        const auto tid = id_t(::syscall(SYS_gettid));
        errno = 0;
        const int process = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
        if (errno == 0 && ::getpriority(PRIO_PROCESS, tid) > process)
            (void)::setpriority(PRIO_PROCESS, tid, process);
        for (;;) {
            const std::uint32_t seen = shown_.load();
            if (Loop* loop = take()) {
                work(*loop, false);
                leave(*loop);
                continue;
            }
            watching_.fetch_add(1);
            const bool shown =
                spin_until([&] { return shown_.load(std::memory_order_relaxed) != seen; });
            watching_.fetch_sub(1);
            if (shown) continue;
            // Counted as sleeping before the last look, which a loop shown meanwhile changes:
            // its starter either sees this thread asleep and wakes it, or the look sees it.
            sleeping_.fetch_add(1);
            if (shown_.load() == seen) futex_wait(shown_, seen);
            sleeping_.fetch_sub(1);
        }
    }

    std::size_t count_ = 0;
    std::mutex lock_;           // the loops shown and the spare ones
    std::vector<Loop*> loops_;  // shown, their caller not yet out of chunks
    std::vector<Loop*> spare_;  // finished, for the next loops
    std::size_t threads_ = 0;
    alignas(64) std::atomic<std::uint32_t> shown_{0};  // counts loops shown; the idle sleep on it
    alignas(64) std::atomic<int> sleeping_{0};
    alignas(64) std::atomic<int> watching_{0};
    alignas(64) std::atomic<int> interactive_open_{0};
};

Workers& global() {
    // Never destroyed: a background task still running as the process ends (reductions made
    // ahead, thumbnails) may start parallel work after the exit handlers would have ended the
    // threads.
    static Workers* const w = new Workers(usable_cores());
    return *w;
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
    static TaskQueue interactive(std::max<std::size_t>(2, usable_cores() / 4),
                                 Priority::interactive, "task-");
    // Background work is not waited for: an eighth of the cores, at least two, so a thumbnail
    // never waits for a whole autosave.
    static TaskQueue background(std::max<std::size_t>(2, usable_cores() / 8), Priority::background,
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

std::size_t usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return std::size_t(n);
    }
    // A mask wider than cpu_set_t (over 1024 processors) or none to read: the machine's count.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

std::size_t worker_count() {
    return global().count();
}

void set_worker_count(std::size_t n) {
    global().resize(n == 0 ? usable_cores() : n);
}

void parallel_for_chunks(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    Workers& w = global();
    if (n == 1 || w.count() == 1) {
        body(0, n);
        return;
    }
    const Priority p = current;
    // Background parallel work does not count as a road.
    std::optional<InteractiveRoad> road;
    if (p == Priority::interactive) road.emplace();
    w.run(n, body, p);
}

}  // namespace common
