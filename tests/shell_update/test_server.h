#pragma once
// A loopback HTTPS server with a CA made for the test run, and a SOCKS5 proxy, for the HTTP
// agent and the update fetch. Everything listens on 127.0.0.1 only; every loop is bounded.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_update {

// A CA and a server certificate for 127.0.0.1 and localhost, made once per process with the
// openssl tool in a fresh temporary folder.
struct TestCa {
    std::string folder;
    std::string ca_pem;
    std::string cert_pem;
    std::string key_pem;
};
const TestCa& test_ca();

struct Request {
    std::string method;
    std::string path;
    // Header lines as received, "Name: value".
    std::vector<std::string> header_lines;
    // The value of the first header named `name` (ASCII case ignored), or empty.
    std::string header(std::string_view name) const;
};

class Connection {
  public:
    virtual ~Connection() = default;
    virtual bool send(std::string_view bytes) = 0;
    // Sleeps in small steps; false when the server is stopping.
    virtual bool pause(std::chrono::milliseconds d) = 0;
};

using Handler = std::function<void(const Request&, Connection&)>;

// "HTTP/1.1 <status> X\r\nContent-Length: ...\r\nConnection: close\r\n<extra>\r\n<body>".
std::string answer(int status, std::string_view body, std::string_view extra_headers = {});

class TestServer {
  public:
    enum class Mode {
        tls,
        plain,
        // Accepts TCP connections and never says anything (no TLS handshake either).
        silent,
    };
    TestServer(Mode mode, Handler handler);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "https://127.0.0.1:<port><path>" (or http:// for the plain mode).
    std::string url(std::string_view path) const;
    int connections() const { return connections_.load(); }

  private:
    void accept_loop();
    void serve(int fd);

    Mode mode_;
    Handler handler_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    void* ctx_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// A proxy without authentication that connects only to 127.0.0.1: SOCKS5, or HTTP CONNECT.
class TestProxy {
  public:
    explicit TestProxy(bool http_connect = false);
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;
    std::uint16_t port() const { return port_; }
    int connections() const { return connections_.load(); }

  private:
    void accept_loop();
    void relay(int fd);

    bool http_connect_ = false;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
std::uint16_t closed_port();

}  // namespace test_update
