// Round-trip latency of a read-only tool call from an MCP client through the bridge, the
// socket and the broker to a session and back, beside a bare socket ping-pong of one frame
// each way measured in the same run. Both ends run in this process (the program checks pass
// because both are this binary), so the numbers are the protocol's, not process start-up's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "ai_connect/bridge.h"
#include "ai_connect/broker.h"
#include "ai_connect/wire.h"
#include "common/files.h"

namespace {

namespace fs = std::filesystem;
using namespace ai_connect;
using Clock = std::chrono::steady_clock;

// Both measurements make this many calls, so their percentiles rest on samples of equal size.
constexpr int calls = 1000;

struct Stats {
    double median_us, p99_us;
};

// Takes the samples by value because sorting reorders them. With 1000 samples the median is
// element 500, the upper of the two middle ones, and p99 is element 990, so the ten slowest calls
// lie at or above it.
Stats stats_of(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Hands out one line without its newline. A read may bring more than one line or only part of one,
// so the rest stays in `buf`, and the caller must pass the same `buf` for every read of a given
// descriptor. End of input or a read error gives false.
bool read_line(int fd, std::string& buf, std::string& line) {
    for (;;) {
        auto nl = buf.find('\n');
        if (nl != std::string::npos) {
            line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            return true;
        }
        char chunk[65536];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
}

// The newline ends the message for the reader, so `s` must not hold one itself.
void write_line(int fd, const std::string& s) {
    std::string l = s + "\n";
    (void)!::write(fd, l.data(), l.size());
}

Stats socket_ping_pong() {
    int sv[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    // Encoded once, outside the timed part; the echo sends the same bytes back, so both directions
    // carry equal frames.
    std::string body = encode_client_message(Call{1, "app_status", common::Json::object()});
    std::thread echo([&] {
        // Counts the same `calls` as the timing loop, so the thread ends by itself after the last
        // echo.
        for (int i = 0; i < calls; ++i) {
            auto f = read_frame(sv[1], client_body_limit);
            if (!f.ok()) return;
            (void)write_frame(sv[1], f.value());
        }
    });
    std::vector<double> us;
    for (int i = 0; i < calls; ++i) {
        auto t0 = Clock::now();
        (void)write_frame(sv[0], body);
        (void)read_frame(sv[0], server_body_limit);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    echo.join();
    ::close(sv[0]);
    ::close(sv[1]);
    return stats_of(us);
}

Stats bridge_round_trip() {
    fs::path root = fs::temp_directory_path() / ("lumara-bench-" + common::random_name(8).value());
    // The environment is set before this function starts its threads, because setenv must not run
    // beside a getenv on another thread.
    fs::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    AiConnectAppInfo app;
    BrokerConfig cfg;
    cfg.app = app;
    cfg.endpoint = ai_connect_pipe_name(app.identity).value();
    cfg.identity = build_program_identity().value();
    cfg.rate.burst = 1e9;  // the limit would answer most calls itself; measure the session's road
    auto broker = Broker::start(cfg).value();
    std::atomic<bool> running{true};
    // Plays the session: tool calls get a fixed answer, other events are dropped. The 5 ms limit
    // on the wait lets the loop notice that `running` has been cleared.
    std::thread session([&] {
        while (running) {
            auto e = broker->events().receive_for(std::chrono::milliseconds(5));
            if (!e) continue;
            if (auto* r = std::get_if<ToolCallRequest>(&*e))
                r->answer(ToolOutput{"ok", std::nullopt, std::nullopt});
        }
    });

    // These pipes stand in for the bridge's standard input and output; index 0 is the reading end,
    // 1 the writing end.
    int to_bridge[2], from_bridge[2];
    ::pipe2(to_bridge, O_CLOEXEC);
    ::pipe2(from_bridge, O_CLOEXEC);
    BridgeOptions opts;
    opts.input_fd = to_bridge[0];
    opts.output_fd = from_bridge[1];
    std::thread bridge([&] { mcp_bridge_main(app, opts); });
    std::string buf, line;
    write_line(
        to_bridge[1],
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    // The reply to initialize is consumed here, or the first timed read would take it for the
    // answer to call 1. The notification after it has no id and so gets no reply to read.
    read_line(from_bridge[0], buf, line);
    write_line(to_bridge[1], R"({"jsonrpc":"2.0","method":"notifications/initialized"})");

    std::vector<double> us;
    // One call is in flight at a time, so replies are not matched by id. Ids start at 1 because
    // initialize used 0.
    for (int i = 1; i <= calls; ++i) {
        std::string req =
            R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
            R"(,"method":"tools/call","params":{"name":"app_status","arguments":{}}})";
        auto t0 = Clock::now();
        write_line(to_bridge[1], req);
        if (!read_line(from_bridge[0], buf, line)) break;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    ::close(to_bridge[1]);
    // Closing the writing end above gives the bridge end of input. The join comes before the other
    // closes because the bridge still uses its two descriptors until it returns.
    bridge.join();
    ::close(to_bridge[0]);
    ::close(from_bridge[0]);
    ::close(from_bridge[1]);
    // The session is stopped only after the bridge has ended, so that calls are answered until
    // then, and before the shutdown, because its thread reads the broker's events.
    running = false;
    session.join();
    broker->shutdown();
    std::error_code ec;
    fs::remove_all(root, ec);
    return stats_of(us);
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        Stats base = socket_ping_pong();
        Stats bridge = bridge_round_trip();
        state.counters["bridge_median_us"] = bridge.median_us;
        state.counters["bridge_p99_us"] = bridge.p99_us;
        state.counters["pingpong_median_us"] = base.median_us;
        state.counters["pingpong_p99_us"] = base.p99_us;
        state.counters["ratio_median"] = bridge.median_us / base.median_us;
    }
}
// One iteration is enough, as each makes `calls` round trips of both kinds. The benchmark's own
// time includes set-up and teardown; the latencies are in the counters.
BENCHMARK(BM_BridgeRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
