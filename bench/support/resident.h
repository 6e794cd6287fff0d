#pragma once
// The process's resident memory as Linux reports it, for the benchmarks that weigh memory beside
// time: the present size (VmRSS) and the peak (VmHWM), which writing "5" to clear_refs sets back
// to the present size, so a peak read afterwards belongs to the work since.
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

}  // namespace bench_support
