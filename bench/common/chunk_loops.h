#pragma once
// A candidate for the pool's parallel loops, measured beside today's (oneTBB's arena) in the
// pool's benchmark: chunks from a shared counter, the calling thread working too, sleeping
// threads woken only as many as there are chunks for. Beside a busy process per core it
// finishes sooner; alone, a loop with one long item came out 12-38 % slower at load 55-95, so
// it stays here until measured on a quiet machine.
#include <linux/futex.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/pool.h"

namespace bench_support::chunk_loops {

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

inline void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE,
                    expected, nullptr, nullptr, 0);
}

inline void futex_wake(std::atomic<std::uint32_t>& word, int threads) {
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads,
                    nullptr, nullptr, 0);
}

inline void pause_a_little() {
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
    common::Priority priority = common::Priority::interactive;
    std::atomic<bool> open{false};  // chunks may be left to hand out
    std::atomic<bool> failed{false};
    std::mutex error_lock;
    std::exception_ptr error;
    // Each counter on a line of its own: the next chunk is taken by every thread at every
    // chunk, and must not take the read-only part above out of their caches each time.
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<std::uint32_t> inside{0};  // helpers inside, and `caller_sleeps`
};

class ChunkLoops {
  public:
    explicit ChunkLoops(std::size_t count) { resize(count); }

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
             common::Priority priority) {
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
                common::Priority priority) {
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
            if (priority == common::Priority::interactive) interactive_open_.fetch_add(1);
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
            loop.priority == common::Priority::interactive)
            interactive_open_.fetch_sub(1);
    }

    // Takes chunks until none is left. A helper in a background loop leaves it for an
    // interactive one at its next chunk.
    void work(Loop& loop, bool caller) {
        const common::PriorityScope scope(loop.priority);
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
            if (!caller && loop.priority == common::Priority::background &&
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
            if (!best || (l->priority == common::Priority::interactive &&
                          best->priority == common::Priority::background))
                best = l;
            if (best->priority == common::Priority::interactive) break;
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

inline ChunkLoops& loops() {
    static ChunkLoops* const l = new ChunkLoops(std::max(1u, std::thread::hardware_concurrency()));
    return *l;
}

// As common::parallel_for_chunks.
inline void run(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    ChunkLoops& l = loops();
    if (n == 1 || l.count() == 1) {
        body(0, n);
        return;
    }
    const common::Priority p = common::current_priority();
    std::optional<common::InteractiveRoad> road;
    if (p == common::Priority::interactive) road.emplace();
    l.run(n, body, p);
}

}  // namespace bench_support::chunk_loops
