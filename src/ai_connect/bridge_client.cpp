#include "ai_connect/bridge_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "common/utf8.h"

namespace ai_connect {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ai_connect::tools::ToolErrorCode;

namespace {
// How long a busy endpoint is tried again, and how often.
constexpr auto busy_endpoint_wait = std::chrono::seconds(6);
constexpr auto busy_endpoint_step = std::chrono::milliseconds(50);
}  // namespace

McpBridge::~McpBridge() {
    if (connection) ::close(connection->fd);
    if (cancel_fd >= 0) ::close(cancel_fd);
}

void McpBridge::hang_up(CallToken& token) {
    token.cancelled.store(true);
    std::lock_guard lock(cancel_mutex);
    if (cancel_fd >= 0 && cancel_owner == token.id) ::shutdown(cancel_fd, SHUT_RDWR);
}

void McpBridge::abandon_all() {
    std::lock_guard lock(cancel_mutex);
    abandoned = true;
    if (cancel_fd >= 0) ::shutdown(cancel_fd, SHUT_RDWR);
}

std::string not_listening_text(const AiConnectAppInfo& app) {
    return app.display_name + " is not listening. Ask the user to open " + app.display_name;
}

namespace {

ConnectError not_listening() {
    return ConnectError{ConnectError::Kind::NotListening, {}};
}
ConnectError broken(std::string text) {
    return ConnectError{ConnectError::Kind::Broken, std::move(text)};
}

// The secret is read afresh for every connection, so a restarted AI Connect is found.
std::optional<std::string> read_secret(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buf[256];
    std::size_t got = 0;
    while (got < sizeof buf) {
        ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::string_view text(buf, got);
    if (!common::is_valid_utf8(text)) return std::nullopt;
    std::string s = trim_white_space(text);
    if (s.empty()) return std::nullopt;
    return s;
}

ConnectError from_frame_error(const FrameError& e) {
    if (e.kind == FrameError::Kind::Closed) return not_listening();
    return broken(e.display());
}

}  // namespace

common::Result<AppConnection, ConnectError> open_ai_connect_pipe(const AiConnectEndpoint& endpoint,
                                                                 const std::string& client_name,
                                                                 const ProgramIdentity& identity,
                                                                 const ConnectCancel& cancel) {
    auto secret = read_secret(endpoint.secret_path);
    if (!secret) return common::err(not_listening());

    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string p = endpoint.socket_path.string();
    std::memcpy(a.sun_path, p.data(), std::min(p.size(), sizeof a.sun_path - 1));
    // A full backlog is the stand-in for a pipe whose instances are all taken: the attempt is
    // repeated for a while, in steps short enough that a caller who gives up is not kept.
    const auto busy_until = Clock::now() + busy_endpoint_wait;
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return common::err(broken(std::strerror(errno)));
        if (cancel.watch) cancel.watch(fd);
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (cancel.given_up && cancel.given_up()) {
                ::close(fd);
                return common::err(broken("the call was given up"));
            }
            break;
        }
        int e = errno;
        ::close(fd);
        if (e == ENOENT || e == ECONNREFUSED || e == ENOTDIR) return common::err(not_listening());
        if (e != EAGAIN && e != ETIMEDOUT && e != EINPROGRESS)
            return common::err(broken(std::strerror(e)));
        if (Clock::now() >= busy_until || (cancel.given_up && cancel.given_up()))
            return common::err(broken("the app's endpoint is busy"));
        std::this_thread::sleep_for(busy_endpoint_step);
    }

    if (auto peer = identify_pipe_peer(identity, fd); !peer.ok()) {
        ::close(fd);
        return common::err(
            ConnectError{ConnectError::Kind::Rejected,
                         "The app could not be verified: " + peer.error().display()});
    }
    // The editor answers a greeting within seconds; a peer that never does cannot hold the
    // call for ever.
    timeval greeting{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &greeting, sizeof greeting);
    auto wrote =
        write_client_message(fd, Hello{protocol_version, *secret, clean_client_name(client_name)});
    auto answer = receive_server_message(fd);
    timeval none{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    auto fail = [&](ConnectError e) -> common::Result<AppConnection, ConnectError> {
        ::close(fd);
        return common::err(std::move(e));
    };
    if (answer.ok())
        if (auto* r = std::get_if<Refused>(&answer.value()))
            return fail(ConnectError{ConnectError::Kind::Rejected, r->message});
    if (!wrote.ok()) return fail(from_frame_error(wrote.error()));
    if (!answer.ok()) return fail(from_frame_error(answer.error()));
    if (std::holds_alternative<Reply>(answer.value())) return fail(broken("unexpected reply"));
    return AppConnection{1, fd};
}

void start_detached(const fs::path& path) {
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls run. The middle child exits at once, so the editor is never our zombie.
    std::string p = path.string();
    char* argv[] = {p.data(), nullptr};
    pid_t mid = ::fork();
    if (mid < 0) return;
    if (mid == 0) {
        ::setsid();
        pid_t editor = ::fork();
        if (editor != 0) ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2) ::close(null);
        }
#ifdef SYS_close_range
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
#endif
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status;
    while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
    }
}

namespace {

ToolError off(std::string message) {
    return ToolError{ToolErrorCode::Off, std::move(message)};
}

ToolResult from_connect_error(const McpBridge& b, const ConnectError& e) {
    switch (e.kind) {
        case ConnectError::Kind::NotListening:
            return off(not_listening_text(b.app_info));
        case ConnectError::Kind::Rejected:
            return off(e.text);
        case ConnectError::Kind::Broken:
            return ToolError{ToolErrorCode::Failed,
                             "Could not reach " + b.app_info.display_name + ": " + e.text};
    }
    return off(not_listening_text(b.app_info));
}

ToolResult expired() {
    return ToolError{ToolErrorCode::Expired,
                     "The app did not answer in time. Ask the user to check the app."};
}

bool out_of_time(const CallToken& t) {
    return t.cancelled.load() || Clock::now() >= t.deadline;
}

// Sleeps `d`, waking early when the call is cancelled.
void pause_for(std::chrono::milliseconds d, const CallToken& t) {
    auto until = Clock::now() + d;
    while (!out_of_time(t) && Clock::now() < until)
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(20), until - Clock::now()));
}

// The socket `fd` (a duplicate of it) goes into the cancel slot for the call of `t`. A socket
// that appears after its call was cancelled, or after the assistant went, is cut at once:
// the cancel and this check take the same lock, so no socket slips past both.
void watch_socket(McpBridge& b, int fd, const CallToken& t) {
    std::lock_guard lock(b.cancel_mutex);
    if (b.cancel_fd >= 0) ::close(b.cancel_fd);
    b.cancel_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    b.cancel_owner = t.id;
    if (b.abandoned || t.cancelled.load()) ::shutdown(fd, SHUT_RDWR);
}

common::Result<AppConnection, ConnectError> bridge_connect(McpBridge& b,
                                                           const std::string& client_name,
                                                           const CallToken& t) {
    ConnectCancel cancel{[&](int fd) { watch_socket(b, fd, t); }, [&] { return out_of_time(t); }};
    auto first = open_ai_connect_pipe(b.endpoint, client_name, b.identity, cancel);
    if (first.ok() || first.error().kind != ConnectError::Kind::NotListening) return first;
    if (out_of_time(t)) return first;
    start_detached(b.options.editor_executable);
    auto until = Clock::now() + b.options.connect_wait;
    for (;;) {
        pause_for(b.options.connect_step, t);
        if (out_of_time(t)) return common::err(not_listening());
        auto r = open_ai_connect_pipe(b.endpoint, client_name, b.identity, cancel);
        if (r.ok() || r.error().kind != ConnectError::Kind::NotListening) return r;
        if (Clock::now() >= until) return r;
    }
}

// A kept connection the editor has closed shows as readable end of input or a hang-up.
bool connection_alive(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    int n = ::poll(&p, 1, 0);
    return n == 0;
}

void drop_connection(McpBridge& b) {
    if (b.connection) ::close(b.connection->fd);
    b.connection.reset();
    std::lock_guard lock(b.cancel_mutex);
    if (b.cancel_fd >= 0) ::close(b.cancel_fd);
    b.cancel_fd = -1;
    b.cancel_owner = 0;
}

void adopt_connection(McpBridge& b, AppConnection c, std::uint64_t owner) {
    b.connection = c;
    std::lock_guard lock(b.cancel_mutex);
    if (b.cancel_fd >= 0) ::close(b.cancel_fd);
    b.cancel_fd = ::fcntl(c.fd, F_DUPFD_CLOEXEC, 0);
    b.cancel_owner = owner;
}

void set_owner(McpBridge& b, std::uint64_t owner) {
    std::lock_guard lock(b.cancel_mutex);
    b.cancel_owner = owner;
}

ToolResult forward_locked(McpBridge& b, const std::string& client_name, const std::string& tool,
                          const common::Json& args, CallToken& token) {
    if (b.connection && !connection_alive(b.connection->fd)) drop_connection(b);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A call whose time ran out while it waited is never sent.
        if (out_of_time(token)) return expired();
        bool kept = b.connection.has_value();
        if (!kept) {
            auto c = bridge_connect(b, client_name, token);
            if (!c.ok()) {
                drop_connection(b);
                return out_of_time(token) ? expired() : from_connect_error(b, c.error());
            }
            adopt_connection(b, c.value(), token.id);
        } else {
            set_owner(b, token.id);
        }
        if (out_of_time(token)) return expired();
        AppConnection& conn = *b.connection;
        std::uint64_t id = conn.next_call_id++;
        std::size_t written = 0;
        auto w = write_client_message(conn.fd, Call{id, tool, args}, &written);
        if (!w.ok()) {
            // Refused before any byte went out: the connection is still good.
            if (w.error().kind == FrameError::Kind::TooLarge)
                return ToolError{ToolErrorCode::TooLarge, "The arguments are too large."};
            drop_connection(b);
            if (written == 0 && kept && !token.cancelled.load()) continue;
            return out_of_time(token) ? expired() : off(not_listening_text(b.app_info));
        }
        for (;;) {
            auto m = receive_server_message(conn.fd);
            if (m.ok()) {
                if (auto* r = std::get_if<Reply>(&m.value())) {
                    if (r->id != id) continue;
                    set_owner(b, 0);
                    return std::move(r->result);
                }
                if (auto* r = std::get_if<Refused>(&m.value())) {
                    std::string text = r->message;
                    drop_connection(b);
                    return off(text);
                }
            }
            // A Welcome here, or a broken connection: the call went out and is not sent again.
            drop_connection(b);
            return out_of_time(token) ? expired() : off(not_listening_text(b.app_info));
        }
    }
    return off(not_listening_text(b.app_info));
}

}  // namespace

ToolResult forward_tool_call(McpBridge& b, const std::string& client_name, const std::string& tool,
                             const common::Json& args, CallToken& token) {
    std::unique_lock lock(b.call_mutex);
    if (b.poisoned)
        return ToolError{ToolErrorCode::Failed,
                         "The bridge is in a bad state; restart the assistant."};
    try {
        return forward_locked(b, client_name, tool, args, token);
    } catch (...) {
        b.poisoned = true;
        throw;
    }
}

}  // namespace ai_connect
