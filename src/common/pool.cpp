#include "common/pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// A plain FIFO under one mutex: tasks are long (whole file reads, whole operations), so the
// lock is taken a few times per task and a lock-free queue would buy nothing.
class BackgroundQueue {
  public:
    explicit BackgroundQueue(std::size_t threads) {
        for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { run(); });
    }
    ~BackgroundQueue() {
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

BackgroundQueue& background() {
    // A quarter of the cores, at least two: enough for a file read beside a running operation.
    static BackgroundQueue q(std::max<std::size_t>(2, default_count() / 4));
    return q;
}

}  // namespace

void spawn_background(std::function<void()> task) {
    background().push(std::move(task));
}

std::size_t background_thread_count() {
    return background().size();
}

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
