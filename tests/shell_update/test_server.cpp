/*
 * Runs loopback servers and proxies that tests talk to over real sockets. An acceptor thread polls
 * the listening socket in short waits and gives each connection its own thread, which serves one
 * request or relays one tunnel and then closes the socket. The stop flag is shared by all these
 * threads and read in their waiting loops. Destruction therefore sets the flag first, joins the
 * acceptor so that no thread can be added, and then joins the connection threads before anything
 * they use is released.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace test_update {
namespace {

void run(const std::string& command) {
    // The result is the status of the whole shell command, so a chain joined with && throws as
    // soon as one of its steps fails.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

int listen_loopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers running side by side cannot collide. The
    // number is known only after bind, which is why getsockname fills the address again before the
    // port is read.
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Waits for a connection for at most 100 ms; -1 when none came.
int accept_some(int listen_fd) {
    pollfd p{listen_fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return -1;
    return ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

// With these limits a silent client makes a blocked recv or send fail after 5 s, which the callers
// treat like a closed connection. TLS reads and writes use the same socket, so they are bounded
// too.
void set_timeouts(int fd) {
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Sleeping in 10 ms steps lets a long pause end soon after the stop flag is set, so a destructor
// that joins this thread doesn't wait out the full duration. The final load also catches a stop
// that came during the last step.
bool pause_until_stop(const std::atomic<bool>& stop, std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        if (stop.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stop.load();
}

class PlainConnection : public Connection {
  public:
    PlainConnection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    bool send(std::string_view b) override {
        while (!b.empty()) {
            // The kernel may take only part of the bytes, so the view is advanced by what was sent
            // until it is empty. An empty input sends nothing and succeeds.
            ssize_t n = ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            b.remove_prefix(std::size_t(n));
        }
        return true;
    }
    bool pause(std::chrono::milliseconds d) override { return pause_until_stop(stop_, d); }
    int read(char* buf, int n) { return int(::recv(fd_, buf, std::size_t(n), 0)); }

  private:
    int fd_;
    const std::atomic<bool>& stop_;
};

class TlsConnection : public Connection {
  public:
    TlsConnection(SSL* ssl, const std::atomic<bool>& stop) : ssl_(ssl), stop_(stop) {}
    bool send(std::string_view b) override {
        while (!b.empty()) {
            // SSL_write has no flag like MSG_NOSIGNAL, so this path relies on the TestServer
            // constructor having ignored SIGPIPE for the process.
            int n = SSL_write(ssl_, b.data(), int(b.size()));
            if (n <= 0) return false;
            b.remove_prefix(std::size_t(n));
        }
        return true;
    }
    bool pause(std::chrono::milliseconds d) override { return pause_until_stop(stop_, d); }
    int read(char* buf, int n) { return SSL_read(ssl_, buf, n); }

  private:
    SSL* ssl_;
    const std::atomic<bool>& stop_;
};

// A template, because read() belongs to the two concrete connection classes and not to the
// Connection interface that handlers see. It fills the request only from a complete head and
// returns false on a close, a timeout or a malformed first line.
template <class C>
bool read_request(C& c, Request& r) {
    std::string head;
    char buf[2048];
    // A request head larger than 64 KiB is not one of ours.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        int n = c.read(buf, sizeof buf);
        if (n <= 0) return false;
        head.append(buf, std::size_t(n));
    }
    const auto end = head.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    // Cuts the empty line and any body bytes that arrived with the head. The last header line then
    // has no line end of its own, which the loop below allows for by taking the end of the text
    // instead.
    head.resize(end);
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    auto sp1 = first.find(' ');
    auto sp2 = first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    r.method = first.substr(0, sp1);
    // For "GET /good HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
    // index 4, "/good".
    r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // A request without headers has no line end left after the cut, so the position starts at the
    // end and the loop adds nothing.
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        r.header_lines.push_back(head.substr(pos, e - pos));
        pos = e + 2;
    }
    return true;
}

}  // namespace

const TestCa& test_ca() {
    static const TestCa ca = [] {
        char tmpl[] = "/tmp/lumara-update-ca-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        TestCa c;
        c.folder = tmpl;
        c.ca_pem = c.folder + "/ca.pem";
        c.cert_pem = c.folder + "/server.pem";
        c.key_pem = c.folder + "/server.key";
        const std::string d = c.folder;
        // The extension file is written first because the last openssl step reads it. The names in
        // it cover both ways tests may address the server, and -nodes leaves the keys unencrypted
        // so that loading them needs no passphrase.
        run("cd '" + d +
            "' && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n"
            "basicConstraints=CA:FALSE\\nkeyUsage=digitalSignature\\nextendedKeyUsage="
            "serverAuth\\n' > ext.cnf"
            " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "
            "ca.key"
            " -out ca.pem -days 2 -subj '/CN=Lumara Test CA' 2>/dev/null"
            " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key"
            " -out server.csr -subj '/CN=127.0.0.1' 2>/dev/null"
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
            " -out server.pem -days 2 -extfile ext.cnf 2>/dev/null");
        return c;
    }();
    // Each test process makes its own CA; it goes when the process ends.
    static const bool cleanup = [] {
        // Registered only after the CA object is complete. Exit handlers and static destructors
        // run in reverse order, so the folder name still exists when this handler asks for it. The
        // error code overload keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(test_ca().folder, ec);
        });
        return true;
    }();
    (void)cleanup;
    return ca;
}

std::string Request::header(std::string_view name) const {
    for (const std::string& l : header_lines) {
        auto colon = l.find(':');
        // The colon must sit exactly where the name ends, so "Accept" matches "accept: x" but not
        // "Accept-Encoding: x". A line without a colon gives npos and is skipped as well.
        if (colon != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < colon; ++i)
            if (std::tolower((unsigned char)l[i]) != std::tolower((unsigned char)name[i]))
                same = false;
        if (!same) continue;
        std::size_t v = colon + 1;
        while (v < l.size() && l[v] == ' ') ++v;
        return l.substr(v);
    }
    return {};
}

std::string answer(int status, std::string_view body, std::string_view extra_headers) {
    // Extra headers are inserted unchanged, so each must bring its own line end, as in "Location:
    // /good\r\n". Without it the empty line that ends the head would be lost. The length counts
    // body bytes only, so "no" gives 2.
    std::string a = "HTTP/1.1 " + std::to_string(status) +
                    " X\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n";
    a += extra_headers;
    a += "\r\n";
    a += body;
    return a;
}

// The handler is shared by all connection threads and may run in several at once, so whatever it
// captures must outlive the server and tolerate concurrent use.
TestServer::TestServer(Mode mode, Handler handler) : mode_(mode), handler_(std::move(handler)) {
    // A client that hangs up mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // The certificate is requested in this mode only, so plain and silent servers never need the
    // openssl tool.
    if (mode_ == Mode::tls) {
        const TestCa& ca = test_ca();
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, ca.cert_pem.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, ca.key_pem.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("tls setup");
        ctx_ = ctx;
    }
    listen_fd_ = listen_loopback(port_);
    // Started last, since the thread uses the socket and the TLS context at once. The port is
    // already set and the socket listening, so a client may connect as soon as the constructor
    // returns.
    acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
    stop_ = true;
    acceptor_.join();
    {
        // The lock can be held across the joins because serve() never takes this mutex and the
        // acceptor has already ended.
        std::lock_guard lock(threads_mutex_);
        for (auto& t : threads_) t.join();
    }
    ::close(listen_fd_);
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string TestServer::url(std::string_view path) const {
    return std::string(mode_ == Mode::plain ? "http" : "https") +
           "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestServer::accept_loop() {
    while (!stop_) {
        int fd = accept_some(listen_fd_);
        if (fd < 0) continue;
        // Counted on accept, before any handshake or request, so connections that fail later are
        // included. A count of zero means that no TCP connection was accepted.
        ++connections_;
        std::lock_guard lock(threads_mutex_);
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

void TestServer::serve(int fd) {
    set_timeouts(fd);
    if (mode_ == Mode::silent) {
        // Holds the socket open without a byte for up to 30 s, or until the server is stopped.
        pause_until_stop(stop_, std::chrono::seconds(30));
    } else if (mode_ == Mode::plain) {
        PlainConnection c(fd, stop_);
        Request r;
        if (read_request(c, r)) handler_(r, c);
    } else {
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
        // SSL_set_fd doesn't hand over ownership of the descriptor, so SSL_free leaves it open and
        // the common code at the end closes it once.
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            TlsConnection c(ssl, stop_);
            Request r;
            if (read_request(c, r)) handler_(r, c);
            // Sends the TLS closing alert, so the client can tell a finished answer from a
            // connection that was cut off.
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ERR_clear_error();
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

TestProxy::TestProxy(bool http_connect) : http_connect_(http_connect) {
    listen_fd_ = listen_loopback(port_);
    acceptor_ = std::thread([this] { accept_loop(); });
}

TestProxy::~TestProxy() {
    stop_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(threads_mutex_);
        for (auto& t : threads_) t.join();
    }
    ::close(listen_fd_);
}

void TestProxy::accept_loop() {
    while (!stop_) {
        int fd = accept_some(listen_fd_);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard lock(threads_mutex_);
        threads_.emplace_back([this, fd] { relay(fd); });
    }
}

namespace {
bool read_exact(int fd, unsigned char* p, std::size_t n) {
    while (n) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}
bool write_all(int fd, const unsigned char* p, std::size_t n) {
    while (n) {
        ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}
}  // namespace

void TestProxy::relay(int fd) {
    set_timeouts(fd);
    int up = -1;
    // The work sits in a lambda so that each early return still reaches the closing code below.
    // The upstream descriptor stays -1 until a target has been accepted, which tells that code
    // whether there is one to close.
    [&] {
        std::string host;
        std::uint16_t port = 0;
        if (http_connect_) {
            // "CONNECT host:port HTTP/1.1" and headers, up to the empty line.
            std::string head;
            unsigned char c;
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
                // Reads one byte at a time so as not to take anything past the empty line. Bytes
                // that follow belong to the tunnel and must stay in the socket for the relay loop.
                if (!read_exact(fd, &c, 1)) return;
                head.push_back(char(c));
            }
            if (!head.starts_with("CONNECT ")) return;
            const std::string target = head.substr(8, head.find(' ', 8) - 8);
            const auto colon = target.rfind(':');
            if (colon == std::string::npos) return;
            host = target.substr(0, colon);
            port = std::uint16_t(std::atoi(target.c_str() + colon + 1));
        } else {
            unsigned char b[262];
            // The greeting is a version, a count and that many method bytes. The count is at most
            // 255, so the read ends within the first 257 bytes of the buffer.
            if (!read_exact(fd, b, 2) || b[0] != 5 || !read_exact(fd, b + 2, b[1])) return;
            const unsigned char no_auth[2] = {5, 0};
            if (!write_all(fd, no_auth, 2) || !read_exact(fd, b, 4) || b[0] != 5 || b[1] != 1)
                return;
            if (b[3] == 1) {
                if (!read_exact(fd, b, 4)) return;
                host = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
                       std::to_string(b[2]) + "." + std::to_string(b[3]);
            } else if (b[3] == 3) {
                if (!read_exact(fd, b, 1)) return;
                std::size_t n = b[0];
                if (!read_exact(fd, b, n)) return;
                host.assign(reinterpret_cast<char*>(b), n);
            } else {
                return;
            }
            unsigned char pb[2];
            if (!read_exact(fd, pb, 2)) return;
            // The port arrives high byte first: 0x1F and 0x90 give 31 * 256 + 144 = 8080.
            port = std::uint16_t(pb[0] << 8 | pb[1]);
        }
        // Other hosts are dropped before a socket is made and without a reply. Both accepted names
        // are dialled as the loopback address, so no name lookup takes place.
        if (host != "127.0.0.1" && host != "localhost") return;
        up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool connected = ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (http_connect_) {
            const std::string reply = connected
                                          ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                          : "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            const auto* bytes = reinterpret_cast<const unsigned char*>(reply.data());
            if (!write_all(fd, bytes, reply.size()) || !connected) return;
        } else {
            // The second byte reports the result, 0 for success and 5 for a refused connection.
            // The bound address and port are sent as zeros.
            const unsigned char reply[10] = {
                5, std::uint8_t(connected ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
            if (!write_all(fd, reply, sizeof reply) || !connected) return;
        }
        // Bounded: ends when either side closes, the proxy stops or 30 s pass.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p[2] = {{fd, POLLIN, 0}, {up, POLLIN, 0}};
            // Waiting at most 50 ms per round lets the loop see the stop flag even when both sides
            // are quiet.
            if (::poll(p, 2, 50) < 0) return;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                unsigned char buf[16384];
                ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                // Index 1 - i is the opposite side, so client bytes go upstream and upstream bytes
                // go to the client. A close, an error or a failed write on either side ends the
                // whole tunnel.
                if (n <= 0 || !write_all(p[1 - i].fd, buf, std::size_t(n))) return;
            }
        }
    }();
    if (up >= 0) ::close(up);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

std::uint16_t closed_port() {
    std::uint16_t port = 0;
    int fd = listen_loopback(port);
    ::close(fd);
    return port;
}

}  // namespace test_update
