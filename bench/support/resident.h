#pragma once
// The process's resident memory as Linux reports it, for the benchmarks that weigh memory beside
// time: the present size (VmRSS) and the peak (VmHWM), which writing "5" to clear_refs sets back
// to the present size, so a peak read afterwards belongs to the work since.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace bench_support {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 where the field is missing.
inline std::uint64_t status_kib(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::strlen(field)));
    return 0;
}
inline std::uint64_t resident_kib() {
    return status_kib("VmRSS:");
}
inline std::uint64_t peak_resident_kib() {
    return status_kib("VmHWM:");
}

// Starts the peak again from the present resident size.
inline void reset_peak_resident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// `work()` run in a child process of its own, so that its peak is its own; its figures (a
// trivially copyable struct) come back through a pipe, value-initialised when the child died.
template <class Figures, class Work>
Figures in_child(Work&& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const Figures f = work();
        (void)!::write(fds[1], &f, sizeof f);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figures f;
    if (::read(fds[0], &f, sizeof f) != ssize_t(sizeof f)) f = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return f;
}

}  // namespace bench_support
