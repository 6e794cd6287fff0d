/*
 * Lets a test run a broker inside its own process and speak to its socket by hand. TestEditor sets
 * up the temporary folders, starts the broker and reads the secret from the endpoint's path; a
 * RawClient connects to the endpoint's socket, greets with that secret and sends calls. The
 * session thread takes each call from the broker's events and answers or keeps it, while the
 * client blocks in receive. Both threads share the recorded events and calls, so a test reads them
 * under the mutex.
 */
#pragma once
// Shared pieces of the AI Connect tests: a private set of folders for HOME and XDG_*, a raw
// socket client, and a test session that answers the broker's calls on its own thread.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ai_connect/broker.h"
#include "ai_connect/endpoint.h"
#include "ai_connect/wire.h"
#include "common/files.h"

namespace test_ai {

namespace fs = std::filesystem;
using namespace ai_connect;

// Points HOME and the XDG folders at a fresh temporary tree for the life of the value.
struct TempHome {
    // The environment belongs to the whole process, so of two values alive at once, the one built
    // last decides the folders for both.
    fs::path root;
    TempHome() {
        root = fs::temp_directory_path() / ("lumara-ai-" + common::random_name(8).value());
        fs::create_directories(root / "data");
        fs::create_directories(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    ~TempHome() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// A file that is missing or can't be opened reads as an empty string, so callers can poll for it.
inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// A bridge end spoken by hand.
struct RawClient {
    int fd = -1;
    explicit RawClient(const fs::path& socket_path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socket_path.c_str(), sizeof a.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            // Keeps the destructor from closing the same number again, which by then may belong to
            // another descriptor.
            fd = -1;
        }
    }
    ~RawClient() {
        if (fd >= 0) ::close(fd);
    }
    bool send(const ClientMessage& m) { return write_client_message(fd, m).ok(); }
    common::Result<ServerMessage, FrameError> receive() { return receive_server_message(fd); }
    // Hello, then the editor's answer.
    common::Result<ServerMessage, FrameError> greet(const std::string& secret,
                                                    std::uint32_t version = 1,
                                                    const std::string& client = "Test Assistant") {
        send(Hello{version, secret, client});
        return receive();
    }
    // Takes the next message as the answer, so only one call may be open at a time. Read failures
    // and other message types come back as a Failed error; a wrong id fails the test but still
    // returns the result.
    ToolResult call(std::uint64_t id, const std::string& tool,
                    common::Json args = common::Json::object()) {
        send(Call{id, tool, std::move(args)});
        auto r = receive();
        if (!r.ok())
            return ToolError{ai_connect::tools::ToolErrorCode::Failed,
                             "read: " + r.error().display()};
        auto* rep = std::get_if<Reply>(&r.value());
        if (!rep) return ToolError{ai_connect::tools::ToolErrorCode::Failed, "not a reply"};
        EXPECT_EQ(rep->id, id);
        return rep->result;
    }
    // True when the editor has closed its end: a read returns the end of input.
    bool closed_by_peer(int timeout_ms = 3000) {
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The
        // limit applies to each read, so arriving bytes restart the wait, and it stays set on the
        // socket afterwards.
        timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char c;
        for (;;) {
            ssize_t n = ::read(fd, &c, 1);
            if (n == 0) return true;
            // A reset also counts as closed, while a timeout (EAGAIN) gives false. Bytes still
            // unread are thrown away on the way to the end.
            if (n < 0) return errno == ECONNRESET;
        }
    }
};

inline std::string refused_text(const common::Result<ServerMessage, FrameError>& r) {
    if (!r.ok()) return "(error: " + r.error().display() + ")";
    if (auto* ref = std::get_if<Refused>(&r.value())) return ref->message;
    return "(not refused)";
}

// Runs a broker for the test process itself and a session thread that answers its calls.
struct TestEditor {
    // Declared first so that the variables are set before the constructor asks for the endpoint,
    // and the folders outlive the broker pointer and the held calls.
    TempHome home;
    AiConnectEndpoint endpoint;
    std::shared_ptr<Broker> broker;
    std::string secret;

    std::mutex mutex;
    std::vector<AiConnectEvent> events;  // everything but calls
    std::vector<std::string> calls;      // tool names as received
    std::vector<common::Json> call_args;
    std::list<ToolCallRequest> held;  // calls the behaviour chose to keep
    std::function<std::optional<ToolResult>(const ToolCallRequest&)> behaviour;
    std::atomic<bool> running{true};
    std::thread session;

    explicit TestEditor(std::optional<ProgramIdentity> identity = std::nullopt) {
        endpoint = ai_connect_pipe_name("com.orvane.corvel").value();
        BrokerConfig cfg;
        cfg.endpoint = endpoint;
        cfg.identity = identity ? *identity : build_program_identity().value();
        auto b = Broker::start(std::move(cfg));
        EXPECT_TRUE(b.ok()) << (b.ok() ? "" : b.error());
        if (!b.ok()) return;
        broker = b.value();
        secret = read_file(endpoint.secret_path);
        session = std::thread([this] { run(); });
    }
    ~TestEditor() { stop(); }
    void stop() {
        // The session thread polls the broker, so it is joined before the shutdown. Held calls are
        // dropped last, when no thread can add more. After a failed start there is neither thread
        // nor broker, and both steps are skipped.
        running = false;
        if (session.joinable()) session.join();
        if (broker) broker->shutdown();
        std::lock_guard lock(mutex);
        held.clear();
    }
    void run() {
        while (running) {
            auto e = broker->events().receive_for(std::chrono::milliseconds(10));
            if (!e) continue;
            std::lock_guard lock(mutex);
            if (auto* r = std::get_if<ToolCallRequest>(&*e)) {
                calls.push_back(r->tool);
                call_args.push_back(r->args);
                std::optional<ToolResult> res;
                // Runs with the mutex held, so a behaviour must not call set_behaviour, events_of
                // or wait_for, which would deadlock. Returning nullopt leaves the call unanswered
                // in held, and the test can answer it later.
                if (behaviour)
                    res = behaviour(*r);
                else
                    res = ToolOutput{"ok " + r->tool, std::nullopt, std::nullopt};
                if (res)
                    r->answer(std::move(*res));
                else
                    held.push_back(std::move(*r));
            } else {
                events.push_back(std::move(*e));
            }
        }
    }
    void set_behaviour(std::function<std::optional<ToolResult>(const ToolCallRequest&)> b) {
        std::lock_guard lock(mutex);
        behaviour = std::move(b);
    }
    template <class T>
    std::vector<T> events_of() {
        std::lock_guard lock(mutex);
        std::vector<T> out;
        for (auto& e : events)
            if (auto* t = std::get_if<T>(&e)) out.push_back(*t);
        return out;
    }
    // Waits until `pred` holds (checked under the lock) or `ms` pass.
    bool wait_for(std::function<bool()> pred, int ms = 3000) {
        // 3000 ms gives 300 checks 10 ms apart, plus a last one after the loop; below 10 ms only
        // that last check runs. The inner block frees the lock before sleeping so the session can
        // record.
        for (int i = 0; i < ms / 10; ++i) {
            {
                std::lock_guard lock(mutex);
                if (pred()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(mutex);
        return pred();
    }
};

}  // namespace test_ai
