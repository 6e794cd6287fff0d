/*
 * Performs blocking GET requests with libcurl and turns each outcome into an HttpResponse or an
 * HttpError. build_http_agent() fills a Shared that all copies of the agent point to; get() takes
 * a curl handle from it, describes the request in a Transfer on its own stack and runs
 * curl_easy_perform(). During that call curl calls the on_ functions, which note activity, collect
 * or pass on the body and leave in Transfer::abort why they stopped. Afterwards get() reads that
 * record, since curl's own code says only that a callback ended the transfer.
 */
#include "shell/update/http_agent.h"

#include <cstdlib>
#include <mutex>

#include <curl/curl.h>

namespace shell::update {

using Clock = std::chrono::steady_clock;

struct HttpAgent::Shared {
    std::string user_agent;
    bool allow_local = false;
    HttpLimits limits;
    std::string ca_file;
    // Empty means no proxy; curl is told so explicitly, so it never reads the environment itself.
    std::string proxy;
    std::string no_proxy;

    // Idle handles keep their connections open for the next request of this agent. The lock
    // guards only the list; a transfer owns its handle alone.
    std::mutex idle_mutex;
    std::vector<CURL*> idle;

    ~Shared() {
        for (CURL* h : idle) curl_easy_cleanup(h);
    }

    // A new handle is created only when none is idle, so the pool grows no larger than the highest
    // number of simultaneous transfers. The result is null when curl cannot create one.
    CURL* take() {
        {
            std::lock_guard lock(idle_mutex);
            if (!idle.empty()) {
                CURL* h = idle.back();
                idle.pop_back();
                // Drops the options and callback pointers of the previous transfer; curl keeps the
                // handle's open connections and DNS cache across a reset.
                curl_easy_reset(h);
                return h;
            }
        }
        return curl_easy_init();
    }
    void give_back(CURL* h) {
        std::lock_guard lock(idle_mutex);
        idle.push_back(h);
    }
};

namespace {

std::once_flag g_curl_once;

// The first name in the list wins, and a variable set to an empty text counts as unset.
std::string first_env(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) return v;
    }
    return {};
}

struct Transfer {
    const HttpRequest* request = nullptr;
    CURL* handle = nullptr;
    std::chrono::milliseconds silence{0};
    Clock::time_point last_activity;
    bool connected = false;
    bool head_seen = false;
    bool discard = false;
    std::uint16_t status = 0;
    std::optional<std::uint64_t> content_length;
    std::uint64_t received = 0;
    std::string body;
    std::optional<HttpError> abort;
};

// Takes effect once per transfer, at the first body piece or after a finished transfer without a
// body, and needs the handle to still belong to it. A length below 0 is curl's sign for unknown,
// so content_length stays empty then.
void see_head(Transfer& t) {
    if (t.head_seen) return;
    t.head_seen = true;
    long code = 0;
    curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &code);
    t.status = static_cast<std::uint16_t>(code);
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0)
        t.content_length = static_cast<std::uint64_t>(length);
    t.discard = code < 200 || code >= 300;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.last_activity = Clock::now();
    see_head(t);
    // An error answer's body is of no use to any caller; stop instead of reading it.
    if (t.discard) return 0;
    const std::string_view piece(data, n);
    if (t.request->on_body) {
        if (!t.request->on_body(piece)) {
            t.abort = HttpError{HttpErrorKind::Stopped, "the body was refused"};
            return 0;
        }
    } else {
        // Example with max_body 10: 8 bytes held and a piece of 5 make 13, room is 3, and the body
        // ends at 11 bytes. The body never exceeds max_body before this step, so room is at least
        // 1.
        if (t.body.size() + n > t.request->max_body) {
            const std::size_t room = t.request->max_body + 1 - t.body.size();
            t.body.append(data, std::min(n, room));
            t.received += std::min(n, room);
            t.abort = HttpError{
                HttpErrorKind::TooLarge,
                "the body is larger than " + std::to_string(t.request->max_body) + " bytes"};
            return 0;
        }
        t.body.append(piece);
    }
    t.received += n;
    return n;
}

// Each header line restarts the silence clock, as body pieces do; a return other than the full
// byte count would make curl fail the transfer.
std::size_t on_header(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->last_activity = Clock::now();
    return size * count;
}

// curl calls this once a connection stands and before the request goes out; from here on
// on_progress() measures silence.
int on_prereq(void* user, char*, char*, int, int) {
    Transfer& t = *static_cast<Transfer*>(user);
    t.connected = true;
    t.last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// A nonzero return makes curl abort. curl calls this while it waits too, which is how cancellation
// and the silence limit work when no bytes arrive.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer& t = *static_cast<Transfer*>(user);
    if (t.request->cancelled && t.request->cancelled()) {
        t.abort = HttpError{HttpErrorKind::Cancelled, "cancelled"};
        return 1;
    }
    // Before the connection stands, the connect limit applies instead.
    const auto now = Clock::now();
    if (!t.connected) {
        t.last_activity = now;
    } else if (now - t.last_activity >= t.silence) {
        t.abort = HttpError{HttpErrorKind::TimedOut,
                            "no data received for " + std::to_string(t.silence.count()) + " ms"};
        return 1;
    }
    if (t.request->on_progress && t.head_seen && !t.discard)
        t.request->on_progress(t.received, t.content_length);
    return 0;
}

template <class T>
void set(CURL* h, CURLoption option, T value) {
    curl_easy_setopt(h, option, value);
}

}  // namespace

bool HttpAgent::allow_local() const {
    return shared_->allow_local;
}
const std::string& HttpAgent::user_agent() const {
    return shared_->user_agent;
}
const HttpLimits& HttpAgent::limits() const {
    return shared_->limits;
}

common::Result<HttpResponse, HttpError> HttpAgent::get(std::string_view url,
                                                       const HttpRequest& request) const {
    const Shared& s = *shared_;
    CURL* h = shared_->take();
    if (!h)
        return common::err(HttpError{HttpErrorKind::Network, "the HTTP client could not start"});

    Transfer t;
    t.request = &request;
    t.handle = h;
    t.silence = s.limits.read_silence;
    t.last_activity = Clock::now();

    char error_text[CURL_ERROR_SIZE] = {};
    const std::string url_text(url);
    set(h, CURLOPT_URL, url_text.c_str());
    set(h, CURLOPT_HTTPGET, 1L);
    set(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(h, CURLOPT_USERAGENT, s.user_agent.c_str());
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_ERRORBUFFER, error_text);
    // Plain HTTP stays impossible, for redirect targets too, unless local addresses are allowed.
    const char* protocols = s.allow_local ? "http,https" : "https";
    set(h, CURLOPT_PROTOCOLS_STR, protocols);
    set(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    set(h, CURLOPT_FOLLOWLOCATION, 1L);
    set(h, CURLOPT_MAXREDIRS, s.limits.max_redirects);
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a CA file both the server and an HTTPS proxy are checked against it, and clearing
    // CAPATH keeps curl from also consulting a directory of certificates.
    if (!s.ca_file.empty()) {
        set(h, CURLOPT_CAINFO, s.ca_file.c_str());
        set(h, CURLOPT_PROXY_CAINFO, s.ca_file.c_str());
        set(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(h, CURLOPT_PROXY, s.proxy.c_str());
    if (!s.no_proxy.empty()) set(h, CURLOPT_NOPROXY, s.no_proxy.c_str());
    set(h, CURLOPT_CONNECTTIMEOUT_MS, long(s.limits.connect.count()));
    if (s.limits.total.count() > 0) set(h, CURLOPT_TIMEOUT_MS, long(s.limits.total.count()));

    curl_slist* headers = nullptr;
    // curl_slist_append() copies the text, so the temporary may go at once; the list itself must
    // live until the transfer has ended.
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (headers) set(h, CURLOPT_HTTPHEADER, headers);

    set(h, CURLOPT_WRITEFUNCTION, on_write);
    set(h, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(h, CURLOPT_HEADERFUNCTION, on_header);
    set(h, CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(h, CURLOPT_PREREQFUNCTION, on_prereq);
    set(h, CURLOPT_PREREQDATA, static_cast<void*>(&t));
    set(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    set(h, CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    set(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h);
    // An answer without a body never reaches on_write(), so its status is read here, before
    // give_back() lets another thread reset the handle.
    if (code == CURLE_OK) see_head(t);
    curl_slist_free_all(headers);
    // The handle must not point at this frame's buffers once it is idle.
    set(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    set(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    shared_->give_back(h);

    // A 404 with a body ends here: on_write() returned 0, curl reports a write error, and the
    // caller gets an ordinary response with status 404 and received 0.
    if (code == CURLE_WRITE_ERROR && t.discard && !t.abort) {
        HttpResponse r;
        r.status = t.status;
        r.content_length = t.content_length;
        return r;
    }
    if (code != CURLE_OK) {
        if (t.abort) return common::err(std::move(*t.abort));
        std::string text =
            error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code));
        const HttpErrorKind kind =
            code == CURLE_OPERATION_TIMEDOUT ? HttpErrorKind::TimedOut : HttpErrorKind::Network;
        return common::err(HttpError{kind, std::move(text)});
    }
    HttpResponse r;
    r.status = t.status;
    r.received = t.received;
    r.content_length = t.content_length;
    if (!t.discard) r.body = std::move(t.body);
    return r;
}

HttpAgent build_http_agent(std::string user_agent, bool allow_local, HttpAgentOptions options) {
    // curl's global setup must come before the first handle, and one run per process is enough for
    // any number of agents.
    std::call_once(g_curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto s = std::make_shared<HttpAgent::Shared>();
    s->user_agent = std::move(user_agent);
    s->allow_local = allow_local;
    s->limits = options.limits;
    s->ca_file = std::move(options.ca_file);
    // The order decides: with ALL_PROXY and HTTPS_PROXY both set, HTTPS_PROXY is ignored.
    s->proxy = first_env(
        {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"});
    s->no_proxy = first_env({"NO_PROXY", "no_proxy"});
    return HttpAgent(std::move(s));
}

}  // namespace shell::update
