#pragma once
// An executor that runs nothing until the test says so, for step jobs and previews.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks {

// Runs nothing until told: background tasks and UI-thread tasks wait in their own lines, and
// delayed UI tasks wait for the fake clock. A test may run background tasks on threads of its own,
// and a stroke's end posts from its own: the lines are queued and taken under a lock.
class ManualExecutor : public StepExecutor {
  public:
    void background(std::function<void()> task) override {
        std::lock_guard g(queueing);
        back.push_back(std::move(task));
        posted_low.push_back(false);
    }
    void background_low(std::function<void()> task) override {
        std::lock_guard g(queueing);
        back.push_back(std::move(task));
        posted_low.push_back(true);
    }
    void foreground(std::function<void()> task) override {
        std::lock_guard g(queueing);
        front.push_back(std::move(task));
    }
    void foreground_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        timers.emplace(now + delay, std::move(task));
    }
    // Runs background task `i` (its result is queued for the UI thread).
    void run_background(std::size_t i = 0) {
        std::function<void()> task;
        {
            std::lock_guard g(queueing);
            task = std::move(back.at(i));
            back.erase(back.begin() + std::ptrdiff_t(i));
        }
        task();
    }
    // Each task is taken under the lock and run outside it, as a stroke's end may post to the
    // line from its own thread while the test runs it.
    void run_foreground() {
        while (auto task = take_front()) (*task)();
    }
    // Finishes everything queued, background first, as a quiet machine would.
    void drain() {
        while (queued()) {
            while (background_queued()) run_background();
            run_foreground();
        }
    }
    void advance(std::chrono::milliseconds d) {
        now += d;
        while (!timers.empty() && timers.begin()->first <= now) {
            auto task = std::move(timers.begin()->second);
            timers.erase(timers.begin());
            task();
        }
    }

    // The UI line's first task, taken out; none when the line is empty.
    std::optional<std::function<void()>> take_front() {
        std::lock_guard g(queueing);
        if (front.empty()) return std::nullopt;
        auto task = std::move(front.front());
        front.pop_front();
        return task;
    }
    bool background_queued() {
        std::lock_guard g(queueing);
        return !back.empty();
    }
    bool queued() {
        std::lock_guard g(queueing);
        return !back.empty() || !front.empty();
    }

    std::deque<std::function<void()>> back, front;
    // Every background post in order: whether it came as work nobody waits on.
    std::vector<bool> posted_low;
    std::multimap<std::chrono::milliseconds, std::function<void()>> timers;
    std::chrono::milliseconds now{0};
    std::mutex queueing;
};

}  // namespace corvel_app::editor::tasks
