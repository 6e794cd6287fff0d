// The program started as a user starts it, to its main window waiting for input: `lumara` in a
// process of its own on the offscreen platform, with a home and data folder of its own that an
// unmeasured first start has made (a returning user's start, not the first run's welcome).
// window_ms runs from the start of the process to its log line "main window open", idle_ms to
// its end after a quit request sent at that line: the quit is read by the event loop, so the
// process ends only once the window's first events are done. Beside it in the same iterations,
// interleaved, the bare baseline: this executable started again as a Qt Widgets program that
// shows one empty 1440 x 900 main window (bare_window_ms) and quits from its event loop's first
// pass (bare_idle_ms). The fastest of the runs of each.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* bare_flag = "LUMARA_START_BENCH_BARE";

// The baseline's process: one empty main window, shown, and the event loop's first pass.
int bare_window(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QLabel(QStringLiteral("window")));
    w.resize(1440, 900);
    w.show();
    std::fputs("main window open\n", stderr);
    std::fflush(stderr);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

struct Start {
    double window = -1, idle = -1;  // seconds; -1 when the run failed
};

// Runs `argv` with `env` added, its standard error read until a line holds "main window open";
// then, with `quit`, SIGTERM; then waits for its end. At most `limit_s` seconds in all.
Start run(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool quit,
          double limit_s = 60) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return {};
    }
    Start s;
    std::string seen;
    char buf[4096];
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    while (s.window < 0 && elapsed() < limit_s) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, std::size_t(n));
        if (seen.find("main window open") != std::string::npos) s.window = elapsed();
        // Only the tail can hold the start of a line not yet read whole.
        if (seen.size() > 1 << 16) seen.erase(0, seen.size() - 64);
    }
    if (s.window < 0 || quit) ::kill(pid, SIGTERM);
    // Standard error is drained so that a process writing on while it quits never blocks.
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (s.window >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) s.idle = elapsed();
            break;
        }
        if (elapsed() > limit_s) {
            ::kill(pid, SIGKILL);
            continue;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && ::read(out[0], buf, sizeof buf) <= 0) ::usleep(1000);
    }
    ::close(out[0]);
    if (s.idle < 0) s.window = -1;
    return s;
}

std::string self_path() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

void BM_StartToIdleWindow(benchmark::State& state) {
    const fs::path home =
        fs::temp_directory_path() / ("lumara-start-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "data");
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "SCRIVEL_LOG=Debug",
        "HOME=" + home.string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_CACHE_HOME=" + (home / "cache").string(),
    };
    const std::vector<std::string> ours = {LUMARA_EXE};
    const std::vector<std::string> bare = {self_path()};
    std::vector<std::string> bare_env = env;
    bare_env.push_back(std::string(bare_flag) + "=1");
    // The first start makes the data folder and its settings; it is not measured.
    if (run(ours, env, true).window < 0) {
        state.SkipWithError("the program did not start");
        fs::remove_all(home);
        return;
    }
    constexpr double none = std::numeric_limits<double>::max();
    Start best{none, none}, best_bare{none, none};
    for (auto _ : state) {
        const Start o = run(ours, env, true), b = run(bare, bare_env, false);
        if (o.window < 0 || b.window < 0) {
            state.SkipWithError("a start failed");
            break;
        }
        best = {std::min(best.window, o.window), std::min(best.idle, o.idle)};
        best_bare = {std::min(best_bare.window, b.window), std::min(best_bare.idle, b.idle)};
    }
    fs::remove_all(home);
    if (best.window == none) return;
    state.counters["window_ms"] = best.window * 1e3;
    state.counters["idle_ms"] = best.idle * 1e3;
    state.counters["bare_window_ms"] = best_bare.window * 1e3;
    state.counters["bare_idle_ms"] = best_bare.idle * 1e3;
    state.counters["ratio"] = best.idle / best_bare.idle;
}
BENCHMARK(BM_StartToIdleWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const char* bare = std::getenv(bare_flag);
    if (bare && std::string(bare) == "1") return bare_window(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
