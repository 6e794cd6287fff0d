#include "canvas/pool/render_pool.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>

#include "common/futex.h"
#include "common/pool.h"
#include "shell/log.h"

namespace canvas::pool {

std::size_t render_thread_count(std::size_t cores) {
    if (cores == 0) cores = 4;
    const std::size_t n = cores > 2 ? cores - 2 : 0;
    return std::clamp<std::size_t>(n, 2, most_render_threads);
}

RenderPool::RenderPool(std::size_t threads, const std::string& prefix) {
    threads_.reserve(threads);
    try {
        for (std::size_t i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { run(); });
            // Linux limits thread names to 15 bytes; a longer name stays unset.
            const std::string name = prefix + std::to_string(i);
            pthread_setname_np(threads_.back().native_handle(), name.substr(0, 15).c_str());
        }
    } catch (...) {
        {
            std::lock_guard g(lock_);
            stopping_ = true;
            wakes_.fetch_add(1);
        }
        wake(UINT32_MAX);
        for (auto& t : threads_) t.join();
        throw;
    }
}

RenderPool::~RenderPool() {
    stop();
}

void RenderPool::stop() {
    {
        std::lock_guard g(lock_);
        stopping_ = true;
        jobs_.clear();
        behind_.clear();
        wakes_.fetch_add(1);
    }
    wake(UINT32_MAX);
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

template <class Push>
void RenderPool::queue(Push&& push, bool all) {
    std::uint32_t threads = 0;
    {
        std::lock_guard g(lock_);
        if (stopping_) return;
        push();
        threads = wakes_wanted_locked(all);
    }
    wake(threads);
}

void RenderPool::post(std::function<void()> job) {
    queue([&] { jobs_.push_back(std::move(job)); });
}

void RenderPool::post_ahead(std::function<void()> job) {
    queue([&] { jobs_.push_front(std::move(job)); });
}

void RenderPool::post_behind(std::function<void()> job) {
    queue([&] { behind_.push_back(std::move(job)); });
}

void RenderPool::post_many(std::vector<std::function<void()>> on_screen,
                           std::vector<std::function<void()>> behind) {
    if (on_screen.empty() && behind.empty()) return;
    queue([&] {
        for (auto& j : on_screen) jobs_.push_back(std::move(j));
        for (auto& j : behind) behind_.push_back(std::move(j));
    });
}

void RenderPool::post_ahead_copies(std::size_t n, const std::function<void()>& job) {
    if (n == 0) return;
    queue(
        [&] {
            for (std::size_t i = 0; i < n; ++i) jobs_.push_front(job);
        },
        true);
}

std::size_t RenderPool::queued() const {
    std::lock_guard g(lock_);
    return jobs_.size() + behind_.size();
}

std::uint32_t RenderPool::wakes_wanted_locked(bool all) {
    if (!all && waking_ > 0) return 0;
    const std::size_t waiting = jobs_.size() + behind_.size();
    const std::size_t asleep = idle_ > waking_ ? idle_ - waking_ : 0;
    const std::size_t uncovered = waiting > waking_ ? waiting - waking_ : 0;
    const std::size_t n = std::min({asleep, uncovered, std::size_t(all ? INT_MAX : 1)});
    if (n == 0) return 0;
    waking_ += n;
    wakes_.fetch_add(1);
    return std::uint32_t(n);
}

void RenderPool::wake(std::uint32_t threads) {
    if (threads > 0) common::futex_wake(wakes_, int(std::min<std::uint32_t>(threads, INT_MAX)));
}

void RenderPool::run() {
    for (;;) {
        std::function<void()> job;
        std::uint32_t threads = 0;
        {
            std::unique_lock g(lock_);
            while (!stopping_ && jobs_.empty() && behind_.empty()) {
                ++idle_;
                // Read under the lock: a wake sent after it changes the word, and the wait
                // returns at once.
                const std::uint32_t seen = wakes_.load();
                g.unlock();
                common::futex_wait(wakes_, seen);
                g.lock();
                --idle_;
                // Woken, or woken for nothing: either way no longer on its way. A wake of n
                // brings back at least n threads (those it wakes, and those that saw the word
                // change before they slept), so the count never stays above the threads to come.
                if (waking_ > 0) --waking_;
            }
            if (stopping_) return;
            std::deque<std::function<void()>>& lane = jobs_.empty() ? behind_ : jobs_;
            job = std::move(lane.front());
            lane.pop_front();
            // The next of a chain, or jobs posted while every thread was busy or on its way.
            if (!jobs_.empty() || !behind_.empty()) threads = wakes_wanted_locked(false);
        }
        wake(threads);
        job();
    }
}

RenderPool* canvas_render_pool() {
    static RenderPool* pool = []() -> RenderPool* {
        // Tiles render on the worker pool's arena, so it is made first: the stop at exit
        // registered below then runs while the arena still lives (exit undoes in reverse order).
        (void)common::worker_count();
        try {
            // Never destroyed, since jobs may still hold documents while the process ends; but
            // stopped at exit, so that no thread renders while the statics it uses go.
            static RenderPool* made =
                new RenderPool(render_thread_count(common::usable_cores()), "render-");
            std::atexit([] { made->stop(); });
            return made;
        } catch (const std::exception& e) {
            shell::log_error("canvas::pool", std::string("no render pool: ") + e.what());
            return nullptr;
        }
    }();
    return pool;
}

}  // namespace canvas::pool
