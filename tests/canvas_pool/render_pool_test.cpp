// The canvas render pool: its size, its thread names and the order of its lanes.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/pool/render_pool.h"
#include "canvas/view/tile_canvas.h"

using canvas::pool::RenderPool;

TEST(RenderPool, ThreadsAreTwoFewerThanCoresAtLeastTwoAndAtMostSix) {
    struct Case {
        std::size_t cores, threads, limit;
    };
    for (const Case& k : {Case{0, 2, 4}, Case{1, 2, 4}, Case{2, 2, 4}, Case{4, 2, 4}, Case{5, 3, 6},
                          Case{7, 5, 10}, Case{8, 6, 12}, Case{16, 6, 12}, Case{100'000, 6, 12}}) {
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

// A pool of one thread, held by its first job while the test fills the lanes; each job posted
// through job() notes its number when it runs.
struct HeldPool {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    bool started = false, release = false;
    RenderPool pool{1, "render-"};

    HeldPool() {
        pool.post([this] {
            std::unique_lock g(m);
            started = true;
            cv.notify_all();
            cv.wait(g, [this] { return release; });
        });
        std::unique_lock g(m);
        cv.wait(g, [this] { return started; });
    }
    std::function<void()> job(int i) {
        return [this, i] {
            std::lock_guard g(m);
            order.push_back(i);
            cv.notify_all();
        };
    }
    // Lets the thread go and waits until `n` jobs have run.
    std::vector<int> run(std::size_t n) {
        {
            std::lock_guard g(m);
            release = true;
        }
        cv.notify_all();
        std::unique_lock g(m);
        cv.wait(g, [&] { return order.size() == n; });
        return order;
    }
};

TEST(RenderPool, HelpPostedAheadRunsBeforeTheJobsWaiting) {
    HeldPool held;
    // The one thread is held while the queue fills: 1, 2, 3 wait, then 10 and 11 go ahead.
    for (int i = 1; i <= 3; ++i) held.pool.post(held.job(i));
    held.pool.post_ahead(held.job(10));
    held.pool.post_ahead(held.job(11));
    // Copies of one helper go ahead as the same number of posts ahead would.
    held.pool.post_ahead_copies(2, held.job(12));
    held.pool.post_ahead_copies(0, held.job(13));
    EXPECT_EQ(held.run(7), (std::vector<int>{12, 12, 11, 10, 1, 2, 3}));
}

TEST(RenderPool, JobsPostedTogetherTakeTheirLanesInOrderAndEveryThreadJoinsIn) {
    {
        HeldPool held;
        held.pool.post_behind(held.job(20));
        held.pool.post(held.job(1));
        held.pool.post_many({held.job(2), held.job(3)}, {held.job(21), held.job(22)});
        held.pool.post_many({}, {});
        EXPECT_EQ(held.pool.queued(), 6u);
        EXPECT_EQ(held.run(6), (std::vector<int>{1, 2, 3, 20, 21, 22}));
    }
}

// Four jobs that wait for each other, posted together or one after another in quick succession:
// they finish only when every thread joins in, so no way of posting may leave a thread asleep
// while jobs wait (a post that wakes nobody because a thread woken before is on its way relies
// on that thread waking the next).
TEST(RenderPool, JobsThatMeetEachOtherAllRunHoweverTheyArePosted) {
    using Jobs = std::vector<std::function<void()>>;
    const std::vector<std::pair<const char*, std::function<void(RenderPool&, Jobs)>>> ways = {
        {"together", [](RenderPool& p, Jobs j) { p.post_many(std::move(j), {}); }},
        {"one by one",
         [](RenderPool& p, Jobs j) {
             p.post(std::move(j[0]));
             p.post_ahead(std::move(j[1]));
             p.post_behind(std::move(j[2]));
             p.post_many({}, {std::move(j[3])});
         }},
        {"as copies", [](RenderPool& p, Jobs j) { p.post_ahead_copies(4, j[0]); }},
    };
    for (const auto& [name, post] : ways) {
        SCOPED_TRACE(name);
        std::mutex m;
        std::condition_variable cv;
        int running = 0, ran = 0;
        bool all_met = false;
        {
            RenderPool pool(4, "render-");
            Jobs jobs;
            for (int i = 0; i < 4; ++i)
                jobs.push_back([&] {
                    std::unique_lock g(m);
                    ++running;
                    cv.notify_all();
                    cv.wait(g, [&] { return running == 4 || all_met; });
                    ++ran;
                });
            // Let the threads start and park: a thread not yet waiting would take a job unwoken.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            post(pool, std::move(jobs));
            std::unique_lock g(m);
            // A guard against a hang, not a measure: the four meet at once when it works.
            all_met = cv.wait_for(g, std::chrono::seconds(20), [&] { return running == 4; });
            EXPECT_TRUE(all_met) << running << " of the 4 jobs started";
            all_met = true;
            cv.notify_all();
        }
        EXPECT_EQ(ran, 4);
    }
}

// Bursts of short jobs from several threads at once, with pauses in which the pool's threads
// park again: every job runs. A wake lost between a post and a thread that goes to sleep would
// leave jobs queued with every thread asleep.
TEST(RenderPool, EveryJobOfManyBurstsFromSeveralThreadsRuns) {
    constexpr int posters = 3, bursts = 40, per_burst = 6;
    constexpr int total = posters * bursts * per_burst;
    std::mutex m;
    std::condition_variable cv;
    int ran = 0;
    RenderPool pool(4, "render-");
    const auto job = [&] {
        std::lock_guard g(m);
        if (++ran == total) cv.notify_all();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < posters; ++t)
        threads.emplace_back([&, t] {
            for (int b = 0; b < bursts; ++b) {
                for (int i = 0; i < per_burst; ++i) {
                    switch ((b + i + t) % 4) {
                        case 0:
                            pool.post(job);
                            break;
                        case 1:
                            pool.post_ahead(job);
                            break;
                        case 2:
                            pool.post_behind(job);
                            break;
                        default:
                            pool.post_many({job}, {});
                            break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (b % 5)));
            }
        });
    for (std::thread& t : threads) t.join();
    std::unique_lock g(m);
    // A guard against a hang, not a measure.
    EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(20), [&] { return ran == total; }))
        << ran << " of the " << total << " jobs ran";
}

TEST(RenderPool, JobsPostedBehindWaitForEveryOtherLaneAndAreDroppedAtTheStop) {
    HeldPool held;
    // Posted behind first, yet the tiles on screen and the frame's help run ahead of them.
    held.pool.post_behind(held.job(20));
    held.pool.post_behind(held.job(21));
    held.pool.post(held.job(1));
    held.pool.post_ahead(held.job(10));
    held.pool.post(held.job(2));
    EXPECT_EQ(held.pool.queued(), 5u);
    EXPECT_EQ(held.run(5), (std::vector<int>{10, 1, 2, 20, 21}));
    held.pool.stop();
    held.pool.post_behind(held.job(30));
    EXPECT_EQ(held.pool.queued(), 0u) << "nothing is queued after the stop";
}
