#include "common/pool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

std::size_t default_count() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// Two arenas of the same size: oneTBB hands its worker threads to the higher-priority arena
// first and calls them back from the lower one when the higher one asks, so background pixel
// work uses the cores the window leaves idle.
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
    static Arena a;
    return a;
}

// Lowers the calling thread's OS priority by `nice` steps (on Linux, nice is per thread).
// Raising it back would need a privilege, so a thread lowered stays so.
void lower_own_priority(int nice) {
    const auto tid = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, std::min(19, now + nice));
}

// A plain FIFO under one mutex: tasks are long (whole file reads, whole operations), so the
// lock is taken a few times per task and a lock-free queue would buy nothing.
class TaskQueue {
  public:
    TaskQueue(std::size_t threads, Priority priority, const char* prefix) {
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
    void push(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }
    std::size_t size() const { return workers_.size(); }

  private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
                if (stopping_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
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

Priority current_priority() {
    return current;
}

PriorityScope::PriorityScope(Priority p) : before_(current) {
    current = p;
}

PriorityScope::~PriorityScope() {
    current = before_;
}

void spawn_background(std::function<void()> task, Priority priority) {
    queue(priority).push(std::move(task));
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
