/*
 * Serves canned answers from a table of routes on a thread of its own, so that a test can drive a
 * blocking client and look at the server at the same time. The constructor binds and starts the
 * thread, and ok() must be checked before use; routes may be replaced at any time and apply to the
 * next request. An answer can be held back half-way: the test watches stalled() and calls
 * release() to let it go on. One mutex guards the routes, the recorded paths and the release flag,
 * while the stop and stalled flags are atomic.
 */
#pragma once
// A small HTTPS server on 127.0.0.1 for the download tests, with a test CA made by the openssl
// tool. One connection at a time, one request per connection; every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_https {
namespace fs = std::filesystem;

// A CA and a server certificate for IP 127.0.0.1, written into `dir`. False when the openssl
// tool fails.
inline bool make_test_ca(const fs::path& dir) {
    {
        // The inner block closes the file, so its content is on disk before the openssl tool reads
        // it.
        std::ofstream ext(dir / "server.ext");
        ext << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
               "extendedKeyUsage=serverAuth\n";
    }
    // Put between single quotes in the command, so the path itself must not contain one.
    const std::string d = dir.string();
    // The keys are written without a passphrase, because the server loads its key with nobody
    // there to type one.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The steps are joined with &&, so the first failure skips the rest and shows in the exit
    // status.
    const std::string cmd = "cd '" + d + "' && openssl req -x509" + ec +
                            " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Lumara Test CA'" +
                            " && openssl req" + ec +
                            " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'" +
                            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key "
                            "-CAcreateserial -out server.pem -days 2"
                            " -extfile server.ext";
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// Tests fill this by position, as in {200, body, -1, 0}, so the order of the fields matters. A
// negative number means "not set" in the last two.
struct Route {
    int status = 200;
    std::string body;
    // Sent as Content-Length; by default the body's length.
    long long content_length = -1;
    // Sends this many body bytes, then waits (at most 10 s) until release() before the rest.
    long long stall_after = -1;
};

class HttpsServer {
  public:
    // Returns early on a failure and leaves the port at 0, which is how ok() tells that the server
    // isn't running.
    HttpsServer(const fs::path& cert, const fs::path& key) {
        ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, which getsockname then reads back; test runs
        // side by side don't collide.
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_fd_, 8) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the stop flag first, then release() to wake an answer that is being held
    // back, then the join. Only after that may the socket and the context go, since the thread
    // uses both.
    ~HttpsServer() {
        stop_ = true;
        release();
        if (thread_.joinable()) thread_.join();
        if (listen_fd_ >= 0) ::close(listen_fd_);
        SSL_CTX_free(ctx_);
    }

    bool ok() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/m"; }

    void route(const std::string& path, Route r) {
        std::lock_guard g(lock_);
        routes_[path] = std::move(r);
    }
    std::vector<std::string> requests() const {
        std::lock_guard g(lock_);
        return requests_;
    }
    // Waits (bounded) until `n` requests have arrived.
    bool wait_for_requests(std::size_t n) const {
        // At most 1000 rounds of 10 ms, about 10 seconds.
        for (int i = 0; i < 1000; ++i) {
            if (requests().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Becomes true only after the head and the first part of the body have been written.
    bool stalled() const { return stalled_; }
    // Lasts for the life of the server: the flag is never cleared, so later answers with a stall
    // go straight on.
    void release() {
        {
            std::lock_guard g(lock_);
            released_ = true;
        }
        wake_.notify_all();
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_fd_, POLLIN, 0};
            // Wakes at least every 50 ms to look at the stop flag, so the destructor needn't wait
            // for a connection.
            if (::poll(&p, 1, 50) <= 0) continue;
            int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Connections are handled one after another, so a silent client would block the server
            // for good without these 5-second limits.
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            // A client that rejects the certificate fails here, so its request is never recorded.
            if (SSL_accept(ssl) == 1) answer(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(fd);
        }
    }

    void answer(SSL* ssl) {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) return;
            head.append(buf, std::size_t(n));
        }
        // The path lies between the first two spaces: "GET /m/net/2/net.onnx HTTP/1.1" gives
        // "/m/net/2/net.onnx".
        std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        // Copied under the lock, so the test can replace the route while this answer is still
        // being sent.
        Route r;
        {
            std::lock_guard g(lock_);
            // Recorded before the lookup, so paths without a route are listed too.
            requests_.push_back(path);
            auto it = routes_.find(path);
            if (it == routes_.end())
                r = Route{404, "not here"};
            else
                r = it->second;
        }
        const long long length =
            r.content_length >= 0 ? r.content_length : (long long)r.body.size();
        const std::string response_head = "HTTP/1.1 " + std::to_string(r.status) +
                                          " X\r\nContent-Length: " + std::to_string(length) +
                                          "\r\nConnection: close\r\n\r\n";
        if (!write_all(ssl, response_head)) return;
        std::string first = r.body, rest;
        // A stall after 150 of 300 bytes gives two halves, and a stall after 0 sends only the head
        // first. A value beyond the body's length sends the whole body and then still waits.
        if (r.stall_after >= 0 && (std::size_t)r.stall_after <= r.body.size()) {
            first = r.body.substr(0, std::size_t(r.stall_after));
            rest = r.body.substr(std::size_t(r.stall_after));
        }
        if (!write_all(ssl, first)) return;
        if (r.stall_after >= 0) {
            stalled_ = true;
            std::unique_lock g(lock_);
            wake_.wait_for(g, std::chrono::seconds(10), [&] { return released_ || stop_.load(); });
            // The lock isn't needed for sending, and holding it would block route() and requests()
            // meanwhile.
            g.unlock();
            stalled_ = false;
            // The result is ignored because the client may have hung up during the wait, as a
            // cancelled download does.
            write_all(ssl, rest);
        }
    }

    // Sends pieces of at most 16384 bytes, which also keeps the length within an int. An empty
    // string succeeds at once.
    static bool write_all(SSL* ssl, const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            int n =
                SSL_write(ssl, s.data() + off, int(std::min<std::size_t>(s.size() - off, 16384)));
            if (n <= 0) return false;
            off += std::size_t(n);
        }
        return true;
    }

    SSL_CTX* ctx_ = nullptr;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stalled_{false};
    // Mutable so that the const requests() can lock it.
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool released_ = false;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
};

}  // namespace test_https
