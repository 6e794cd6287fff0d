// The bridge's pipe client against an editor in this very process (both ends are the test
// binary, so the program checks pass), and against a scripted editor that misbehaves.
#include "ai_connect/bridge_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include "harness.h"

namespace bridge_client_test {

using namespace test_ai;
using namespace ai_connect;
using ai_connect::tools::ToolErrorCode;
using common::Json;
using Clock = std::chrono::steady_clock;

namespace {

// Each call gives a bridge that has no connection yet. The waits are short so that tests without
// an editor finish quickly: 600 ms in all, in steps of 100 ms.
// NotListeningWhenTheSecretIsMissingOrBlank measures that total, so the two must change together.
std::shared_ptr<McpBridge> make_bridge(const AiConnectEndpoint& ep) {
    auto b = std::make_shared<McpBridge>();
    b->endpoint = ep;
    b->identity = build_program_identity().value();
    b->tools = ai_connect::tools::ai_tool_table();
    b->options.editor_executable = "/bin/true";  // "starting the editor" does nothing here
    b->options.connect_wait = std::chrono::milliseconds(600);
    b->options.connect_step = std::chrono::milliseconds(100);
    return b;
}

// The static counter gives each token in this process its own id. It is separate from the call ids
// the editors record, which start at 1 on each connection. With ms = 0 the deadline has already
// passed by the time the token is used.
std::shared_ptr<CallToken> token(int ms = 10000) {
    static std::uint64_t next = 1;
    auto t = std::make_shared<CallToken>();
    t->id = next++;
    t->deadline = Clock::now() + std::chrono::milliseconds(ms);
    return t;
}

// Both outcomes become one string, so a single comparison covers them: an output gives its text,
// an error gives its wire name and message, as in "too_large: The arguments are too large."
std::string text(const ToolResult& r) {
    if (auto* o = std::get_if<ToolOutput>(&r)) return o->text;
    return std::string(ai_connect::tools::tool_error_code_wire_name(std::get<ToolError>(r).code)) +
           ": " + std::get<ToolError>(r).message;
}

TEST(BridgeClient, KeepsOneConnectionWithRisingIds) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    std::vector<std::uint64_t> ids;
    // The id is recorded before the answer is returned, so it is in the vector by the time
    // forward_tool_call comes back.
    ed.set_behaviour([&](const ToolCallRequest& r) -> std::optional<ToolResult> {
        ids.push_back(r.call_id);
        return ToolOutput{"ok", std::nullopt, std::nullopt};
    });
    auto b = make_bridge(ed.endpoint);
    EXPECT_EQ(text(forward_tool_call(*b, "Claude", "app_status", Json::object(), *token())), "ok");
    EXPECT_EQ(text(forward_tool_call(*b, "Claude", "app_status", Json::object(), *token())), "ok");
    // Ids 1 and 2 together with a single Connected event show that the second call reused the
    // first one's connection, as a new connection would have started again at 1.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(ed.events_of<Connected>().size(), 1u);
}

TEST(BridgeClient, ACallWhoseTimeRanOutIsNeverSent) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    auto b = make_bridge(ed.endpoint);
    auto late = token(0);
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *late)),
              "expired: The app did not answer in time. Ask the user to check the app.");
    // Hanging up before the call starts must end the same way as a passed deadline, even though
    // this token still has ten seconds left.
    auto cancelled = token();
    b->hang_up(*cancelled);
    EXPECT_EQ(
        std::get<ToolError>(forward_tool_call(*b, "x", "app_status", Json::object(), *cancelled))
            .code,
        ToolErrorCode::Expired);
    // The pause gives a call that was sent by mistake time to arrive. Without it the check for no
    // calls could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ed.calls.empty());
}

TEST(BridgeClient, ResendsOnceAfterTheEditorRestartedWithANewSecret) {
    // The first editor is only stopped, not destroyed, because its endpoint is used again for the
    // second broker and for reading the new secret.
    auto ed = std::make_unique<TestEditor>();
    ASSERT_TRUE(ed->broker);
    auto b = make_bridge(ed->endpoint);
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token())),
              "ok app_status");
    std::string old_secret = ed->secret;
    // Switched off and on again: same folders, new secret. The old connection is dead.
    ed->stop();
    BrokerConfig cfg;
    cfg.endpoint = ed->endpoint;
    cfg.identity = build_program_identity().value();
    auto again = Broker::start(cfg);
    ASSERT_TRUE(again.ok()) << again.error();
    // The secret must really differ, or the test would not show that the bridge reads the file
    // again before it greets the new editor.
    EXPECT_NE(read_file(ed->endpoint.secret_path), old_secret);
    std::vector<std::uint64_t> ids;
    // The second editor answers on its own thread because forward_tool_call blocks this one. It
    // polls at most 300 times for 10 ms, about three seconds, so the join below returns even if no
    // call ever arrives.
    std::thread session([&] {
        for (int i = 0; i < 300; ++i) {
            auto e = again.value()->events().receive_for(std::chrono::milliseconds(10));
            if (!e) continue;
            if (auto* r = std::get_if<ToolCallRequest>(&*e)) {
                ids.push_back(r->call_id);
                r->answer(ToolOutput{"second editor", std::nullopt, std::nullopt});
                return;
            }
        }
    });
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token())),
              "second editor");
    // Joining comes before reading ids, since the other thread writes to that vector without a
    // lock.
    session.join();
    EXPECT_EQ(ids,
              (std::vector<std::uint64_t>{1}));  // sent once, as the new connection's first call
    again.value()->shutdown();
}

TEST(BridgeClient, OversizedCallIsRefusedWithoutLosingTheConnection) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    auto b = make_bridge(ed.endpoint);
    Json big = Json::object();
    // The oversized call sits between two ordinary ones. The last one succeeding, with still only
    // one Connected event, shows that the refusal neither closed the connection nor left it with
    // half a message.
    big["p"] = std::string(300000, 'x');
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token())),
              "ok app_status");
    EXPECT_EQ(text(forward_tool_call(*b, "x", "crop", big, *token())),
              "too_large: The arguments are too large.");
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token())),
              "ok app_status");
    EXPECT_EQ(ed.events_of<Connected>().size(), 1u);
}

TEST(BridgeClient, NotListeningWhenTheSecretIsMissingOrBlank) {
    TempHome home;
    auto ep = ai_connect_pipe_name("com.orvane.corvel").value();
    // Nobody listens here and /bin/true ends without opening the endpoint, so the bridge uses up
    // its whole 600 ms wait. The lower bound of 0.55 s leaves a little room for timer inaccuracy.
    auto b = make_bridge(ep);
    b->app_info.display_name = "Orvane Lumara";
    auto t0 = Clock::now();
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token())),
              "off: Orvane Lumara is not listening. Ask the user to open Orvane Lumara");
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - t0).count(),
              0.55);  // waited for the started editor
    fs::create_directories(ep.ai_dir);
    { std::ofstream(ep.secret_path) << " \n\t "; }
    // A secret that is blank after trimming counts as no editor. The pipe is opened directly here,
    // which avoids the bridge's wait for a started editor.
    EXPECT_EQ(open_ai_connect_pipe(ep, "x", b->identity).error().kind,
              ConnectError::Kind::NotListening);
}

// A hand-scripted editor: accepts one connection at a time and runs `script` on it.
struct ScriptedEditor {
    TempHome home;
    AiConnectEndpoint ep;
    int listen_fd = -1;
    std::thread thread;
    std::atomic<int> accepted{0};

    // The secret is written and the socket is listening before the thread starts, so a client can
    // connect as soon as the constructor returns. The script runs on that thread and receives the
    // socket and the connection's number, counted from 1.
    explicit ScriptedEditor(std::function<void(int fd, int n)> script,
                            const std::string& secret = "s3cret\n") {
        ep = ai_connect_pipe_name("com.orvane.corvel").value();
        fs::create_directories(ep.ai_dir);
        { std::ofstream(ep.secret_path) << secret; }
        listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // At most one byte less than the field is copied into a zeroed structure, so the path
        // always ends in a null byte.
        std::strncpy(a.sun_path, ep.socket_path.c_str(), sizeof a.sun_path - 1);
        EXPECT_EQ(::bind(listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::listen(listen_fd, 8);
        thread = std::thread([this, script] {
            // When a script returns, its connection is closed, so a script hangs up simply by
            // returning. The loop ends when accept4 fails, which the destructor brings about.
            for (;;) {
                int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) return;
                script(fd, ++accepted);
                ::close(fd);
            }
        });
    }
    // The shutdown wakes a thread blocked in accept4. The descriptor is closed only after the
    // join, because its number could otherwise be given to another file while the thread still
    // uses it.
    ~ScriptedEditor() {
        ::shutdown(listen_fd, SHUT_RDWR);
        thread.join();
        ::close(listen_fd);
    }
};

TEST(BridgeClient, ScriptedEditors) {
    // This wraps a script so that it first reads the greeting and checks the secret. The file
    // holds "s3cret" with a line feed, and the greeting must carry it without one. The inner
    // function is captured by value because the returned lambda outlives the parameter.
    auto hello_then = [](std::function<void(int)> rest) {
        return [rest](int fd, int) {
            auto h = receive_client_message(fd);
            if (!h.ok()) return;
            EXPECT_EQ(std::get<Hello>(h.value()).secret, "s3cret");  // read and trimmed
            rest(fd);
        };
    };
    auto welcome = [](int fd) {
        (void)write_server_message(fd, Welcome{"Orvane Lumara", "1.2.1"});
    };
    struct Case {
        const char* name;
        std::function<void(int, int)> script;
        std::string expected;
        // Zero means that the number of connections is not checked, as for the editor that closes
        // before its welcome.
        int connections;
    };
    const Case cases[] = {
        {"refused_greeting", hello_then([](int fd) {
             (void)write_server_message(
                 fd, Refused{"AI Connect was turned off or restarted. Try again."});
         }),
         "off: AI Connect was turned off or restarted. Try again.", 1},
        {"reply_instead_of_welcome", hello_then([](int fd) {
             (void)write_server_message(fd, Reply{1, ToolOutput{"x", std::nullopt, std::nullopt}});
         }),
         "failed: Could not reach Orvane Lumara: unexpected reply", 1},
        {"other_ids_are_skipped", hello_then([welcome](int fd) {
             welcome(fd);
             // The call is read before anything is answered. It must carry id 1, so the reply
             // numbered 99 belongs to no call and has to be passed over until the matching one
             // arrives.
             auto c = receive_client_message(fd);
             ASSERT_TRUE(c.ok());
             EXPECT_EQ(std::get<Call>(c.value()).id, 1u);
             (void)write_server_message(fd,
                                        Reply{99, ToolOutput{"stray", std::nullopt, std::nullopt}});
             (void)write_server_message(fd,
                                        Reply{1, ToolOutput{"mine", std::nullopt, std::nullopt}});
         }),
         "mine", 1},
        {"refused_instead_of_reply", hello_then([welcome](int fd) {
             // The welcome comes first here, so the refusal arrives where a reply is due. It must
             // still be reported as "off" with the editor's own words.
             welcome(fd);
             (void)receive_client_message(fd);
             (void)write_server_message(fd, Refused{"Too many assistants are connected."});
         }),
         "off: Too many assistants are connected.", 1},
        // The call went out on a fresh connection: it is not sent a second time.
        {"closed_after_the_call", hello_then([welcome](int fd) {
             welcome(fd);
             (void)receive_client_message(fd);
         }),
         "off: Orvane Lumara is not listening. Ask the user to open Orvane Lumara", 1},
        {"closed_before_welcome", hello_then([](int) {}),
         "off: Orvane Lumara is not listening. Ask the user to open Orvane Lumara", 0},
    };
    for (const auto& c : cases) {
        ScriptedEditor ed(c.script);
        // A new editor and a new bridge for each case keep a kept connection or a raised call id
        // from reaching the next one.
        auto b = make_bridge(ed.ep);
        b->options.connect_wait = std::chrono::milliseconds(150);
        EXPECT_EQ(text(forward_tool_call(*b, "x", "crop", Json::object(), *token())), c.expected)
            << c.name;
        if (c.connections) {
            EXPECT_EQ(ed.accepted.load(), c.connections) << c.name;
        }
    }
}

TEST(BridgeClient, ClosedKeptConnectionIsReplacedBeforeTheCallIsWritten) {
    // The first connection serves one call and closes; the second serves the next call.
    std::vector<std::uint64_t> ids;
    // The vector is declared before the editor, so it outlives the thread that fills it through
    // this reference.
    ScriptedEditor ed([&](int fd, int) {
        if (!receive_client_message(fd).ok()) return;
        (void)write_server_message(fd, Welcome{"Orvane Lumara", "1.2.1"});
        auto c = receive_client_message(fd);
        if (!c.ok()) return;
        ids.push_back(std::get<Call>(c.value()).id);
        (void)write_server_message(
            fd, Reply{std::get<Call>(c.value()).id, ToolOutput{"ok", std::nullopt, std::nullopt}});
    });
    auto b = make_bridge(ed.ep);
    EXPECT_EQ(text(forward_tool_call(*b, "x", "crop", Json::object(), *token())), "ok");
    // The pause lets the editor's close reach the bridge, so the second call finds the kept
    // connection already dead instead of racing with the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(text(forward_tool_call(*b, "x", "crop", Json::object(), *token())), "ok");
    // Ids start again with each connection, so the second call is also number 1. Two entries and
    // two accepted connections show that neither call was sent twice.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 1}));
    EXPECT_EQ(ed.accepted.load(), 2);
}

}  // namespace

namespace {

// Every place in the backlog taken and nobody accepting: tried again for six seconds, unless
// the call is cancelled first.
TEST(BridgeClient, BusyEndpointIsTriedForSixSecondsUnlessTheCallIsCancelled) {
    TempHome home;
    auto ep = ai_connect_pipe_name("com.orvane.corvel").value();
    fs::create_directories(ep.ai_dir);
    { std::ofstream(ep.secret_path) << "s"; }
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, ep.socket_path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of zero still leaves room for a waiting connection on Linux, so the sockets below
    // have to take that place first.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // The fillers are non-blocking because a connect to a full backlog would otherwise wait
        // for ever. The results are ignored, since the surplus ones are expected to fail.
        int f = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    auto b = make_bridge(ep);
    b->app_info.display_name = "Orvane Lumara";
    auto t0 = Clock::now();
    // The token lasts 30 seconds, so it is the six-second limit that ends the call and not the
    // deadline. That is why the answer is "failed" and not "expired".
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *token(30000))),
              "failed: Could not reach Orvane Lumara: the app's endpoint is busy");
    double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GE(took, 5.5);
    EXPECT_LT(took, 9.0);
    // Cancelled while it waits for a place: it gives up at once.
    auto t = token(30000);
    // The hang-up has to come from a second thread, as forward_tool_call blocks this one. It comes
    // after 300 ms, and the bound of 1.5 s below is far under six seconds, so a bridge that
    // noticed it only after its retries would fail.
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        b->hang_up(*t);
    });
    t0 = Clock::now();
    EXPECT_EQ(text(forward_tool_call(*b, "x", "app_status", Json::object(), *t)),
              "expired: The app did not answer in time. Ask the user to check the app.");
    cancel.join();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.5);
    for (int f : fillers) ::close(f);
    ::close(listener);
}

}  // namespace
}  // namespace bridge_client_test
