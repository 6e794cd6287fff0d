/*
 * Runs the HTTP agent against local test servers and proxies and checks both ends: the result the
 * agent returns and what the server or proxy saw. A handler given to the server plays the peer of
 * each case, from a plain answer to a stall in mid-body. An answer with an error status still
 * counts as a result, while refused connections, exceeded limits and cancellation come back as an
 * error with a kind. Proxy settings travel through the process environment, so the fixture clears
 * them before each case.
 */
#include "shell/update/http_agent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "test_server.h"

namespace shell::update {
namespace {

using namespace std::chrono_literals;
using test_update::answer;
using test_update::Connection;
using test_update::Request;
using test_update::TestServer;

// The environment of a CI machine may name proxies; every case starts without them.
class HttpAgentTest : public ::testing::Test {
  protected:
    // Both spellings are cleared because either may be set. Cases that set a proxy variable do not
    // unset it themselves; the next SetUp does, and one case calls this directly between its
    // rounds.
    void SetUp() override {
        for (const char* n : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY",
                              "http_proxy", "NO_PROXY", "no_proxy"})
            ::unsetenv(n);
    }
    // The test CA is what makes the local TLS server acceptable, so a case that expects an answer
    // over TLS must build its agent with these options.
    static HttpAgentOptions trusted(HttpLimits limits = {}) {
        HttpAgentOptions o;
        o.limits = limits;
        o.ca_file = test_update::test_ca().ca_pem;
        return o;
    }
    // Short limits keep the timeout cases quick. The total limit keeps its default, so a case that
    // tests it has to set it.
    static HttpLimits fast() {
        HttpLimits l;
        l.connect = 800ms;
        l.read_silence = 800ms;
        return l;
    }
};

TEST_F(HttpAgentTest, SendsUserAgentAndHeadersInOrderAndReturnsTheBody) {
    std::mutex mutex;
    std::vector<std::string> seen;
    TestServer server(TestServer::Mode::tls, [&](const Request& r, Connection& c) {
        // The lock covers the list because the handler writes it while the test body reads it
        // further down.
        std::lock_guard lock(mutex);
        seen = r.header_lines;
        c.send(answer(200, "{\"a\":1}"));
    });
    HttpAgent agent = build_http_agent("orvane-corvel/1.2.1 (linux-x64)", false, trusted());
    HttpRequest req;
    req.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    auto r = agent.get(server.url("/info"), req);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "{\"a\":1}");
    // The seven bytes are the length of {"a":1}, taken from the answer's Content-Length.
    EXPECT_EQ(r->content_length, 7u);
    std::lock_guard lock(mutex);
    // A line that was not sent gives the position seen.size(), so the two ASSERT_LT checks below
    // prove presence before the order is compared.
    auto pos = [&](const std::string& line) {
        return std::find(seen.begin(), seen.end(), line) - seen.begin();
    };
    ASSERT_LT(pos("User-Agent: orvane-corvel/1.2.1 (linux-x64)"), long(seen.size()));
    ASSERT_LT(pos("Accept: application/json"), long(seen.size()));
    EXPECT_LT(pos("Accept: application/json"), pos("Cache-Control: no-cache"));
}

TEST_F(HttpAgentTest, ErrorStatusesAreAnswersAndTheirBodiesAreNotKept) {
    for (int status : {404, 500}) {
        TestServer server(TestServer::Mode::tls, [&](const Request&, Connection& c) {
            c.send(answer(status, std::string(5000, 'x')));
        });
        bool sink_called = false;
        HttpRequest req;
        // The assignment both records the call and returns true, so a wrongly called sink would
        // not stop the transfer and hide the status checks.
        req.on_body = [&](std::string_view) { return sink_called = true; };
        auto r = build_http_agent("t", false, trusted()).get(server.url("/missing"), req);
        ASSERT_TRUE(r.ok()) << r.error().text;
        EXPECT_EQ(r->status, status);
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(sink_called);
    }
}

// /r<n> redirects to /r<n-1>; /r0 answers 200.
TestServer::Mode redirect_mode = TestServer::Mode::tls;
// The number starts after the two characters "/r". For "/r5" that gives 5, and the answer is a 302
// to "/r4", so "/r<n>" needs exactly n redirects before the 200.
void redirect_chain(const Request& r, Connection& c) {
    if (r.path == "/r0") {
        c.send(answer(200, "end"));
        return;
    }
    const int n = std::atoi(r.path.c_str() + 2);
    c.send(answer(302, "", "Location: /r" + std::to_string(n - 1) + "\r\n"));
}

// Starting at /r5 uses five redirects and six requests. Starting at /r6 needs one redirect more,
// which must fail as a Network error that mentions the redirect, not return the last 302 as an
// answer.
TEST_F(HttpAgentTest, FollowsFiveRedirectsButNotSix) {
    TestServer server(redirect_mode, redirect_chain);
    HttpAgent agent = build_http_agent("t", false, trusted());
    auto five = agent.get(server.url("/r5"));
    ASSERT_TRUE(five.ok()) << five.error().text;
    EXPECT_EQ(five->status, 200);
    EXPECT_EQ(five->body, "end");
    auto six = agent.get(server.url("/r6"));
    ASSERT_FALSE(six.ok());
    EXPECT_EQ(six.error().kind, HttpErrorKind::Network);
    EXPECT_NE(six.error().text.find("redirect"), std::string::npos) << six.error().text;
}

TEST_F(HttpAgentTest, PlainHttpIsRefusedUnlessLocalAddressesAreAllowed) {
    TestServer plain(TestServer::Mode::plain,
                     [](const Request&, Connection& c) { c.send(answer(200, "plain")); });
    // An https address that redirects to plain http, so the rule is tested on a redirect target as
    // well as on the address first asked for.
    TestServer tls(TestServer::Mode::tls, [&](const Request&, Connection& c) {
        c.send(answer(301, "", "Location: " + plain.url("/x") + "\r\n"));
    });
    {
        auto direct = build_http_agent("t", false, trusted()).get(plain.url("/x"));
        ASSERT_FALSE(direct.ok());
        EXPECT_EQ(direct.error().kind, HttpErrorKind::Network);
        auto downgrade = build_http_agent("t", false, trusted()).get(tls.url("/"));
        ASSERT_FALSE(downgrade.ok());
        EXPECT_EQ(downgrade.error().kind, HttpErrorKind::Network);
        // Zero connections shows that both refusals came before the plain server was contacted,
        // not after its answer was read.
        EXPECT_EQ(plain.connections(), 0);
    }
    auto allowed = build_http_agent("t", true, trusted()).get(tls.url("/"));
    ASSERT_TRUE(allowed.ok()) << allowed.error().text;
    EXPECT_EQ(allowed->body, "plain");
    // The count is still exact here: the two refused requests added nothing, and the permitted
    // redirect added one.
    EXPECT_EQ(plain.connections(), 1);
}

TEST_F(HttpAgentTest, AServerTheSystemStoreDoesNotTrustIsRefused) {
    std::atomic<bool> answered{false};
    TestServer server(TestServer::Mode::tls, [&](const Request&, Connection& c) {
        answered = true;
        c.send(answer(200, "secret"));
    });
    // No options are passed, so the test CA is unknown to this agent. The handshake has to fail
    // before the request is sent, which is why the handler's flag must stay false.
    auto r = build_http_agent("t", false).get(server.url("/"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::Network);
    EXPECT_FALSE(answered.load());
}

TEST_F(HttpAgentTest, ConnectLimitEndsAHandshakeThatNeverComes) {
    TestServer server(TestServer::Mode::silent, nullptr);
    const auto start = std::chrono::steady_clock::now();
    auto r = build_http_agent("t", false, trusted(fast())).get(server.url("/"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::TimedOut) << r.error().text;
    // The limit is 800 ms. The lower bound leaves 100 ms of slack and shows that the agent waited
    // instead of failing at once; the upper bound is wide so that a busy machine does not fail the
    // case.
    EXPECT_GE(took, 700ms);
    EXPECT_LT(took, 5s);
}

// One scripted answer for the read silence case. The pauses are compared with the 800 ms limit
// from fast().
struct StallCase {
    const char* name;
    // What the server sends, with a pause after each piece.
    std::vector<std::pair<std::string, std::chrono::milliseconds>> pieces;
    // True when the whole body must arrive, false when the agent must give up with TimedOut.
    bool completes;
};

TEST_F(HttpAgentTest, ReadSilenceLimitCutsStallsButNotSlowSteadyAnswers) {
    // The length of 4 matches "abcd" in the steady case and leaves two bytes missing in the case
    // that stops after "ab".
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n";
    // In the steady case each gap is 480 ms, below the 800 ms limit, but the four gaps add up to
    // 1920 ms. It completes only if the silence clock starts again with each piece that arrives.
    const StallCase cases[] = {
        {"nothing after the request", {{"", 5000ms}}, false},
        {"stall after the head", {{head, 5000ms}}, false},
        {"stall mid-body", {{head + "ab", 5000ms}}, false},
        {"a byte every 0.6 limits",
         {{head, 480ms}, {"a", 480ms}, {"b", 480ms}, {"c", 480ms}, {"d", 0ms}},
         true},
    };
    for (const StallCase& k : cases) {
        SCOPED_TRACE(k.name);
        TestServer server(TestServer::Mode::tls, [&](const Request&, Connection& c) {
            for (const auto& [bytes, wait] : k.pieces) {
                // An empty piece means a pause with nothing sent. The handler leaves as soon as
                // send or pause reports false, so it does not sit out the rest of its script.
                if (!bytes.empty() && !c.send(bytes)) return;
                if (!c.pause(wait)) return;
            }
        });
        const auto start = std::chrono::steady_clock::now();
        auto r = build_http_agent("t", false, trusted(fast())).get(server.url("/"));
        const auto took = std::chrono::steady_clock::now() - start;
        if (k.completes) {
            ASSERT_TRUE(r.ok()) << r.error().text;
            EXPECT_EQ(r->body, "abcd");
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().kind, HttpErrorKind::TimedOut) << r.error().text;
            // The bound lies below the 5000 ms pause, so the agent's own limit must have ended the
            // request, not the server closing the connection after its pause.
            EXPECT_LT(took, 4000ms);
        }
    }
}

TEST_F(HttpAgentTest, TotalLimitEndsASteadyButEndlessAnswer) {
    TestServer server(TestServer::Mode::tls, [&](const Request&, Connection& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // A byte each 100 ms keeps the 800 ms silence limit from firing. The loop sends at most
        // 100 bytes in about 10 s, far short of the announced 100000, so an end near 1200 ms comes
        // from the total limit.
        for (int i = 0; i < 100 && c.send("x") && c.pause(100ms);) ++i;
    });
    HttpLimits limits = fast();
    limits.total = 1200ms;
    const auto start = std::chrono::steady_clock::now();
    auto r = build_http_agent("t", false, trusted(limits)).get(server.url("/"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::TimedOut) << r.error().text;
    EXPECT_GE(took, 1100ms);
    EXPECT_LT(took, 3s);
}

TEST_F(HttpAgentTest, CancelEndsAStalledTransferLongBeforeItsLimits) {
    TestServer server(TestServer::Mode::tls, [&](const Request&, Connection& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
        c.pause(20s);
    });
    // Atomic because the canceller thread sets it while the agent reads it through the cancelled
    // callback.
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    HttpRequest req;
    req.cancelled = [&] { return cancel.load(); };
    HttpLimits limits;  // the real limits: only the cancel can end it quickly
    const auto start = std::chrono::steady_clock::now();
    auto r = build_http_agent("t", false, trusted(limits)).get(server.url("/"), req);
    const auto took = std::chrono::steady_clock::now() - start;
    // The join must come before the first ASSERT. A failed ASSERT returns from the function, and
    // destroying a thread that is still joinable terminates the program.
    canceller.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::Cancelled);
    // The flag is set after 300 ms and the server pauses for 20 s, so this bound leaves about two
    // seconds for the agent to notice the flag.
    EXPECT_LT(took, 2500ms);
}

TEST_F(HttpAgentTest, BodyLimitSinkAndProgress) {
    const std::string body(70000, 'z');
    TestServer server(TestServer::Mode::tls,
                      [&](const Request&, Connection& c) { c.send(answer(200, body)); });
    HttpAgent agent = build_http_agent("t", false, trusted());
    {
        HttpRequest exact;
        // The limit is inclusive: 70000 bytes pass with a limit of 70000 and fail as TooLarge with
        // 69999.
        exact.max_body = body.size();
        auto r = agent.get(server.url("/"), exact);
        ASSERT_TRUE(r.ok()) << r.error().text;
        EXPECT_EQ(r->body, body);
    }
    {
        HttpRequest one_short;
        one_short.max_body = body.size() - 1;
        auto r = agent.get(server.url("/"), one_short);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, HttpErrorKind::TooLarge);
    }
    {
        std::string sunk;
        std::uint64_t last_received = 0;
        // Optional because an answer need not announce its length. This one does, so the last
        // report must carry 70000.
        std::optional<std::uint64_t> last_total;
        HttpRequest sink;
        sink.on_body = [&](std::string_view p) {
            sunk.append(p);
            return true;
        };
        sink.on_progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
            // Progress may repeat a value but must not go backwards.
            EXPECT_GE(received, last_received);
            last_received = received;
            last_total = total;
        };
        auto r = agent.get(server.url("/"), sink);
        ASSERT_TRUE(r.ok()) << r.error().text;
        EXPECT_EQ(sunk, body);
        // With a sink the bytes go there and the body stays empty, so received is the field that
        // still tells the size.
        EXPECT_TRUE(r->body.empty());
        EXPECT_EQ(r->received, body.size());
        EXPECT_EQ(last_total, body.size());
    }
    {
        HttpRequest refusing;
        // Returning false from the sink ends the transfer with Stopped, a kind of its own, so a
        // caller can tell its own refusal from a network failure.
        refusing.on_body = [](std::string_view) { return false; };
        auto r = agent.get(server.url("/"), refusing);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, HttpErrorKind::Stopped);
    }
}

TEST_F(HttpAgentTest, SocksProxyFromTheEnvironmentIsUsed) {
    TestServer server(TestServer::Mode::tls,
                      [](const Request&, Connection& c) { c.send(answer(200, "via")); });
    test_update::TestProxy proxy;  // SOCKS5
    for (const char* var : {"ALL_PROXY", "https_proxy", "HTTP_PROXY"}) {
        SCOPED_TRACE(var);
        // Clears the variable of the previous round, so each name is shown to work alone.
        SetUp();
        const int before = proxy.connections();
        ::setenv(var, ("socks5h://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
        auto r = build_http_agent("t", false, trusted()).get(server.url("/"));
        ASSERT_TRUE(r.ok()) << r.error().text;
        EXPECT_EQ(r->body, "via");
        // The proxy outlives the rounds, so its count is compared with the value taken just before
        // the request.
        EXPECT_EQ(proxy.connections(), before + 1);
    }
}

TEST_F(HttpAgentTest, HttpProxyTunnelsHttpsRequests) {
    TestServer server(TestServer::Mode::tls,
                      [](const Request&, Connection& c) { c.send(answer(200, "tunnelled")); });
    test_update::TestProxy proxy(/*http_connect=*/true);
    ::setenv("HTTPS_PROXY", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    auto r = build_http_agent("t", false, trusted()).get(server.url("/"));
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->body, "tunnelled");
    // The body alone would also arrive on a direct connection; this count proves that the request
    // went through the proxy.
    EXPECT_EQ(proxy.connections(), 1);
}

// The server is reachable directly, so a silent fallback would succeed with the body "direct". The
// error and the zero connection count together rule that out.
TEST_F(HttpAgentTest, AnUnreachableSocksProxyFailsInsteadOfGoingDirect) {
    TestServer server(TestServer::Mode::tls,
                      [](const Request&, Connection& c) { c.send(answer(200, "direct")); });
    ::setenv("ALL_PROXY",
             ("socks5://127.0.0.1:" + std::to_string(test_update::closed_port())).c_str(), 1);
    auto r = build_http_agent("t", false, trusted()).get(server.url("/"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::Network);
    EXPECT_EQ(server.connections(), 0);
    // NO_PROXY exempts the host, and then the request goes direct.
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    auto exempt = build_http_agent("t", false, trusted()).get(server.url("/"));
    ASSERT_TRUE(exempt.ok()) << exempt.error().text;
    EXPECT_EQ(exempt->body, "direct");
}

// One agent is shared by four threads with three requests each, which makes 12. Each path is
// unique and the server echoes it, so an answer delivered to the wrong request would lower the
// count.
TEST_F(HttpAgentTest, AgentIsUsableFromSeveralThreads) {
    TestServer server(TestServer::Mode::tls,
                      [](const Request& r, Connection& c) { c.send(answer(200, r.path)); });
    HttpAgent agent = build_http_agent("t", false, trusted());
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int j = 0; j < 3; ++j) {
                const std::string path = "/" + std::to_string(i) + "-" + std::to_string(j);
                auto r = agent.get(server.url(path));
                if (r.ok() && r->body == path) ++good;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 12);
}

}  // namespace
}  // namespace shell::update

namespace shell::update {
namespace {

// The silent server keeps the request from getting as far as an answer, so the cancel must also be
// noticed before any body data flows. The limits are the defaults here, not those of fast().
TEST_F(HttpAgentTest, CancelAlsoEndsTheConnectPhase) {
    TestServer server(TestServer::Mode::silent, nullptr);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    HttpRequest req;
    req.cancelled = [&] { return cancel.load(); };
    const auto start = std::chrono::steady_clock::now();
    auto r = build_http_agent("t", false, trusted()).get(server.url("/"), req);
    const auto took = std::chrono::steady_clock::now() - start;
    // Joined before the assertions, since an early return must not destroy a running thread.
    canceller.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpErrorKind::Cancelled) << r.error().text;
    EXPECT_LT(took, 2500ms);
    // Asked before anything happens, nothing is sent at all.
    HttpRequest already;
    already.cancelled = [] { return true; };
    TestServer other(TestServer::Mode::tls,
                     [](const Request&, Connection& c) { c.send(answer(200, "x")); });
    auto none = build_http_agent("t", false, trusted()).get(other.url("/"), already);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, HttpErrorKind::Cancelled);
    // A request already cancelled at the start must not even open a connection.
    EXPECT_EQ(other.connections(), 0);
}

}  // namespace
}  // namespace shell::update
