#pragma once
// A clock the test moves by hand: what was scheduled runs in time order as the test advances
// past it, so timed views (toasts, their layer) are tested without waiting.
#include <chrono>
#include <functional>
#include <map>
#include <utility>

namespace test_support {

struct FakeClock {
    std::chrono::milliseconds now{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> tasks;
    // Runs `fn` once `delay` after the clock's present.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            tasks.emplace(now + delay, std::move(fn));
        };
    }
    void advance(std::chrono::milliseconds d) {
        const auto end = now + d;
        while (!tasks.empty() && tasks.begin()->first <= end) {
            auto node = tasks.extract(tasks.begin());
            now = node.key();
            node.mapped()();
        }
        now = end;
    }
};

}  // namespace test_support
