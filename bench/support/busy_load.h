#pragma once
// A generated load beside a measured road: processes of their own that keep every core this
// process may run on busy at the ordinary OS priority, as other programs' builds on the same
// machine do. The road's rows run once unloaded and once under it, in the same run.
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/pool.h"

extern char** environ;

namespace bench_support {

class BusyLoad {
  public:
    // `per_core` busy processes for each core.
    explicit BusyLoad(unsigned per_core = 2) {
        const unsigned cores = unsigned(common::usable_cores());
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

// A build beside, as one process: a child of busy threads (one a core, or more) at the ordinary OS
// priority. The child is this program started again (a fresh process, so its threads are its
// own), which `BusyThreads::serve_if_child` turns into the load before main. It can be held and
// let go, so a row can measure each step with and without it, one after the other, in the same
// window.
class BusyThreads {
  public:
    static constexpr const char* variable = "LUMARA_BENCH_BUSY_THREADS";

    // `per_core` busy threads for each core. With `own_session` the child starts a session of
    // its own, as a build in another terminal: the kernel's autogroup then shares the cores
    // between the two sessions first.
    explicit BusyThreads(unsigned per_core = 1, bool own_session = false) {
        const unsigned cores = unsigned(common::usable_cores()) * per_core;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, variable, std::strlen(variable)) != 0) env.emplace_back(*e);
        env.push_back(std::string(variable) + "=" + std::to_string(cores) + ":" +
                      std::to_string(::getpid()));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        if (own_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        if (::posix_spawn(&pid_, "/proc/self/exe", nullptr, &attr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attr);
        threads_ = pid_ > 0 ? cores : 0;
        // The scheduler spreads them before the first measure.
        ::usleep(300'000);
    }
    ~BusyThreads() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

    // Holds every thread of the load, or lets them all go again.
    void hold(bool held) {
        if (pid_ > 0) ::kill(pid_, held ? SIGSTOP : SIGCONT);
    }
    unsigned threads() const { return threads_; }

    // In the child (the variable set: "threads:parent"), spins that many threads until the
    // parent ends; else returns.
    static void serve_if_child() {
        const char* n = std::getenv(variable);
        if (!n) return;
        // A parent that crashed takes its load with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char* colon = std::strchr(n, ':');
        if (!colon || ::getppid() != pid_t(std::atol(colon + 1))) std::_Exit(0);
        const unsigned count = unsigned(std::max(1, std::atoi(n)));
        std::vector<std::thread> spinning;
        for (unsigned i = 0; i < count; ++i)
            spinning.emplace_back([] {
                volatile unsigned long x = 0;
                for (;;) x = x + 1;
            });
        for (std::thread& t : spinning) t.join();
    }

  private:
    pid_t pid_ = -1;
    unsigned threads_ = 0;
};

// The one-minute load average, or -1.
inline double load_average() {
    double l[1];
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

}  // namespace bench_support
