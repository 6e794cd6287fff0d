#pragma once
// A generated load beside a measured road: processes of their own that keep every core busy at
// the ordinary OS priority, as other programs' builds on the same machine do. The road's rows
// run once unloaded and once under it, in the same run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace bench_support {

class BusyLoad {
  public:
    // `per_core` busy processes for each core.
    explicit BusyLoad(unsigned per_core = 2) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores * per_core; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Only spinning here: the parent's threads and locks are not this child's.
                volatile unsigned long x = 0;
                for (;;) x = x + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
        // The scheduler spreads them before the first measure.
        ::usleep(300'000);
    }
    ~BusyLoad() {
        for (const pid_t pid : children_) ::kill(pid, SIGKILL);
        for (const pid_t pid : children_) ::waitpid(pid, nullptr, 0);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    std::size_t processes() const { return children_.size(); }

  private:
    std::vector<pid_t> children_;
};

// The one-minute load average, or -1.
inline double load_average() {
    double l[1];
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

}  // namespace bench_support
