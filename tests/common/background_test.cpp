#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/pool.h"

namespace {

// Waits until `done` reaches `n` (tests end long before the 30 s limit when the queue works).
void wait_for(std::atomic<int>& done, int n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (done.load() < n && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BackgroundQueue, StartsTasksInTheOrderTheyCame) {
    ASSERT_GE(common::background_thread_count(), 2u);
    // Hold all threads of the queue but one, so the numbered tasks queued next run one after
    // another on the free thread, in the order they came.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> held{0}, done{0};
    const int threads = int(common::background_thread_count()) - 1;
    for (int i = 0; i < threads; ++i)
        common::spawn_background([&] {
            ++held;
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
            ++done;
        });
    wait_for(held, threads);
    std::vector<int> started;
    std::mutex order;
    for (int i = 0; i < 50; ++i)
        common::spawn_background([&, i] {
            {
                std::lock_guard lock(order);
                started.push_back(i);
            }
            ++done;
        });
    wait_for(done, 50);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    wait_for(done, threads + 50);
    ASSERT_EQ(started.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(started[i], i);
}

TEST(BackgroundQueue, RunsBesideTheArenaWithoutTakingItsSlots) {
    // A background task that runs parallel work itself must not deadlock the arena.
    std::atomic<int> done{0};
    std::atomic<long> sum{0};
    for (int t = 0; t < 4; ++t)
        common::spawn_background([&] {
            common::parallel_for(1000, [&](std::size_t i) { sum += long(i); });
            ++done;
        });
    wait_for(done, 4);
    EXPECT_EQ(sum.load(), 4L * 999 * 1000 / 2);
}

// The OS priority (nice) of the calling thread.
int own_nice() {
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

// Holds every thread of a queue until released. The release waits until every held task has
// left the gate, which lives on the test's stack.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> held{0}, left{0};
    void hold(common::Priority p) {
        const int n = int(common::background_thread_count(p));
        for (int i = 0; i < n; ++i)
            common::spawn_background(
                [this] {
                    ++held;
                    {
                        std::unique_lock lock(m);
                        cv.wait(lock, [&] { return open; });
                    }
                    ++left;
                },
                p);
        wait_for(held, n);
    }
    void release() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
        wait_for(left, held.load());
    }
};

TEST(BackgroundQueue, InteractiveTasksOvertakeQueuedBackgroundOnes) {
    // Every background thread busy and a backlog behind them: a task the window waits for still
    // starts at once, and the backlog runs after it.
    Gate gate;
    gate.hold(common::Priority::background);
    std::atomic<int> backlog{0}, interactive{0};
    std::vector<int> order;
    std::mutex order_lock;
    for (int i = 0; i < 20; ++i)
        common::spawn_background(
            [&, i] {
                std::lock_guard lock(order_lock);
                order.push_back(i);
                ++backlog;
            },
            common::Priority::background);
    common::spawn_background([&] { ++interactive; });
    wait_for(interactive, 1);
    EXPECT_EQ(interactive.load(), 1);
    EXPECT_EQ(backlog.load(), 0);
    gate.release();
    wait_for(backlog, 20);
    std::lock_guard lock(order_lock);
    ASSERT_EQ(order.size(), 20u);
    // Every task of the backlog ran once. The order they finish in is the threads' to choose:
    // a niced thread that took the second task may be put off until the other did the rest.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 20; ++k) EXPECT_EQ(sorted[k], k);
}

TEST(BackgroundQueue, PriorityFollowsTheWorkIntoItsThreadsAndParallelChunks) {
    // What each kind of task sees of itself: its priority, on its own thread and in every chunk
    // of the parallel work it starts (on the arena's threads), and its thread's OS priority.
    struct Seen {
        common::Priority task = common::Priority::interactive;
        bool chunks_alike = true;
        int nice = 0;
        long sum = 0;
    };
    const int process_nice = ::getpriority(PRIO_PROCESS, 0);
    for (const common::Priority p : {common::Priority::interactive, common::Priority::background}) {
        SCOPED_TRACE(int(p));
        Seen seen;
        std::atomic<int> done{0};
        common::spawn_background(
            [&] {
                seen.task = common::current_priority();
                seen.nice = own_nice();
                std::atomic<long> sum{0};
                std::atomic<bool> alike{true};
                common::parallel_for(20000, [&](std::size_t i) {
                    if (common::current_priority() != p) alike = false;
                    sum += long(i);
                });
                seen.sum = sum;
                seen.chunks_alike = alike;
                ++done;
            },
            p);
        wait_for(done, 1);
        ASSERT_EQ(done.load(), 1);
        EXPECT_EQ(seen.task, p);
        EXPECT_TRUE(seen.chunks_alike);
        EXPECT_EQ(seen.sum, 19999L * 20000 / 2);
        if (p == common::Priority::background) {
            EXPECT_EQ(seen.nice, std::min(19, process_nice + common::background_nice));
        } else {
            EXPECT_EQ(seen.nice, process_nice);
        }
    }
    // The window's thread is interactive, and a scope marks it otherwise only while it lasts.
    EXPECT_EQ(common::current_priority(), common::Priority::interactive);
    {
        common::PriorityScope scope(common::Priority::background);
        EXPECT_EQ(common::current_priority(), common::Priority::background);
    }
    EXPECT_EQ(common::current_priority(), common::Priority::interactive);
}

TEST(BackgroundParallelWork, NestedAndSideBySideJobsAllFinishWithEveryIndexOnce) {
    // Background jobs inside background chunks, several at once, at every thread count: no
    // deadlock, and each index exactly once.
    for (const std::size_t threads : {std::size_t(1), std::size_t(2), std::size_t(0)}) {
        SCOPED_TRACE(threads);
        common::set_worker_count(threads);
        std::atomic<int> done{0};
        std::atomic<long> sum{0};
        for (int t = 0; t < 6; ++t)
            common::spawn_background(
                [&] {
                    common::parallel_for(40, [&](std::size_t i) {
                        common::parallel_for(50, [&](std::size_t j) { sum += long(i * 50 + j); });
                    });
                    ++done;
                },
                t % 2 ? common::Priority::background : common::Priority::interactive);
        wait_for(done, 6);
        EXPECT_EQ(done.load(), 6);
        EXPECT_EQ(sum.load(), 6L * 1999 * 2000 / 2);
    }
    common::set_worker_count(0);
}

TEST(BackgroundParallelWork, ManySmallJobsFromManyThreadsEachRunWhole) {
    // Jobs of two chunks, thousands of them from several background threads at once: each runs
    // whole, none is lost or run twice.
    std::atomic<long> sum{0};
    std::vector<std::thread> starters;
    for (int t = 0; t < 6; ++t)
        starters.emplace_back([&] {
            const common::PriorityScope scope(common::Priority::background);
            for (int k = 0; k < 3000; ++k)
                common::parallel_for(2, [&](std::size_t i) { sum += long(i) + 1; });
        });
    for (std::thread& t : starters) t.join();
    EXPECT_EQ(sum.load(), 6L * 3000 * 3);
}

// The interactive roads that hold background work back while they last. `run` calls `last`
// as the last thing inside the road (from each chunk of parallel work).
struct Road {
    const char* name;
    std::function<void(std::chrono::milliseconds, const std::function<void()>& last)> run;
};
std::vector<Road> roads() {
    return {
        {"a road's scope",
         [](std::chrono::milliseconds d, const std::function<void()>& last) {
             const common::InteractiveRoad road;
             std::this_thread::sleep_for(d);
             last();
         }},
        {"interactive parallel work",
         [](std::chrono::milliseconds d, const std::function<void()>& last) {
             common::parallel_for(4, [&](std::size_t) {
                 std::this_thread::sleep_for(d);
                 last();
             });
         }},
    };
}

TEST(InteractiveRoad, ABackgroundTaskPostedDuringARoadStartsAfterIt) {
    using Clock = std::chrono::steady_clock;
    for (const Road& r : roads()) {
        SCOPED_TRACE(r.name);
        std::atomic<bool> started{false};
        Clock::time_point began{}, ended{};
        std::mutex ended_lock;
        std::atomic<int> done{0};
        std::thread road([&] {
            r.run(std::chrono::milliseconds(150), [&] {
                std::lock_guard lock(ended_lock);
                ended = std::max(ended, Clock::now());
            });
        });
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (!common::background_held() && Clock::now() < limit) std::this_thread::yield();
        const bool held = common::background_held();
        common::spawn_background(
            [&] {
                began = Clock::now();
                started = true;
                ++done;
            },
            common::Priority::background, common::Start::after_roads);
        // An interactive task meanwhile is not held, nor a background one the window waits to
        // show (a preview's full run).
        std::atomic<int> interactive{0}, shown_next{0};
        common::spawn_background([&] { ++interactive; });
        common::spawn_background([&] { ++shown_next; }, common::Priority::background);
        wait_for(interactive, 1);
        wait_for(shown_next, 1);
        EXPECT_EQ(shown_next.load(), 1);
        EXPECT_FALSE(started.load());
        road.join();
        ASSERT_TRUE(held);
        wait_for(done, 1);
        ASSERT_EQ(done.load(), 1);
        EXPECT_GE(began, ended);
        EXPECT_FALSE(common::background_held());
    }
}

TEST(InteractiveRoad, ATaskItHoldsStartsAtOnceWhenTheWindowWaitsForIt) {
    // The window waiting for a background task (a journal written now) never waits out a road.
    const common::InteractiveRoad road;
    std::atomic<int> done{0};
    common::spawn_background([&] { ++done; }, common::Priority::background,
                             common::Start::after_roads);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(done.load(), 0);
    const auto asked = std::chrono::steady_clock::now();
    const common::AwaitingBackground waiting;
    wait_for(done, 1);
    EXPECT_EQ(done.load(), 1);
    // Held, it would have started only at the hold's limit, 0.4 s after it was posted.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
}

}  // namespace
