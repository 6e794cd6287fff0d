#pragma once
// GIMP 2.10 as a baseline beside our own work, where it is installed: a Script-Fu program run by
// gimp-console in batch mode, its wall time and the peak resident memory of its processes. GIMP
// runs with a home of its own (made once, then kept for the run), so that its first start's
// profile making is not measured and the user's profile is never touched. What a baseline
// costs is the difference of two runs: the work with the file loaded, less the load alone, or
// the load less an idle start.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench_support {

struct GimpRun {
    double seconds = 0;
    double peak_mib = 0;  // the peak resident size of GIMP and its plug-ins
    // With a loader named: the resident size just before that plug-in first ran, and the peak
    // from then on. GIMP's start has a peak of its own, above what it holds once idle, which an
    // idle start's peak would wrongly take off a load's; none (-1) where the plug-in never ran.
    double loader_base_mib = -1, loader_peak_mib = -1;
    double loader_growth_mib() const {
        return loader_peak_mib < 0 ? -1 : loader_peak_mib - loader_base_mib;
    }
};

inline const char* gimp_console() {
    static const char* const path = [] {
        for (const char* p : {"/usr/bin/gimp-console-2.10", "/usr/bin/gimp-console"})
            if (::access(p, X_OK) == 0) return p;
        return static_cast<const char*>(nullptr);
    }();
    return path;
}

// A file name as a Script-Fu string.
inline std::string gimp_string(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The resident bytes of process `root` and all its descendants now (GIMP's plug-ins are
// processes of their own), read from /proc; `seen`, when given, tells whether a process whose
// command is `command` is among them.
inline std::uint64_t tree_resident_bytes(pid_t root, const std::string& command = {},
                                         bool* seen = nullptr) {
    std::map<pid_t, std::pair<pid_t, std::uint64_t>> procs;  // pid: parent, resident pages
    std::map<pid_t, bool> named;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(entry.path() / "stat");
        std::string line;
        if (!std::getline(f, line)) continue;
        // After the command's closing parenthesis: state, parent, then 20 more fields to the
        // resident page count.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        const auto open = line.find('(');
        if (!command.empty() && open != std::string::npos && open < close)
            named[pid_t(std::stol(name))] = line.compare(open + 1, close - open - 1, command) == 0;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        std::string skip;
        for (int i = 0; i < 19; ++i) rest >> skip;
        long pages = 0;
        rest >> pages;
        procs[pid_t(std::stol(name))] = {pid_t(parent), std::uint64_t(std::max(0L, pages))};
    }
    const auto under = [&](pid_t p) {
        for (int depth = 0; depth < 64 && p > 1; ++depth) {
            if (p == root) return true;
            const auto it = procs.find(p);
            if (it == procs.end()) return false;
            p = it->second.first;
        }
        return false;
    };
    std::uint64_t pages = 0;
    if (seen) *seen = false;
    for (const auto& [pid, info] : procs)
        if (under(pid)) {
            pages += info.second;
            if (seen && named[pid]) *seen = true;
        }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// Runs `script` (then a quit) in a fresh GIMP process; none without GIMP or when it fails.
// The peak is that of GIMP and its plug-ins together, sampled every 10 ms; `loader` names the
// plug-in process (as /proc names it, "file-psd") whose run the loader fields measure.
inline std::optional<GimpRun> run_gimp_batch(const std::string& script,
                                             const std::string& loader = {}) {
    const char* gimp = gimp_console();
    if (!gimp) return std::nullopt;
    static const std::string home = [] {
        const auto dir = std::filesystem::temp_directory_path() / "lumara-bench-gimp-home";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    // Everything the child needs is made before the fork: this process has threads, and the
    // child may only call what is safe between fork and exec.
    std::vector<std::string> args = {gimp, "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"};
    std::vector<std::string> env = {"HOME=" + home};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execve(gimp, argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    std::uint64_t peak = 0, before_loader = 0, loader_peak = 0;
    bool loader_ran = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return std::nullopt;
        bool seen = false;
        const std::uint64_t now = tree_resident_bytes(pid, loader, &seen);
        peak = std::max(peak, now);
        loader_ran = loader_ran || seen;
        if (loader_ran)
            loader_peak = std::max(loader_peak, now);
        else
            before_loader = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    GimpRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peak_mib = double(peak) / double(1 << 20);
    if (loader_ran) {
        run.loader_base_mib = double(before_loader) / double(1 << 20);
        run.loader_peak_mib = double(loader_peak) / double(1 << 20);
    }
    return run;
}

// The fastest of `runs` runs (the time) and the largest peak (and loader growth).
inline std::optional<GimpRun> best_gimp_batch(const std::string& script, int runs,
                                              const std::string& loader = {}) {
    std::optional<GimpRun> best;
    for (int i = 0; i < runs; ++i) {
        const auto r = run_gimp_batch(script, loader);
        if (!r) return std::nullopt;
        if (!best) {
            best = r;
        } else {
            best->seconds = std::min(best->seconds, r->seconds);
            best->peak_mib = std::max(best->peak_mib, r->peak_mib);
            if (r->loader_growth_mib() > best->loader_growth_mib()) {
                best->loader_base_mib = r->loader_base_mib;
                best->loader_peak_mib = r->loader_peak_mib;
            }
        }
    }
    return best;
}

// Script-Fu that loads `file` as an image and, when `work` is not empty, runs it with `img`
// and `d` (the active drawable) bound.
inline std::string gimp_load_script(const std::string& file, const std::string& work = {}) {
    const std::string f = gimp_string(file);
    return "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE " + f + " " + f +
           "))) (d (car (gimp-image-get-active-drawable img)))) " + work +
           " (gimp-image-delete img))";
}

}  // namespace bench_support
