#pragma once
// Qt's global thread pool held while a check runs: Qt's raster engine hands pieces of a big draw
// to that pool and waits for them, which on a busy machine costs the drawing thread a turn of
// the scheduler for every piece. While held, the pool's one thread waits, so a draw that hands
// it a piece cannot finish until the hold gives up after `patience`; `nothing_waited` ends the
// hold and says whether it was let go before that, so no draw waited for the pool.
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>

namespace test_support {

class QtPoolHeld {
  public:
    explicit QtPoolHeld(int patience_ms = 3000) : pool_(*QThreadPool::globalInstance()) {
        threads_before_ = pool_.maxThreadCount();
        pool_.setMaxThreadCount(1);
        pool_.start([this, patience_ms] {
            started_.release();
            gave_up_ = !let_go_.tryAcquire(1, patience_ms);
        });
        // Running, not queued: a piece queued ahead of the hold would run at once.
        started_.acquire();
    }
    ~QtPoolHeld() { nothing_waited(); }
    QtPoolHeld(const QtPoolHeld&) = delete;
    QtPoolHeld& operator=(const QtPoolHeld&) = delete;

    bool nothing_waited() {
        if (!ended_) {
            ended_ = true;
            let_go_.release();
            pool_.waitForDone();
            pool_.setMaxThreadCount(threads_before_);
        }
        return !gave_up_;
    }

  private:
    QThreadPool& pool_;
    int threads_before_ = 0;
    QSemaphore started_, let_go_;
    std::atomic<bool> gave_up_{false};
    bool ended_ = false;
};

}  // namespace test_support
