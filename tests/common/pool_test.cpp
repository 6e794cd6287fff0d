#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/pool.h"

namespace {

// Sets the pool's thread count for a scope, and the machine's again after it.
struct Threads {
    explicit Threads(std::size_t n) { common::set_worker_count(n); }
    ~Threads() { common::set_worker_count(0); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

// A process held to fewer processors (`taskset`, a container's cpuset) sizes its pools for those,
// not for the machine's: on a thread held to one processor, and on one held to all it may use.
TEST(ParallelLoops, TheCoresCountedAreTheOnesTheProcessMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(common::usable_cores(), std::size_t(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    std::size_t held = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0) held = common::usable_cores();
    }).join();
    EXPECT_EQ(held, 1u);

    Threads machine(0);
    EXPECT_EQ(common::worker_count(), common::usable_cores());
}

// Loops of every shape the callers give, at every thread count: each index exactly once, in
// chunks that do not overlap, and no more threads than the count allows.
TEST(ParallelLoops, EveryIndexRunsOnceOnAtMostTheGivenThreads) {
    for (const std::size_t threads :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(0), std::size_t(40)}) {
        const Threads scope(threads);
        for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(47),
                                    std::size_t(48), std::size_t(100'003)}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", n " + std::to_string(n));
            std::vector<std::atomic<int>> hits(n);
            std::mutex m;
            std::set<std::thread::id> ran_on;
            common::parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
                ASSERT_LT(b, e);
                ASSERT_LE(e, n);
                for (std::size_t i = b; i < e; ++i) hits[i]++;
                std::lock_guard lock(m);
                ran_on.insert(std::this_thread::get_id());
            });
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(hits[i].load(), 1) << i;
            EXPECT_LE(ran_on.size(), common::worker_count());
            if (common::worker_count() == 1 && n > 0) {
                EXPECT_EQ(ran_on, std::set<std::thread::id>{std::this_thread::get_id()});
            }
        }
    }
}

// A loop inside a loop's items, two and three deep, interactive and background, with as many
// threads as items or far fewer: nothing waits for a thread that never comes.
TEST(ParallelLoops, NestedLoopsFinishWholeAtEveryDepthAndPriority) {
    for (const std::size_t threads : {std::size_t(2), std::size_t(0)}) {
        const Threads scope(threads);
        for (const common::Priority p :
             {common::Priority::interactive, common::Priority::background}) {
            for (const int depth : {2, 3}) {
                SCOPED_TRACE("threads " + std::to_string(threads) + ", depth " +
                             std::to_string(depth) + ", priority " + std::to_string(int(p)));
                const common::PriorityScope as(p);
                std::atomic<std::int64_t> sum{0};
                std::atomic<bool> alike{true};
                const std::function<void(int, std::int64_t)> level = [&](int d, std::int64_t base) {
                    common::parallel_for(16, [&](std::size_t i) {
                        if (common::current_priority() != p) alike = false;
                        const std::int64_t at = base * 16 + std::int64_t(i);
                        if (d == 1)
                            sum += at;
                        else
                            level(d - 1, at);
                    });
                };
                level(depth, 0);
                const std::int64_t count = depth == 2 ? 256 : 4096;
                EXPECT_EQ(sum.load(), count * (count - 1) / 2);
                EXPECT_TRUE(alike.load());
            }
        }
    }
}

// A throwing item: the caller gets that exception, the loop takes no chunk after a thread
// saw the throw, and the pool runs the next loop whole.
TEST(ParallelLoops, AThrowReachesTheCallerStopsTheLoopAndLeavesThePoolWhole) {
    struct Throwing {
        const char* name;
        bool nested;
        std::function<bool(std::size_t)> throws_at;
    };
    const std::vector<Throwing> table = {
        {"the first index", false, [](std::size_t i) { return i == 0; }},
        {"the last index", false, [](std::size_t i) { return i == 9'999; }},
        {"every index", false, [](std::size_t) { return true; }},
        {"an inner loop's index", true, [](std::size_t i) { return i == 7; }},
    };
    const Threads scope(4);
    for (const Throwing& t : table) {
        SCOPED_TRACE(t.name);
        std::atomic<int> chunks{0};
        const auto item = [&](std::size_t i) {
            if (t.throws_at(i)) throw std::runtime_error("item " + std::to_string(i));
        };
        try {
            common::parallel_for_chunks(10'000, [&](std::size_t b, std::size_t e) {
                ++chunks;
                for (std::size_t i = b; i < e; ++i) {
                    if (t.nested)
                        common::parallel_for(20, [&](std::size_t j) { item(i * 20 + j); });
                    else
                        item(i);
                }
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("item ", 0), 0u) << e.what();
        }
        // Each thread throws at its first chunk, and none takes another once it threw.
        if (t.name == std::string("every index")) {
            EXPECT_LE(chunks.load(), 4);
        }
        std::vector<std::atomic<int>> hits(5000);
        common::parallel_for(hits.size(), [&](std::size_t i) { hits[i]++; });
        for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    }
}

// Many threads starting loops at once, of both priorities and every size, some nested: each
// loop runs whole, none is lost or run twice, none waits for ever.
TEST(ParallelLoops, LoopsStartedFromManyThreadsAtOnceEachRunWhole) {
    constexpr int starters = 12, loops = 300;
    std::atomic<std::int64_t> sum{0}, expected{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < starters; ++t)
        ts.emplace_back([&, t] {
            const common::PriorityScope as(t % 3 == 0 ? common::Priority::background
                                                      : common::Priority::interactive);
            for (int k = 0; k < loops; ++k) {
                const std::size_t n = std::size_t(1 + (k * 37 + t * 11) % 200);
                if (k % 10 == 0) {
                    common::parallel_for(4, [&](std::size_t) {
                        common::parallel_for(n, [&](std::size_t i) { sum += std::int64_t(i); });
                    });
                    expected += 4 * std::int64_t(n * (n - 1) / 2);
                } else {
                    common::parallel_for(n, [&](std::size_t i) { sum += std::int64_t(i); });
                    expected += std::int64_t(n * (n - 1) / 2);
                }
            }
        });
    for (std::thread& t : ts) t.join();
    EXPECT_EQ(sum.load(), expected.load());
}

// A background task still starting parallel work while the process ends (the exit waits for
// it) meets a pool that is still there.
TEST(ParallelLoopsDeathTest, ABackgroundLoopAtExitEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> started{false};
            common::spawn_background(
                [&started] {
                    for (int k = 0; k < 2000; ++k) {
                        common::parallel_for(64, [](std::size_t) {});
                        started = true;
                    }
                },
                common::Priority::background);
            while (!started) std::this_thread::yield();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
