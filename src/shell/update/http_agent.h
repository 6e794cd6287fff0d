#pragma once
// The one HTTP client of the program: every request of the update check and of the model
// downloads goes through an agent built here. Requests are blocking; run them on a worker.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace shell::update {

struct HttpLimits {
    // Name resolution, TCP connect and TLS handshake of each connection.
    std::chrono::milliseconds connect{15'000};
    // Longest silence between two received bytes once connected; a slow but steady answer is
    // never cut off.
    std::chrono::milliseconds read_silence{60'000};
    // The whole request, redirects included; zero means no limit.
    std::chrono::milliseconds total{0};
    long max_redirects = 5;
};

struct HttpAgentOptions {
    HttpLimits limits;
    // A PEM file of trust anchors used in place of the system's CA store. Only tests set it;
    // the program always verifies against the system store.
    std::string ca_file;
};

enum class HttpErrorKind : std::uint8_t {
    // Resolution, connection, TLS, certificate, proxy, refused plain HTTP, too many redirects.
    Network,
    // A time limit of HttpLimits was reached.
    TimedOut,
    // HttpRequest::cancelled answered true.
    Cancelled,
    // HttpRequest::on_body refused a piece of the body.
    Stopped,
    // The collected body grew beyond HttpRequest::max_body.
    TooLarge,
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Network;
    // The client's own text ("Maximum (5) redirects followed", ...).
    std::string text;
};

struct HttpRequest {
    // Sent in this order after the user agent.
    std::vector<std::pair<std::string, std::string>> headers;
    // Receives the body of a 2xx answer piece by piece as it arrives; false ends the transfer
    // with Stopped. Without it the body is collected into HttpResponse::body.
    std::function<bool(std::string_view)> on_body;
    // Largest collected body; one byte more ends the transfer with TooLarge, so the body is
    // never held beyond max_body + 1 bytes.
    std::uint64_t max_body = 1u << 20;
    // Called at least once a second with the body bytes received so far and the announced
    // length, when there is one.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> on_progress;
    // Asked at least once a second during the transfer; true ends it with Cancelled.
    std::function<bool()> cancelled;
};

struct HttpResponse {
    // Of the last answer after redirects; error statuses are ordinary answers. The body of a
    // non-2xx answer is neither read nor kept.
    std::uint16_t status = 0;
    // The collected body (empty when on_body took it).
    std::string body;
    // Body bytes of this answer.
    std::uint64_t received = 0;
    std::optional<std::uint64_t> content_length;
};

// A cheap-to-copy handle of one configured client with its connection pool. Safe to use from
// several threads at once.
class HttpAgent {
  public:
    // Whether plain-HTTP addresses on this computer are acceptable; ask url_allowed with it.
    bool allow_local() const;
    const std::string& user_agent() const;
    const HttpLimits& limits() const;

    // One GET of `url`, following at most max_redirects redirects. Without allow_local every
    // plain-HTTP address (redirect targets included) is refused by the client itself.
    common::Result<HttpResponse, HttpError> get(std::string_view url,
                                                const HttpRequest& request = {}) const;

    struct Shared;

  private:
    explicit HttpAgent(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    friend HttpAgent build_http_agent(std::string user_agent, bool allow_local,
                                      HttpAgentOptions options);

    std::shared_ptr<Shared> shared_;
};

// Builds the configuration only; nothing touches the network before the first request. The
// proxy comes from the environment, read now: ALL_PROXY, HTTPS_PROXY, HTTP_PROXY (each also in
// lower case) with the exclusions of NO_PROXY / no_proxy. A SOCKS proxy named there is used;
// when it cannot be reached the request fails, it never goes out directly instead.
HttpAgent build_http_agent(std::string user_agent, bool allow_local, HttpAgentOptions options = {});

}  // namespace shell::update
