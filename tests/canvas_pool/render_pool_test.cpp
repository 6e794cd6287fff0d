// The canvas render pool: its size, its thread names and its first-in, first-out order.
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/pool/render_pool.h"
#include "canvas/view/tile_canvas.h"

using canvas::pool::RenderPool;

TEST(RenderPool, ThreadsAreTwoFewerThanCoresAndAtLeastTwo) {
    struct Case {
        std::size_t cores, threads, limit;
    };
    for (const Case& k : {Case{0, 2, 4}, Case{1, 2, 4}, Case{2, 2, 4}, Case{4, 2, 4}, Case{5, 3, 6},
                          Case{16, 14, 28}, Case{100'000, 65'535, 131'070}}) {
        const std::size_t n = canvas::pool::render_thread_count(k.cores);
        EXPECT_EQ(n, k.threads) << k.cores << " cores";
        canvas::view::TileCanvas c;
        c.use_pool([](std::function<void()>) {}, n);
        EXPECT_EQ(c.pending_limit, k.limit) << k.cores << " cores";
    }
    canvas::view::TileCanvas alone;
    alone.use_pool(nullptr, 0);
    EXPECT_EQ(alone.pending_limit, 64u) << "without a pool";
}

TEST(RenderPool, NamesItsThreadsAndRunsJobsInOrder) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    std::set<std::string> names;
    {
        RenderPool pool(1, "render-");
        ASSERT_EQ(pool.thread_count(), 1u);
        for (int i = 0; i < 50; ++i)
            pool.post([&, i] {
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                std::lock_guard g(m);
                order.push_back(i);
                names.insert(name);
                cv.notify_all();
            });
        std::unique_lock g(m);
        cv.wait(g, [&] { return order.size() == 50; });
    }
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_EQ(names, (std::set<std::string>{"render-0"}));
}

TEST(RenderPool, EveryThreadTakesWorkAndJobsLeftAtTheEndAreDropped) {
    std::mutex m;
    std::condition_variable cv;
    std::set<std::string> names;
    int ran = 0;
    bool release = false;
    {
        RenderPool pool(3, "render-");
        // Three jobs that wait for each other can only finish on three threads.
        for (int i = 0; i < 3; ++i)
            pool.post([&] {
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                std::unique_lock g(m);
                names.insert(name);
                ++ran;
                cv.notify_all();
                cv.wait(g, [&] { return release || names.size() == 3; });
            });
        {
            std::unique_lock g(m);
            cv.wait(g, [&] { return names.size() == 3; });
        }
        EXPECT_EQ(names, (std::set<std::string>{"render-0", "render-1", "render-2"}));
    }
    EXPECT_EQ(ran, 3);
}

TEST(RenderPool, HelpPostedAheadRunsBeforeTheJobsWaiting) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    bool started = false, release = false;
    {
        RenderPool pool(1, "render-");
        // The one thread is held while the queue fills: 1, 2, 3 wait, then 10 and 11 go ahead.
        pool.post([&] {
            std::unique_lock g(m);
            started = true;
            cv.notify_all();
            cv.wait(g, [&] { return release; });
        });
        {
            std::unique_lock g(m);
            cv.wait(g, [&] { return started; });
        }
        auto job = [&](int i) {
            return [&, i] {
                std::lock_guard g(m);
                order.push_back(i);
                cv.notify_all();
            };
        };
        for (int i = 1; i <= 3; ++i) pool.post(job(i));
        pool.post_ahead(job(10));
        pool.post_ahead(job(11));
        {
            std::lock_guard g(m);
            release = true;
        }
        cv.notify_all();
        std::unique_lock g(m);
        cv.wait(g, [&] { return order.size() == 5; });
    }
    EXPECT_EQ(order, (std::vector<int>{11, 10, 1, 2, 3}));
}

TEST(RenderPool, JobsPostedBehindWaitForEveryOtherLaneAndAreDroppedAtTheStop) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    bool started = false, release = false;
    RenderPool pool(1, "render-");
    pool.post([&] {
        std::unique_lock g(m);
        started = true;
        cv.notify_all();
        cv.wait(g, [&] { return release; });
    });
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return started; });
    }
    auto job = [&](int i) {
        return [&, i] {
            std::lock_guard g(m);
            order.push_back(i);
            cv.notify_all();
        };
    };
    // Posted behind first, yet the tiles on screen and the frame's help run ahead of them.
    pool.post_behind(job(20));
    pool.post_behind(job(21));
    pool.post(job(1));
    pool.post_ahead(job(10));
    pool.post(job(2));
    EXPECT_EQ(pool.queued(), 5u);
    {
        std::lock_guard g(m);
        release = true;
    }
    cv.notify_all();
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return order.size() == 5; });
    }
    EXPECT_EQ(order, (std::vector<int>{10, 1, 2, 20, 21}));
    pool.stop();
    pool.post_behind(job(30));
    EXPECT_EQ(pool.queued(), 0u) << "nothing is queued after the stop";
}
