// A stand-in for the program in both of its roles, for the tests of AI Connect: with "--mcp"
// it is the bridge; without arguments it is a test editor whose session answers every call;
// with "--hello" it greets the editor once and prints the answer. Settings come from the
// environment, which the bridge hands on to the editor it starts:
//   FAKE_EDITOR_MODE      serve (default) | silent (starts, never listens)
//   FAKE_EDITOR_LIFETIME_MS  how long an editor lives (default 20000)
//   FAKE_EDITOR_MARKER    a file the editor appends one line to at start
//   FAKE_EDITOR_LOG       a file the session appends the name of every received call to
//   FAKE_EDITOR_TAG       a text the session puts into its answers
//   FAKE_BRIDGE_WAIT_MS, FAKE_BRIDGE_TIMEOUT_MS  the bridge's connect wait and call limit
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <thread>

#include "ai_connect/bridge.h"
#include "ai_connect/bridge_client.h"
#include "ai_connect/broker.h"

using namespace ai_connect;

namespace {

const char* env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

bool is_dev_null(int fd) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat("/dev/null", &b) == 0 && a.st_rdev == b.st_rdev &&
           S_ISCHR(a.st_mode);
}

void append(const char* path, const std::string& line) {
    if (!path) return;
    std::ofstream f(path, std::ios::app);
    f << line << "\n";
}

AiConnectAppInfo app_info() {
    return AiConnectAppInfo{};
}

volatile std::sig_atomic_t stop_requested = 0;
void on_term(int) {
    stop_requested = 1;
}

ToolResult answer_for(const ToolCallRequest& r, const std::string& tag) {
    common::Json data = common::Json::object();
    data["tool"] = r.tool;
    data["args"] = r.args;
    data["client"] = r.client_name;
    data["session"] = tag;
    ToolOutput out{r.tool + " answered by the test session", data, std::nullopt};
    if (r.tool == "list_layers") out.image = Image{"image/png", "iVBORw0KGgo="};
    if (r.tool == "export") return ToolError{ToolErrorCode::Denied, "The user did not allow this."};
    return out;
}

int editor(int argc) {
    const std::string mode = env("FAKE_EDITOR_MODE", "serve");
    const long lifetime = std::atol(env("FAKE_EDITOR_LIFETIME_MS", "20000"));
    append(
        std::getenv("FAKE_EDITOR_MARKER"),
        "started pid=" + std::to_string(::getpid()) + " args=" + std::to_string(argc - 1) +
            " null_streams=" + std::to_string(is_dev_null(0) && is_dev_null(1) && is_dev_null(2)) +
            " mode=" + mode);
    std::signal(SIGTERM, on_term);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime);
    if (mode == "silent") {
        while (!stop_requested && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }
    auto config = broker_config_for(app_info());
    if (!config.ok()) return 2;
    auto broker = Broker::start(std::move(config).value());
    if (!broker.ok()) {
        append(std::getenv("FAKE_EDITOR_MARKER"), "start failed: " + broker.error());
        return 3;
    }
    append(std::getenv("FAKE_EDITOR_MARKER"), "listening");
    const std::string tag = env("FAKE_EDITOR_TAG", "test");
    std::list<ToolCallRequest>
        held;  // "resize_canvas" is never answered, as a user who never decides
    while (!stop_requested && std::chrono::steady_clock::now() < until) {
        auto e = broker.value()->events().receive_for(std::chrono::milliseconds(20));
        if (!e) continue;
        if (auto* r = std::get_if<ToolCallRequest>(&*e)) {
            append(std::getenv("FAKE_EDITOR_LOG"), r->tool);
            if (r->tool == "resize_canvas") {
                held.push_back(std::move(*r));
                continue;
            }
            r->answer(answer_for(*r, tag));
        }
    }
    broker.value()->shutdown();
    return 0;
}

// Greets the editor like a bridge and prints "welcome" or "refused: <message>".
int hello() {
    auto endpoint = ai_connect_pipe_name(app_info().identity);
    auto identity = build_program_identity();
    if (!endpoint || !identity.ok()) return 2;
    auto c = open_ai_connect_pipe(*endpoint, "fake", identity.value());
    if (c.ok()) {
        std::printf("welcome\n");
        ::close(c.value().fd);
    } else {
        std::printf("%s: %s\n",
                    c.error().kind == ConnectError::Kind::Rejected ? "refused" : "failed",
                    c.error().text.c_str());
    }
    return 0;
}

// Greets the editor without checking who answers, and prints the answer.
int raw_hello() {
    auto endpoint = ai_connect_pipe_name(app_info().identity);
    if (!endpoint) return 2;
    std::ifstream f(endpoint->secret_path);
    std::string secret((std::istreambuf_iterator<char>(f)), {});
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, endpoint->socket_path.c_str(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 4;
    (void)write_client_message(fd, Hello{1, secret, "raw"});
    auto r = receive_server_message(fd);
    if (!r.ok())
        std::printf("failed: %s\n", r.error().display().c_str());
    else if (auto* ref = std::get_if<Refused>(&r.value()))
        std::printf("refused: %s\n", ref->message.c_str());
    else
        std::printf("welcome\n");
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--mcp") == 0) {
        BridgeOptions options;
        options.connect_wait =
            std::chrono::milliseconds(std::atol(env("FAKE_BRIDGE_WAIT_MS", "20000")));
        options.call_timeout =
            std::chrono::milliseconds(std::atol(env("FAKE_BRIDGE_TIMEOUT_MS", "900000")));
        return mcp_bridge_main(app_info(), options);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--hello") == 0) return hello();
    if (argc >= 2 && std::strcmp(argv[1], "--raw-hello") == 0) return raw_hello();
    return editor(argc);
}
