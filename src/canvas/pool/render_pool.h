#pragma once
// The canvas render pool: threads of its own ("render-0", "render-1", ...) that take jobs first
// in, first out within three lanes: the help a frame waits for, then the tiles on screen, then
// the tiles kept behind the screen (the ring, the coarser level). A post of tiles wakes at most
// one thread, and none while a thread woken before is on its way; each thread that takes a job
// wakes the next while jobs wait. The help a frame waits for wakes a thread for each copy at
// once. Wakes go through a futex and never wait for the woken threads to run. Canvas tiles run
// here rather than in the pixel-work arena, so a tile never waits behind a filter and a filter
// never waits behind a screenful of tiles.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace canvas::pool {

// Threads for `cores` processors: two fewer than the cores, at least 2 and at most
// `most_render_threads`; 0 cores (unknown) counts as 4. A frame's tiles are few and short, and
// the worker pool's loops already have a thread for each core beside them: on 15 cores, 13 render
// threads made a Levels step slower than 6 did when quiet (10.3 against 9.0 ms), and beside a
// busy process on each core three times its quiet time where 6 made it 1.8 times, as every
// thread woken for a frame took a processor some other thread of the step was waiting for.
inline constexpr std::size_t most_render_threads = 6;
std::size_t render_thread_count(std::size_t cores);

class RenderPool {
  public:
    // Starts `threads` threads named `prefix` followed by their index from 0.
    RenderPool(std::size_t threads, const std::string& prefix);
    // Jobs not yet started are dropped; running ones finish first.
    ~RenderPool();
    // Drops the queued jobs, lets the running ones finish and ends the threads; later posts
    // do nothing. Safe to call more than once.
    void stop();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    // Queues `job` behind the jobs already waiting. Never waits for a thread to run.
    void post(std::function<void()> job);
    // Queues `job` ahead of the jobs waiting: for help the UI thread waits for in its frame.
    void post_ahead(std::function<void()> job);
    // Queues `job` behind every job of the other lanes: a thread takes it only when none of
    // those waits, so a tile off screen never takes a turn ahead of one on it.
    void post_behind(std::function<void()> job);
    // Queues `on_screen` as post and `behind` as post_behind would, in order, under one turn of
    // the lock and waking one thread: a thread that takes a job wakes the next while jobs wait,
    // so the poster pays for one wake-up, not for one a job.
    void post_many(std::vector<std::function<void()>> on_screen,
                   std::vector<std::function<void()>> behind);
    // Queues `n` runs of `job` ahead of the jobs waiting, as post_ahead would one after the
    // other, under one turn of the lock, and wakes a sleeping thread for each at once: the frame
    // waits for its help, and a chain of wakes, each woken thread waking the next, left the help
    // to one or two threads on a busy machine while every link waited for a processor.
    void post_ahead_copies(std::size_t n, const std::function<void()>& job);
    std::size_t thread_count() const { return threads_.size(); }
    // Jobs waiting for a thread.
    std::size_t queued() const;

  private:
    void run();
    // Runs `push` under the lock unless the pool stops, then wakes the threads wanted.
    template <class Push>
    void queue(Push&& push, bool all = false);
    // Under the lock, with jobs queued: how many threads to wake once the lock is let go. With
    // `all`, one for each job waiting beyond the threads woken before that have not yet come
    // back from their wait, as many as sleep; else one, and none while a thread woken before is
    // on its way, as that thread wakes the next as it takes its job (a frame's tiles woken all at
    // once took the window's processor from it). The wake is one futex call that returns at
    // once: a condition variable's signal waits until the threads it woke before have run, which
    // on a busy machine is a turn of the scheduler for each, and the poster is most often the
    // window's thread.
    std::uint32_t wakes_wanted_locked(bool all);
    void wake(std::uint32_t threads);

    mutable std::mutex lock_;
    std::deque<std::function<void()>> jobs_, behind_;
    std::size_t idle_ = 0;    // threads in their wait
    std::size_t waking_ = 0;  // wakes sent that no thread has come back from yet
    bool stopping_ = false;
    // Changed under the lock by every wake: a thread that saw it before going to sleep and finds
    // it changed does not sleep.
    std::atomic<std::uint32_t> wakes_{0};
    std::vector<std::thread> threads_;
};

// The process's canvas pool, built on first use with render_thread_count(the usable cores);
// none when no thread could be started (then every canvas renders on its own thread).
RenderPool* canvas_render_pool();

}  // namespace canvas::pool
