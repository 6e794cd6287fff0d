#include "ai_connect/broker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <thread>
#include <tuple>

#include "common/files.h"

namespace ai_connect {

namespace fs = std::filesystem;
using ai_connect::tools::ToolReply;
using Clock = std::chrono::steady_clock;

// ---- reply slot: the channel of capacity one between the session and a client thread ----

namespace {
// How often a client thread that waits for the session looks whether its bridge is still there.
constexpr auto peer_check_interval = std::chrono::milliseconds(100);
// How long a shutdown lets client threads write the answers they already have.
constexpr auto shutdown_grace = std::chrono::seconds(1);

// True when the peer has closed its end, or the connection broke.
bool hung_up(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}
}  // namespace

namespace detail {
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<ToolResult> result;
    bool closed = false;  // no result will come: dropped unanswered, or the broker stopped

    void put(ToolResult r) {
        {
            std::lock_guard lock(mutex);
            if (result || closed) return;
            result = std::move(r);
        }
        cv.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        cv.notify_all();
    }
    // Waits for the answer; none when the slot closed without one or `peer_gone` said so,
    // in which case the slot closes and a later answer is dropped.
    std::optional<ToolResult> wait(const std::function<bool()>& peer_gone) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (cv.wait_for(lock, peer_check_interval,
                            [&] { return result.has_value() || closed; }))
                return std::move(result);
            lock.unlock();
            bool gone = peer_gone();
            lock.lock();
            if (gone && !result) {
                closed = true;
                return std::nullopt;
            }
        }
    }
};
}  // namespace detail

ToolCallRequest& ToolCallRequest::operator=(ToolCallRequest&& o) noexcept {
    if (this != &o) {
        if (reply_) reply_->close();
        client_name = std::move(o.client_name);
        tool = std::move(o.tool);
        args = std::move(o.args);
        call_id = o.call_id;
        client_id = o.client_id;
        reply_ = std::move(o.reply_);
    }
    return *this;
}

ToolCallRequest::~ToolCallRequest() {
    if (reply_) reply_->close();
}

void ToolCallRequest::answer(ToolResult result) {
    if (!reply_) return;
    reply_->put(std::move(result));
    reply_.reset();
}

ToolReply make_tool_reply(ToolCallRequest request) {
    auto held = std::make_shared<ToolCallRequest>(std::move(request));
    return ToolReply([held](ToolResult r) { held->answer(std::move(r)); });
}

// ---- the broker's shared record ----

namespace {

void name_thread(const char* name) {
    // Linux keeps 15 bytes of a thread name; ours are chosen to fit.
    ::pthread_setname_np(::pthread_self(), name);
}

// One timer thread serves every armed deadline; expiry shuts the socket's reading side, so
// a blocked read ends while a refusal can still be written.
class Deadlines {
  public:
    ~Deadlines() { stop(); }

    std::uint64_t arm(int fd, int seconds) {
        std::lock_guard lock(mutex_);
        if (stopped_) return 0;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        std::uint64_t token = ++next_;
        entries_[token] = Entry{Clock::now() + std::chrono::seconds(seconds), fd, false};
        cv_.notify_all();
        return token;
    }
    // Returns true when the deadline had already fired.
    bool disarm(std::uint64_t token) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(token);
        if (it == entries_.end()) return false;
        bool fired = it->second.fired;
        entries_.erase(it);
        return fired;
    }
    bool fired(std::uint64_t token) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(token);
        return it != entries_.end() && it->second.fired;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

  private:
    struct Entry {
        Clock::time_point when;
        int fd;
        bool fired;
    };
    void run() {
        name_thread("aiconn-deadline");
        std::unique_lock lock(mutex_);
        while (!stopped_) {
            auto now = Clock::now();
            std::optional<Clock::time_point> next;
            for (auto& [token, e] : entries_) {
                if (e.fired) continue;
                // The owner disarms (under this lock) before closing the descriptor.
                if (e.when <= now) {
                    e.fired = true;
                    ::shutdown(e.fd, SHUT_RD);
                } else if (!next || e.when < *next) {
                    next = e.when;
                }
            }
            if (next)
                cv_.wait_until(lock, *next);
            else
                cv_.wait(lock);
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t next_ = 0;
    bool stopped_ = false;
    std::thread thread_;
};

bool same_secret(std::string_view given, std::string_view session) {
    if (session.empty() || given.size() != session.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(session[i]);
    return diff == 0;
}

std::string sys_error(const char* what) {
    return common::system_error_text(what, errno);
}

}  // namespace

struct Broker::Host {
    BrokerConfig config;
    std::string secret;
    int listen_fd = -1;
    int lock_fd = -1;
    // The broker threads send through `events`; the session reads `events_rx`.
    EventChannel::Sender events;
    EventChannel::Receiver events_rx;
    Deadlines deadlines;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> next_client_id{1};

    // Guards the connection tables below; shutdown cuts every descriptor listed here, and an
    // owner removes its entry under this lock before it closes the descriptor.
    std::mutex conns_mutex;
    std::map<std::uint64_t, int> clients;  // registered clients by id
    std::map<int, int> live;               // every open connection: fd -> 1
    std::size_t unregistered = 0;          // connections in greeting or being refused
    std::list<std::shared_ptr<detail::ReplySlot>> waiting;  // calls waiting for the session

    std::mutex threads_mutex;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;
    std::thread accept_thread;
    std::once_flag shutdown_once;

    void accept_loop();
    void client_thread(int fd);
    void refuse_thread(int fd);
    void refuse(int fd, std::string_view message);
    void dispatch(int fd, std::uint64_t client_id, const std::string& client_name);
    void close_connection(int fd);
    void spawn(void (Host::*body)(int), int fd);
    void reap(bool all);
    bool workers_done();
    void do_shutdown();
};

void Broker::Host::close_connection(int fd) {
    {
        std::lock_guard lock(conns_mutex);
        live.erase(fd);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void Broker::Host::spawn(void (Host::*body)(int), int fd) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread t([this, body, fd, done] {
            (this->*body)(fd);
            done->store(true);
        });
        std::lock_guard lock(threads_mutex);
        workers.push_back(Worker{std::move(t), done});
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(conns_mutex);
            --unregistered;
        }
        close_connection(fd);
    }
}

void Broker::Host::reap(bool all) {
    std::list<Worker> finished;
    {
        std::lock_guard lock(threads_mutex);
        for (auto it = workers.begin(); it != workers.end();) {
            if (all || it->done->load()) {
                finished.push_back(std::move(*it));
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished) w.thread.join();
}

bool Broker::Host::workers_done() {
    std::lock_guard lock(threads_mutex);
    for (const Worker& w : workers)
        if (!w.done->load()) return false;
    return true;
}

void Broker::Host::accept_loop() {
    name_thread("aiconn-accept");
    for (;;) {
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (stop.load()) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: wait a moment rather than spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        reap(false);
        enum { Serve, Refuse, Drop } what;
        {
            // Checked under the lock shutdown takes, so no connection slips past its cut.
            std::lock_guard lock(conns_mutex);
            if (stop.load() || unregistered >= max_unregistered_connections)
                what = Drop;
            else
                what = clients.size() >= max_registered_clients ? Refuse : Serve;
            if (what != Drop) {
                ++unregistered;
                live[fd] = 1;
            }
        }
        if (what == Drop)
            ::close(fd);
        else
            spawn(what == Serve ? &Host::client_thread : &Host::refuse_thread, fd);
    }
}

void Broker::Host::refuse(int fd, std::string_view message) {
    (void)write_server_message(fd, Refused{std::string(message)});
    // Read what the peer still sends for a moment, so it can read the refusal before the
    // connection goes away; one largest client frame at most.
    auto token = deadlines.arm(fd, refusal_seconds);
    auto until = Clock::now() + std::chrono::seconds(refusal_seconds);
    std::size_t budget = client_body_limit + 4;
    char buf[4096];
    while (Clock::now() < until) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) >= budget) break;
        budget -= static_cast<std::size_t>(n);
    }
    deadlines.disarm(token);
}

void Broker::Host::refuse_thread(int fd) {
    name_thread("aiconn-refuse");
    refuse(fd, refused_too_many);
    {
        std::lock_guard lock(conns_mutex);
        --unregistered;
    }
    close_connection(fd);
}

void Broker::Host::client_thread(int fd) {
    name_thread("aiconn-client");
    auto leave_greeting = [&] {
        std::lock_guard lock(conns_mutex);
        --unregistered;
    };
    auto refuse_and_end = [&](std::string_view message, std::optional<std::string> notice) {
        if (notice) events.send(Notice{std::move(*notice)});
        refuse(fd, message);
        leave_greeting();
        close_connection(fd);
    };

    if (auto peer = identify_pipe_peer(config.identity, fd); !peer.ok())
        return refuse_and_end(refused_other_program, peer.error().display());

    auto token = deadlines.arm(fd, greeting_seconds);
    auto first = receive_client_message(fd);
    bool late = deadlines.disarm(token);
    if (!first.ok()) {
        std::string reason = late ? std::string("no greeting within ") +
                                        std::to_string(greeting_seconds) + " seconds"
                                  : first.error().display();
        return refuse_and_end(refused_restarted, reason);
    }
    const Hello* hello = std::get_if<Hello>(&first.value());
    if (!hello) return refuse_and_end(refused_restarted, std::string(no_greeting_notice));
    if (hello->version != protocol_version) return refuse_and_end(refused_version, std::nullopt);
    if (!same_secret(hello->secret, secret))
        return refuse_and_end(refused_restarted, std::string(no_greeting_notice));
    std::string name = clean_client_name(hello->client);

    // Registration. The limit is checked again here: several bridges may have been in their
    // greeting at once when the accept loop counted.
    std::uint64_t id = 0;
    bool too_many = false;
    {
        std::lock_guard lock(conns_mutex);
        if (stop.load()) {
            --unregistered;
        } else if (clients.size() >= max_registered_clients) {
            too_many = true;
        } else {
            --unregistered;
            id = next_client_id.fetch_add(1);
            clients[id] = fd;
        }
    }
    if (too_many) return refuse_and_end(refused_too_many, std::nullopt);
    if (id == 0) return close_connection(fd);

    if (write_server_message(fd, Welcome{config.app.display_name, config.app.version}).ok()) {
        if (events.send(Connected{name, id})) dispatch(fd, id, name);
    }
    {
        std::lock_guard lock(conns_mutex);
        clients.erase(id);
    }
    ::shutdown(fd, SHUT_RDWR);
    events.send(Disconnected{id});
    close_connection(fd);
}

void Broker::Host::dispatch(int fd, std::uint64_t client_id, const std::string& client_name) {
    const double burst = config.rate.burst, per_second = config.rate.per_second;
    double tokens = burst;
    std::optional<Clock::time_point> previous;
    auto reply_error = [&](std::uint64_t call_id, ToolErrorCode code, std::string_view message) {
        return write_server_message(fd, Reply{call_id, ToolError{code, std::string(message)}}).ok();
    };
    for (;;) {
        auto msg = receive_client_message(fd);
        if (!msg.ok()) {
            if (msg.error().kind != FrameError::Kind::Closed)
                events.send(Notice{"dropped a connection: " + msg.error().display()});
            return;
        }
        Call* call = std::get_if<Call>(&msg.value());
        if (!call) return;  // a second Hello ends the connection
        if (stop.load()) return;

        // Two tokens a second, twenty at most; a refused call still sets the time.
        auto now = Clock::now();
        if (previous)
            tokens = std::min(
                burst,
                tokens + per_second * std::chrono::duration<double>(now - *previous).count());
        previous = now;
        if (tokens < 1.0) {
            if (!reply_error(call->id, ToolErrorCode::RateLimited,
                             "Too many requests in a short time. Wait a moment and try again."))
                return;
            continue;
        }
        tokens -= 1.0;

        bool known = call->tool.size() <= 64;
        if (known) {
            known = false;
            for (const auto& t : config.tools)
                if (t.name == call->tool) known = true;
        }
        if (!known) {
            if (!reply_error(call->id, ToolErrorCode::UnknownTool,
                             "There is no tool of that name."))
                return;
            continue;
        }
        if (!call->args.is_object() && !call->args.is_null()) {
            if (!reply_error(call->id, ToolErrorCode::InvalidArguments,
                             "The arguments must be a JSON object."))
                return;
            continue;
        }
        if (common::write_json(call->args, common::JsonWriter::Layout::compact).size() > 65536) {
            if (!reply_error(call->id, ToolErrorCode::TooLarge, "The arguments are too large."))
                return;
            continue;
        }

        auto slot = std::make_shared<detail::ReplySlot>();
        std::list<std::shared_ptr<detail::ReplySlot>>::iterator registered;
        {
            std::lock_guard lock(conns_mutex);
            if (stop.load()) return;
            registered = waiting.insert(waiting.end(), slot);
        }
        ToolCallRequest request;
        request.client_name = client_name;
        request.tool = call->tool;
        request.args = std::move(call->args);
        request.call_id = call->id;
        request.client_id = client_id;
        request.reply_ = slot;
        bool delivered = events.send(std::move(request));
        std::optional<ToolResult> result;
        bool peer_gone = false;
        // A bridge whose assistant went away closes its end while the user still decides; its
        // place among the clients is given back at once rather than when the answer comes.
        if (delivered) result = slot->wait([&] { return peer_gone = hung_up(fd); });
        {
            std::lock_guard lock(conns_mutex);
            waiting.erase(registered);
        }
        if (!delivered || peer_gone) return;
        ToolResult answer =
            result ? std::move(*result)
                   : ToolResult{ToolError{ToolErrorCode::Cancelled,
                                          "The app stopped this request, for example because AI "
                                          "Connect was turned off."}};
        auto written = write_server_message(fd, Reply{call->id, std::move(answer)});
        if (!written.ok()) {
            if (written.error().kind != FrameError::Kind::TooLarge) return;
            if (!reply_error(call->id, ToolErrorCode::TooLarge,
                             "The answer was too large. Ask for less at a time."))
                return;
        }
    }
}

void Broker::Host::do_shutdown() {
    stop.store(true);
    std::error_code ec;
    fs::remove(config.endpoint.secret_path, ec);
    {
        // Only the reading side at first: every blocked read ends, while an answer the session
        // gave just before (a refusal because AI Connect goes off) can still be written.
        std::lock_guard lock(conns_mutex);
        for (auto& [fd, _] : live) ::shutdown(fd, SHUT_RD);
        for (auto& slot : waiting) slot->close();
    }
    if (listen_fd >= 0) ::shutdown(listen_fd, SHUT_RDWR);
    if (accept_thread.joinable()) accept_thread.join();
    // A bridge that does not read its answer keeps nobody: after the grace every connection is
    // cut, which ends a blocked write too.
    const auto cut_at = Clock::now() + shutdown_grace;
    while (Clock::now() < cut_at && !workers_done())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::lock_guard lock(conns_mutex);
        for (auto& [fd, _] : live) ::shutdown(fd, SHUT_RDWR);
    }
    reap(true);
    deadlines.stop();
    if (listen_fd >= 0) {
        ::close(listen_fd);
        listen_fd = -1;
        fs::remove(config.endpoint.socket_path, ec);
    }
    if (lock_fd >= 0) {
        ::close(lock_fd);  // releases the flock
        lock_fd = -1;
    }
    events.reset();
}

// ---- start ----

namespace {

// Our own folder, closed to others; a link or a foreign folder is refused.
common::Status<> private_folder(const fs::path& dir) {
    LUMARA_TRY(common::create_folders(dir, 0700));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return common::err(sys_error("cannot read the AI Connect folder"));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return common::err("the AI Connect folder is not ours");
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return common::err(sys_error("cannot close the AI Connect folder"));
    return common::ok();
}

sockaddr_un address_of(const fs::path& p) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, p.c_str(), std::min(p.string().size(), sizeof a.sun_path - 1));
    return a;
}

// Takes the socket path under the lock file: a socket nobody answers on is a leftover of a
// killed editor and is replaced; a live one means AI Connect runs elsewhere.
common::Result<int> take_socket(const fs::path& path, int& lock_fd) {
    fs::path lock_path = path.string() + ".lock";
    lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return common::err(sys_error("cannot open the AI Connect lock"));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0)
        return common::err("AI Connect is already on in another copy of the app");
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return common::err("the AI Connect socket path holds another file");
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return common::err(sys_error("cannot make a socket"));
        sockaddr_un a = address_of(path);
        int rc = ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int e = errno;
        ::close(probe);
        if (rc == 0) return common::err("AI Connect is already on in another copy of the app");
        if (e != ECONNREFUSED && e != ENOENT)
            return common::err(common::system_error_text("cannot probe the socket", e));
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return common::err(sys_error("cannot remove the old socket"));
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return common::err(sys_error("cannot make a socket"));
    sockaddr_un a = address_of(path);
    // The folder is closed to others, so the moment before chmod exposes nothing.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        std::string e = sys_error("cannot listen on the AI Connect socket");
        ::close(fd);
        ::unlink(path.c_str());
        return common::err(e);
    }
    return fd;
}

// 0600 from the start and never through a link: a temporary beside it, renamed over it.
common::Status<> write_secret(const fs::path& path, const std::string& secret) {
    auto name = LUMARA_TRY(common::random_name(6));
    fs::path tmp = path.parent_path() / ("." + name + ".tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return common::err(sys_error("cannot write the session secret"));
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, secret.data(), secret.size()) == ssize_t(secret.size()) &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string e = sys_error("cannot write the session secret");
        ::unlink(tmp.c_str());
        return common::err(e);
    }
    (void)common::sync_folder(path.parent_path());
    return common::ok();
}

}  // namespace

common::Result<BrokerConfig> broker_config_for(const AiConnectAppInfo& app,
                                               std::function<void()> wake) {
    auto endpoint = ai_connect_pipe_name(app.identity);
    if (!endpoint) return common::err("there is no data folder");
    auto identity = build_program_identity();
    if (!identity.ok()) return common::err("cannot find this program's file: " + identity.error());
    BrokerConfig c;
    c.app = app;
    c.endpoint = std::move(*endpoint);
    c.identity = std::move(identity).value();
    c.wake = std::move(wake);
    return c;
}

common::Result<std::shared_ptr<Broker>> Broker::start(BrokerConfig config) {
    auto host = std::make_shared<Host>();
    host->config = std::move(config);
    std::tie(host->events, host->events_rx) = EventChannel::make();
    host->events_rx.set_on_send(host->config.wake);
    const AiConnectEndpoint& ep = host->config.endpoint;

    bool secret_written = false;  // a failed start removes only a secret of its own
    auto fail = [&](std::string e) -> common::Result<std::shared_ptr<Broker>> {
        std::error_code ec;
        if (secret_written) fs::remove(ep.secret_path, ec);
        if (host->listen_fd >= 0) {
            ::close(host->listen_fd);
            host->listen_fd = -1;
            fs::remove(ep.socket_path, ec);
        }
        if (host->lock_fd >= 0) {
            ::close(host->lock_fd);
            host->lock_fd = -1;
        }
        return common::err(std::move(e));
    };

    if (auto r = private_folder(ep.ai_dir); !r.ok()) return fail(r.error());
    if (ep.socket_path.parent_path() != ep.ai_dir) {
        struct stat st {};
        if (::stat(ep.socket_path.parent_path().c_str(), &st) != 0)
            return fail(sys_error("no runtime folder"));
    }
    auto secret = common::random_hex(32);
    if (!secret.ok()) return fail(secret.error());
    host->secret = secret.value();

    auto sock = take_socket(ep.socket_path, host->lock_fd);
    if (!sock.ok()) return fail(sock.error());
    host->listen_fd = sock.value();
    if (auto w = write_secret(ep.secret_path, host->secret); !w.ok()) return fail(w.error());
    secret_written = true;
    try {
        Host* h = host.get();
        host->accept_thread = std::thread([h] { h->accept_loop(); });
    } catch (const std::system_error& e) {
        return fail(std::string("cannot start the AI Connect thread: ") + e.what());
    }
    return std::shared_ptr<Broker>(new Broker(std::move(host)));
}

Broker::Broker(std::shared_ptr<Host> host) : host_(std::move(host)) {}

Broker::~Broker() {
    shutdown();
}

EventChannel::Receiver& Broker::events() const {
    return host_->events_rx;
}

void Broker::shutdown() {
    std::call_once(host_->shutdown_once, [this] { host_->do_shutdown(); });
}

}  // namespace ai_connect
