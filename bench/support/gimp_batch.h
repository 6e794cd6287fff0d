#pragma once
// GIMP 2.10 as a baseline beside our own work, where it is installed: a Script-Fu program run by
// gimp-console in batch mode, its wall time and the peak resident memory of its own process
// (its file plug-ins run in processes of their own, so the peak is not a measure of a file's
// cost). GIMP
// runs with a home of its own (made once, then kept for the run), so that its first start's
// profile making is not measured and the user's profile is never touched. What a baseline
// costs is the difference of two runs: the work with the file loaded, less the load alone, or
// the load less an idle start.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench_support {

struct GimpRun {
    double seconds = 0;
    double peak_mib = 0;  // the process's peak resident size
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

// Runs `script` (then a quit) in a fresh GIMP process; none without GIMP or when it fails.
inline std::optional<GimpRun> run_gimp_batch(const std::string& script) {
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
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    GimpRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peak_mib = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return run;
}

// The fastest of `runs` runs (the time) and the largest peak.
inline std::optional<GimpRun> best_gimp_batch(const std::string& script, int runs) {
    std::optional<GimpRun> best;
    for (int i = 0; i < runs; ++i) {
        const auto r = run_gimp_batch(script);
        if (!r) return std::nullopt;
        if (!best) {
            best = r;
        } else {
            best->seconds = std::min(best->seconds, r->seconds);
            best->peak_mib = std::max(best->peak_mib, r->peak_mib);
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
