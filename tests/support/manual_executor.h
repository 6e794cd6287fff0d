#pragma once
// An executor that runs nothing until the test says so, for step jobs and previews.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks {

// Runs nothing until told: background tasks and UI-thread tasks wait in their own lines, and
// delayed UI tasks wait for the fake clock. A test may run background tasks on threads of its own:
// their tasks are queued under a lock, and the test runs the queues once it has joined them.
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
        auto task = std::move(back.at(i));
        back.erase(back.begin() + std::ptrdiff_t(i));
        task();
    }
    void run_foreground() {
        while (!front.empty()) {
            auto task = std::move(front.front());
            front.pop_front();
            task();
        }
    }
    // Finishes everything queued, background first, as a quiet machine would.
    void drain() {
        while (!back.empty() || !front.empty()) {
            while (!back.empty()) run_background();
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

    std::deque<std::function<void()>> back, front;
    // Every background post in order: whether it came as work nobody waits on.
    std::vector<bool> posted_low;
    std::multimap<std::chrono::milliseconds, std::function<void()>> timers;
    std::chrono::milliseconds now{0};
    std::mutex queueing;
};

}  // namespace corvel_app::editor::tasks
