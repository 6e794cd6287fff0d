#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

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

}  // namespace
