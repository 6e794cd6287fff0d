/*
 * Runs a broker inside the test process and talks to it over its Unix socket, covering greeting,
 * calls, limits, shutdown and the files it keeps on disk. Most cases build a TestEditor, connect
 * RawClient objects to its endpoint, greet with the secret and then make calls, while the editor
 * side collects events, calls and unanswered requests. Other threads fill those collections, so a
 * test waits with wait_for until the expected entry is there and takes the editor's mutex to
 * change the held requests. The remaining cases start Broker directly under a TempHome, or check
 * only how names are cleaned and paths derived.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "ai_connect/broker.h"
#include "ai_connect/peer.h"
#include "harness.h"

namespace broker_test {

using namespace test_ai;
using namespace ai_connect;
using ai_connect::tools::ToolErrorCode;
using common::Json;
using Clock = std::chrono::steady_clock;

namespace {

// Sets the endpoint and the identity alone; the limits and other settings keep the defaults of
// BrokerConfig, so tests that start a broker directly run with those.
BrokerConfig config_of(const AiConnectEndpoint& ep, const ProgramIdentity& id) {
    BrokerConfig c;
    c.endpoint = ep;
    c.identity = id;
    return c;
}

// Makes any result comparable with an expected error. An output does not throw here: it becomes a
// Failed error that carries the output's text, so a failed comparison shows what the session
// answered instead.
ToolError error_of(const ToolResult& r) {
    if (auto* e = std::get_if<ToolError>(&r)) return *e;
    return ToolError{ToolErrorCode::Failed, "(output: " + std::get<ToolOutput>(r).text + ")"};
}

// Follows one client from greeting to departure and checks what each side saw of it.
TEST(Broker, GreetsAndServesAndReportsTheClient) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    EXPECT_EQ(ed.secret.size(), 64u);
    {
        // The inner block ends the client's life: its destructor closes the socket, and that is
        // what produces the Disconnected event awaited below.
        RawClient c(ed.endpoint.socket_path);
        auto w = c.greet(ed.secret, 1, "  Claude\tDesktop\x7f  ");
        ASSERT_TRUE(w.ok());
        ASSERT_TRUE(std::holds_alternative<Welcome>(w.value()));
        EXPECT_EQ(std::get<Welcome>(w.value()), (Welcome{"Orvane Lumara", "1.2.1"}));
        auto r = c.call(7, "app_status");
        ASSERT_TRUE(std::holds_alternative<ToolOutput>(r));
        EXPECT_EQ(std::get<ToolOutput>(r).text, "ok app_status");
        // An absent "args" reaches the session as null.
        ClientMessage bare = Call{8, "list_layers", nullptr};
        // Sent as a raw message because the null arguments have to go out as they are. The receive
        // that follows makes sure the call was served before the client leaves.
        ASSERT_TRUE(c.send(bare));
        ASSERT_TRUE(c.receive().ok());
    }
    // Two events are due, Connected and Disconnected. They arrive from the broker's side some time
    // after the socket closes, so reading them at once would be a race.
    ASSERT_TRUE(ed.wait_for([&] { return ed.events.size() >= 2; }));
    auto connected = ed.events_of<Connected>();
    ASSERT_EQ(connected.size(), 1u);
    // The name was sent with two spaces at each end, a tab between the words and a DEL after them.
    // Control characters are dropped rather than replaced by a space, which joins the two words.
    EXPECT_EQ(connected[0].client_name, "ClaudeDesktop");
    EXPECT_EQ(connected[0].client_id, 1u);
    EXPECT_EQ(ed.events_of<Disconnected>().size(), 1u);
    // Index 0 is app_status and index 1 the bare list_layers call.
    ASSERT_EQ(ed.call_args.size(), 2u);
    EXPECT_TRUE(ed.call_args[1].is_null());
}

// Opens a fresh connection for each way a greeting can go wrong, and checks the text the client
// gets, the hang-up after it and the notice the editor gets.
TEST(Broker, GreetingRefusals) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    struct Case {
        const char* name;
        std::function<void(RawClient&)> send;
        const char* refusal;
        const char* notice;  // nullptr: no notice
    };
    // 63 of the 64 characters, all correct: a comparison that stopped at the end of the shorter
    // text would let this one in.
    std::string prefix = ed.secret.substr(0, 63);
    // Only the wrong version is told so, and it leaves no notice. Every other case gets the same
    // refusal, so the client does not learn which part was wrong; the notice tells the editor
    // more.
    const Case cases[] = {
        {"wrong_secret",
         [&](RawClient& c) {
             c.send(Hello{1, std::string(64, '0'), "x"});
         },
         refused_restarted.data(), no_greeting_notice.data()},
        {"secret_prefix",
         [&](RawClient& c) {
             c.send(Hello{1, prefix, "x"});
         },
         refused_restarted.data(), no_greeting_notice.data()},
        {"empty_secret",
         [&](RawClient& c) {
             c.send(Hello{1, "", "x"});
         },
         refused_restarted.data(), no_greeting_notice.data()},
        {"version_two",
         [&](RawClient& c) {
             c.send(Hello{2, ed.secret, "x"});
         },
         refused_version.data(), nullptr},
        {"call_first",
         [&](RawClient& c) {
             c.send(Call{1, "app_status", Json::object()});
         },
         refused_restarted.data(), no_greeting_notice.data()},
        {"malformed_first", [&](RawClient& c) { (void)write_frame(c.fd, "{nope"); },
         refused_restarted.data(), "malformed frame: "},
        {"closed_before_hello", [&](RawClient& c) { ::shutdown(c.fd, SHUT_WR); },
         refused_restarted.data(), "connection closed"},
    };
    for (const auto& cs : cases) {
        // Notices pile up over the whole loop, so each case is judged by whether the count grew
        // past this value.
        std::size_t notices_before = ed.events_of<Notice>().size();
        RawClient c(ed.endpoint.socket_path);
        cs.send(c);
        // The refusal has to be read first: the connection counts as closed only after this last
        // frame has been taken from it.
        EXPECT_EQ(refused_text(c.receive()), cs.refusal) << cs.name;
        EXPECT_TRUE(c.closed_by_peer()) << cs.name;
        if (cs.notice) {
            ASSERT_TRUE(ed.wait_for([&] {
                std::size_t n = 0;
                for (auto& e : ed.events) n += std::holds_alternative<Notice>(e);
                return n > notices_before;
            })) << cs.name;
            // rfind with position 0 is a test for a prefix. It lets "malformed frame: " match
            // whatever detail follows it.
            EXPECT_EQ(ed.events_of<Notice>().back().text.rfind(cs.notice, 0), 0u)
                << cs.name << ": " << ed.events_of<Notice>().back().text;
        } else {
            // There is no event to wait for when nothing should happen, so the case allows 50 ms
            // for a stray notice to turn up.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(ed.events_of<Notice>().size(), notices_before) << cs.name;
        }
    }
    // None of the refused connections may have been reported as a client.
    EXPECT_TRUE(ed.events_of<Connected>().empty());
}

// A silent connection is held for the greeting time, then refused and closed, and the editor is
// told why.
TEST(Broker, NoHelloWithinFiveSecondsCutsTheConnection) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    RawClient c(ed.endpoint.socket_path);
    auto t0 = Clock::now();
    auto r = c.receive();
    double waited = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(refused_text(r), refused_restarted);
    // The clock starts just after connecting, so the measured time may fall a little short of five
    // seconds. The upper bound leaves room for a loaded machine.
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 8.0);
    // A Hello now comes too late: the connection is gone.
    c.send(Hello{1, ed.secret, "late"});
    EXPECT_TRUE(c.closed_by_peer());
    ASSERT_TRUE(ed.wait_for([&] { return !ed.events.empty(); }));
    EXPECT_EQ(ed.events_of<Notice>().at(0).text, "no greeting within 5 seconds");
}

// Bridges whose assistants went away while the user was still deciding: each gives its place
// back at once, the late answers go nowhere, and new bridges are served.
TEST(Broker, VanishedClientsGiveTheirPlacesBackWhileTheirCallsWait) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    // Returning nullopt means the session gives no answer now; the request stays in ed.held until
    // the test answers or drops it.
    ed.set_behaviour(
        [](const ToolCallRequest&) -> std::optional<ToolResult> { return std::nullopt; });
    for (int i = 0; i < 4; ++i) {
        RawClient gone(ed.endpoint.socket_path);
        ASSERT_TRUE(gone.greet(ed.secret).ok());
        ASSERT_TRUE(gone.send(Call{1, "crop", Json::object()}));
        // The client may leave only after its call has reached the session, otherwise the case of
        // a waiting call would not arise. Round 0 waits for one held request, round 3 for four.
        ASSERT_TRUE(ed.wait_for([&] { return ed.held.size() == std::size_t(i) + 1; }));
    }  // each one closes its end with its call still held
    // Four clients are as many as the broker admits, so all four places must be free again before
    // the new ones greet.
    ASSERT_TRUE(ed.wait_for([&] {
        std::size_t n = 0;
        for (auto& e : ed.events) n += std::holds_alternative<Disconnected>(e);
        return n == 4;
    }));
    {
        // Answers the requests of clients that are gone. This must neither fail nor disturb the
        // broker, and the lock is needed because broker threads add to the same list.
        std::lock_guard lock(ed.mutex);
        for (auto& r : ed.held) r.answer(ToolOutput{"too late", std::nullopt, std::nullopt});
        ed.held.clear();
    }
    // Back to the editor's own behaviour, which answers "ok" and the tool's name.
    ed.set_behaviour(nullptr);
    // Held through pointers so that all four stay connected at the same time; a client that went
    // out of scope in the loop would free its place for the next one.
    std::vector<std::unique_ptr<RawClient>> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(std::make_unique<RawClient>(ed.endpoint.socket_path));
        auto w = four.back()->greet(ed.secret);
        ASSERT_TRUE(w.ok());
        ASSERT_TRUE(std::holds_alternative<Welcome>(w.value())) << i;
    }
    EXPECT_EQ(std::get<ToolOutput>(four[0]->call(1, "app_status")).text, "ok app_status");
}

// Fills all four places, checks that one more is turned away even if it never stops sending, and
// that a place given up can be used again.
TEST(Broker, FifthGreetedClientIsRefusedAndCutEvenWhileWriting) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    std::vector<std::unique_ptr<RawClient>> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(std::make_unique<RawClient>(ed.endpoint.socket_path));
        ASSERT_TRUE(four.back()->greet(ed.secret).ok());
    }
    RawClient fifth(ed.endpoint.socket_path);
    // The refusal comes without a Hello having been sent: with four clients registered the
    // connection is turned away on arrival.
    EXPECT_EQ(refused_text(fifth.receive()), refused_too_many);
    // It keeps writing; the editor still hangs up within about two seconds.
    auto t0 = Clock::now();
    std::string junk(4096, 'j');
    // EAGAIN only means that the socket buffer is full, so the loop goes on; any other error means
    // the editor hung up. MSG_NOSIGNAL is needed because writing to a closed socket would
    // otherwise raise SIGPIPE and end the test process. If the editor never hangs up, the loop
    // stops at four seconds and the check after it fails.
    while (Clock::now() - t0 < std::chrono::seconds(4)) {
        if (::send(fifth.fd, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 3.5);
    // One of the four leaves; a new bridge gets in.
    four.pop_back();
    // Without this wait the next client could arrive while the old one still holds its place, and
    // be refused.
    ASSERT_TRUE(ed.wait_for([&] {
        std::size_t n = 0;
        for (auto& e : ed.events) n += std::holds_alternative<Disconnected>(e);
        return n == 1;
    }));
    RawClient again(ed.endpoint.socket_path);
    auto w = again.greet(ed.secret);
    ASSERT_TRUE(w.ok());
    EXPECT_TRUE(std::holds_alternative<Welcome>(w.value()));
}

// Connections that have not yet said Hello have a limit of their own, apart from the four places
// for greeted clients.
TEST(Broker, ConnectionsInGreetingAreCapped) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (std::size_t i = 0; i < max_unregistered_connections; ++i)
        idle.push_back(std::make_unique<RawClient>(ed.endpoint.socket_path));
    // A connect succeeds as soon as the kernel has queued it. The pause gives the broker time to
    // accept them all, so that the next connection really is the one over the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The seventeenth is closed at once, without a thread or an answer.
    RawClient extra(ed.endpoint.socket_path);
    auto r = extra.receive();
    ASSERT_FALSE(r.ok());
    // Closed means that the stream ended with no frame on it, in contrast to the refusals
    // elsewhere, which send a text first.
    EXPECT_EQ(r.error().kind, FrameError::Kind::Closed);
    idle.clear();
    // Once they have gone, greeting works again.
    bool greeted = false;
    // The broker needs a moment to notice that the idle ones have left, so early attempts may
    // still be cut off. Each try uses a new connection, up to 100 of them 50 ms apart.
    for (int i = 0; i < 100 && !greeted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RawClient c(ed.endpoint.socket_path);
        auto w = c.greet(ed.secret);
        greeted = w.ok() && std::holds_alternative<Welcome>(w.value());
    }
    EXPECT_TRUE(greeted);
}

// Connects in one order and greets in the other: the id is given out when the greeting is
// complete, so the later connection gets 1.
TEST(Broker, ClientIdsFollowTheEndOfGreeting) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    RawClient first(ed.endpoint.socket_path);
    RawClient second(ed.endpoint.socket_path);
    ASSERT_TRUE(second.greet(ed.secret, 1, "second").ok());
    ASSERT_TRUE(first.greet(ed.secret, 1, "first").ok());
    ASSERT_TRUE(ed.wait_for([&] { return ed.events.size() >= 2; }));
    auto c = ed.events_of<Connected>();
    ASSERT_EQ(c.size(), 2u);
    // The two client threads post their events independently, so only the ids tell the order.
    std::map<std::string, std::uint64_t> ids;
    for (const auto& e : c) ids[e.client_name] = e.client_id;
    EXPECT_EQ(ids, (std::map<std::string, std::uint64_t>{{"second", 1u}, {"first", 2u}}));
}

// Walks the allowance of one connection through to its end and over the first refill.
TEST(Broker, TwentyCallsPassThenTheRateLimitHolds) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    RawClient c(ed.endpoint.socket_path);
    ASSERT_TRUE(c.greet(ed.secret).ok());
    // An unknown tool uses a token too.
    EXPECT_EQ(error_of(c.call(1, "no_such_tool")).code, ToolErrorCode::UnknownTool);
    // The unknown tool took the first token and these nineteen calls take the rest, so call 21
    // finds none left.
    for (int i = 2; i <= 20; ++i)
        ASSERT_TRUE(std::holds_alternative<ToolOutput>(c.call(i, "app_status"))) << i;
    auto limited = error_of(c.call(21, "app_status"));
    EXPECT_EQ(limited,
              (ToolError{ToolErrorCode::RateLimited,
                         "Too many requests in a short time. Wait a moment and try again."}));
    // The pause is long enough for one token to come back but too short for two: call 22 passes
    // and call 23 is refused again.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(std::holds_alternative<ToolOutput>(c.call(22, "app_status")));
    EXPECT_EQ(error_of(c.call(23, "app_status")).code, ToolErrorCode::RateLimited);
    // Nineteen calls from the loop and call 22 make twenty. The unknown tool and the two refused
    // calls never reached the session.
    EXPECT_EQ(ed.calls.size(), 20u);
}

// Takes name, argument and answer sizes to their limits on a single connection, so each case also
// shows that the one before did no lasting harm.
TEST(Broker, CallLimits) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    ed.set_behaviour([](const ToolCallRequest& r) -> std::optional<ToolResult> {
        if (r.tool == "get_image_size")  // one byte over the editor's frame limit
            return ToolOutput{std::string(8388608, 'z'), std::nullopt, std::nullopt};
        return ToolOutput{"ok", std::nullopt, std::nullopt};
    });
    // Builds an object whose compact JSON has exactly the given size: for 65536 the text is 65528
    // characters long. The size must be at least 8, as the subtraction is unsigned and would wrap.
    auto args_of = [](std::size_t compact_size) {
        Json j = Json::object();
        j["p"] = std::string(compact_size - 8, 'a');  // {"p":""} is 8 bytes
        return j;
    };
    struct Case {
        const char* name;
        std::string tool;
        Json args;
        std::optional<ToolError> expected;  // none: the session answers
    };
    // Sizes come in pairs around the limit: 65536 bytes pass and 65537 do not. Null arguments are
    // let through, while an array or a text is refused. The nine calls stay below the twenty that
    // the rate limit lets pass at once.
    const Case cases[] = {
        {"name_of_65_bytes", std::string(65, 'a'), Json::object(),
         ToolError{ToolErrorCode::UnknownTool, "There is no tool of that name."}},
        {"name_in_other_case", "App_Status", Json::object(),
         ToolError{ToolErrorCode::UnknownTool, "There is no tool of that name."}},
        {"args_array", "crop", Json::array(),
         ToolError{ToolErrorCode::InvalidArguments, "The arguments must be a JSON object."}},
        {"args_text", "crop", Json("x"),
         ToolError{ToolErrorCode::InvalidArguments, "The arguments must be a JSON object."}},
        {"args_null", "crop", Json(nullptr), std::nullopt},
        {"args_65536_bytes", "crop", args_of(65536), std::nullopt},
        {"args_65537_bytes", "crop", args_of(65537),
         ToolError{ToolErrorCode::TooLarge, "The arguments are too large."}},
        {"answer_over_the_frame_limit", "get_image_size", Json::object(),
         ToolError{ToolErrorCode::TooLarge, "The answer was too large. Ask for less at a time."}},
        {"still_usable_after_it", "app_status", Json::object(), std::nullopt},
    };
    RawClient c(ed.endpoint.socket_path);
    ASSERT_TRUE(c.greet(ed.secret).ok());
    std::uint64_t id = 100;
    for (const auto& cs : cases) {
        auto r = c.call(++id, cs.tool, cs.args);
        if (cs.expected)
            EXPECT_EQ(error_of(r), *cs.expected) << cs.name;
        else
            EXPECT_TRUE(std::holds_alternative<ToolOutput>(r))
                << cs.name << ": " << error_of(r).message;
    }
    // A second Hello ends the connection without an answer.
    c.send(Hello{1, ed.secret, "again"});
    // Hello is valid only as the first message of a connection.
    EXPECT_TRUE(c.closed_by_peer());
}

// A request destroyed without an answer must still release the bridge that waits for it. The text
// differs with who dropped it: the bare request or the session's reply slot.
TEST(Broker, DroppedRequestAnswersCancelled) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    ed.set_behaviour(
        [](const ToolCallRequest&) -> std::optional<ToolResult> { return std::nullopt; });
    RawClient c(ed.endpoint.socket_path);
    ASSERT_TRUE(c.greet(ed.secret).ok());
    // The call below blocks until it is answered, so the drop has to come from a second thread.
    std::thread drop([&] {
        ed.wait_for([&] { return !ed.held.empty(); });
        std::lock_guard lock(ed.mutex);
        ed.held.clear();
    });
    EXPECT_EQ(error_of(c.call(1, "crop")),
              (ToolError{
                  ToolErrorCode::Cancelled,
                  "The app stopped this request, for example because AI Connect was turned off."}));
    // Joined here so that the first thread is done with ed.held before the next call puts a
    // request there.
    drop.join();
    // The session's reply slot: first answer counts; a dropped slot answers cancelled.
    ed.set_behaviour(
        [](const ToolCallRequest&) -> std::optional<ToolResult> { return std::nullopt; });
    std::thread via_reply([&] {
        ed.wait_for([&] { return !ed.held.empty(); });
        std::lock_guard lock(ed.mutex);
        // The request moves into the reply slot, and the list keeps only an empty shell to remove.
        // The slot is declared after the lock, so it is destroyed first, and its cancelled answer
        // is given when the lambda ends.
        auto reply = make_tool_reply(std::move(ed.held.front()));
        ed.held.pop_front();
        (void)reply;  // released unanswered
    });
    EXPECT_EQ(error_of(c.call(2, "crop")),
              (ToolError{ToolErrorCode::Cancelled, "The user closed it without finishing."}));
    via_reply.join();
}

// Shuts down with one client in each state a broker thread can be stuck in: waiting for an answer,
// idle after greeting, and not yet greeted.
TEST(Broker, ShutdownUnblocksEveryThreadAndDeletesTheSecret) {
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    ed.set_behaviour(
        [](const ToolCallRequest&) -> std::optional<ToolResult> { return std::nullopt; });
    RawClient waiting(ed.endpoint.socket_path);
    ASSERT_TRUE(waiting.greet(ed.secret).ok());
    waiting.send(Call{1, "crop", Json::object()});
    RawClient idle(ed.endpoint.socket_path);
    ASSERT_TRUE(idle.greet(ed.secret).ok());
    RawClient greeting(ed.endpoint.socket_path);  // never says Hello
    // Makes sure the call has reached the session, so that shutdown meets a thread that is really
    // waiting.
    ASSERT_TRUE(ed.wait_for([&] { return !ed.held.empty(); }));
    ASSERT_TRUE(fs::exists(ed.endpoint.secret_path));

    auto t0 = Clock::now();
    ed.broker->shutdown();  // joins every broker thread before it returns
    // Well below the five seconds a greeting may take, so shutdown must interrupt the waiting
    // reads and cannot just let them run out.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.5);
    EXPECT_FALSE(fs::exists(ed.endpoint.secret_path));
    EXPECT_FALSE(fs::exists(ed.endpoint.socket_path));
    // With every thread joined, nothing is left that could post an event, and a reader of the
    // channel can tell that it has ended.
    EXPECT_TRUE(ed.broker->events().senders_gone());
    for (RawClient* c : {&waiting, &idle, &greeting}) EXPECT_TRUE(c->closed_by_peer(1000));
    ed.broker->shutdown();  // a second time does nothing
    // A late answer of the session goes nowhere.
    std::lock_guard lock(ed.mutex);
    // The held request outlives the connection it came from, so answering it must remain harmless
    // after the shutdown.
    ed.held.front().answer(ToolOutput{"late", std::nullopt, std::nullopt});
}

// Turning AI Connect off answers the waiting calls first and then shuts the broker down at
// once: those answers still reach their bridges, and a call nobody answered hears cancelled,
// before the connections go.
TEST(Broker, AnswersGivenRightBeforeShutdownStillReachTheirBridges) {
    // Three clients, because each has one call that ends differently: denied, turned off, or never
    // answered.
    TestEditor ed;
    ASSERT_TRUE(ed.broker);
    ed.set_behaviour(
        [](const ToolCallRequest&) -> std::optional<ToolResult> { return std::nullopt; });
    RawClient asked(ed.endpoint.socket_path), queued(ed.endpoint.socket_path),
        unanswered(ed.endpoint.socket_path);
    for (RawClient* c : {&asked, &queued, &unanswered}) ASSERT_TRUE(c->greet(ed.secret).ok());
    asked.send(Call{1, "crop", Json::object()});
    queued.send(Call{2, "export", Json::object()});
    unanswered.send(Call{3, "flip_rotate", Json::object()});
    ASSERT_TRUE(ed.wait_for([&] { return ed.held.size() == 3; }));
    {
        std::lock_guard lock(ed.mutex);
        // The flip_rotate request matches neither test and stays in the list unanswered.
        for (ToolCallRequest& r : ed.held) {
            if (r.tool == "crop")
                r.answer(ToolError{ToolErrorCode::Denied, "The user did not allow this."});
            if (r.tool == "export")
                r.answer(ToolError{ToolErrorCode::Off,
                                   "AI Connect was turned off in the app. Ask "
                                   "the user to turn it on again."});
        }
    }
    const auto t0 = Clock::now();
    ed.broker->shutdown();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.5);
    // Gives nothing for a closed connection, for a message that is no Reply and for a successful
    // output alike, so a lost answer fails the comparison instead of throwing.
    auto reply_of = [](RawClient& c) -> std::optional<ToolError> {
        auto m = c.receive();
        if (!m.ok()) return std::nullopt;
        auto* r = std::get_if<Reply>(&m.value());
        if (!r || !std::holds_alternative<ToolError>(r->result)) return std::nullopt;
        return std::get<ToolError>(r->result);
    };
    // Read only after shutdown has returned: what was written before the close stays in the
    // socket's buffer for the client to fetch.
    EXPECT_EQ(reply_of(asked), (ToolError{ToolErrorCode::Denied, "The user did not allow this."}));
    EXPECT_EQ(
        reply_of(queued),
        (ToolError{ToolErrorCode::Off,
                   "AI Connect was turned off in the app. Ask the user to turn it on again."}));
    EXPECT_EQ(reply_of(unanswered),
              (ToolError{
                  ToolErrorCode::Cancelled,
                  "The app stopped this request, for example because AI Connect was turned off."}));
    for (RawClient* c : {&asked, &queued, &unanswered}) EXPECT_TRUE(c->closed_by_peer(1000));
}

// Tells a leftover socket file from one with a live editor behind it. The first is replaced, the
// second makes the start fail without touching the running editor's files.
TEST(Broker, StartReplacesAStaleSocketAndRefusesALiveOne) {
    TempHome home;
    auto ep = ai_connect_pipe_name("com.orvane.corvel").value();
    auto id = build_program_identity().value();
    {
        // A socket file left by an editor that was killed: bound, then its owner is gone.
        fs::create_directories(ep.socket_path.parent_path());
        // bind creates the file and close does not remove it, so what remains is a path that
        // nobody listens on.
        int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, ep.socket_path.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(s);
        ASSERT_TRUE(fs::exists(ep.socket_path));
    }
    auto first = Broker::start(config_of(ep, id));
    ASSERT_TRUE(first.ok()) << first.error();
    struct stat st {};
    ASSERT_EQ(::stat(ep.socket_path.c_str(), &st), 0);
    // The mask keeps the permission bits and leaves out the file type, which st_mode holds as
    // well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(ep.secret_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(ep.ai_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string secret = read_file(ep.secret_path);

    auto second = Broker::start(config_of(ep, id));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "AI Connect is already on in another copy of the app");
    // The failed start left the running one's secret alone.
    EXPECT_EQ(read_file(ep.secret_path), secret);
    // Removes the secret file too, which the wait for the forked editor relies on.
    first.value()->shutdown();

    // A killed editor (no shutdown at all) never blocks the next start.
    pid_t child = ::fork();
    // The child leaves through _exit alone, so it runs none of the test framework's code or exit
    // handlers inherited from the parent.
    if (child == 0) {
        auto b = Broker::start(config_of(ep, id));
        if (!b.ok()) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    // The secret can only be the child's, since the shutdown above deleted the earlier one. Once
    // it is there, the child's broker has got far enough to be killed.
    for (int i = 0; i < 200 && !fs::exists(ep.secret_path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ep.socket_path));
    ::kill(child, SIGKILL);
    int status;
    ::waitpid(child, &status, 0);
    // SIGKILL gave the child no chance to tidy up, so this start meets its socket and its secret.
    // The waitpid before it makes sure that the process has really ended.
    auto third = Broker::start(config_of(ep, id));
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_NE(read_file(ep.secret_path), secret);
    third.value()->shutdown();
}

// Prepares the folder badly, with open permissions and a link where the secret belongs, and then
// checks that a failed start leaves nothing behind.
TEST(Broker, SecretIsWrittenThroughNoLinkAndRemovedWhenStartFails) {
    TempHome home;
    auto ep = ai_connect_pipe_name("com.orvane.corvel").value();
    auto id = build_program_identity().value();
    fs::create_directories(ep.ai_dir);
    ::chmod(ep.ai_dir.c_str(), 0755);
    fs::path victim = home.root / "victim";
    { std::ofstream(victim) << "keep"; }
    // Writing through this link would overwrite the victim file with the secret. The start has to
    // put a file of its own in the link's place.
    fs::create_symlink(victim, ep.secret_path);
    auto b = Broker::start(config_of(ep, id));
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_FALSE(fs::is_symlink(ep.secret_path));
    EXPECT_EQ(read_file(victim), "keep");
    struct stat st {};
    ::stat(ep.ai_dir.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // the folder was closed again
    b.value()->shutdown();

    // The socket path is taken by a plain file: the start fails and leaves no secret.
    fs::create_directories(ep.socket_path.parent_path());
    { std::ofstream(ep.socket_path) << "not a socket"; }
    // Unlike a stale socket, a plain file at the socket path is not removed, and its content must
    // be unchanged afterwards.
    auto failed = Broker::start(config_of(ep, id));
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(fs::exists(ep.secret_path));
    EXPECT_EQ(read_file(ep.socket_path), "not a socket");
}

// The same program file is admitted; a copy of it in another folder is not.
TEST(Broker, CopyOfTheExecutableElsewhereIsRefused) {
    // The broker is told to admit the helper program instead of this test process. That makes the
    // test binary itself an outsider, which the last check uses.
    auto fake = program_identity_of(FAKE_LUMARA_PATH);
    ASSERT_TRUE(fake.ok());
    TestEditor ed(fake.value());
    ASSERT_TRUE(ed.broker);
    // Same bytes, different path: the content alone must not be enough to be admitted.
    fs::path copy = ed.home.root / "elsewhere" / "lumara";
    fs::create_directories(copy.parent_path());
    fs::copy_file(FAKE_LUMARA_PATH, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // Runs the program through the shell and returns what it wrote to standard output. The single
    // quotes keep a path with spaces in one piece.
    auto run = [](const fs::path& exe, const char* mode = "--raw-hello") {
        std::string cmd = "'" + exe.string() + "' " + mode;
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        if (p) ::pclose(p);
        return out;
    };
    EXPECT_EQ(run(FAKE_LUMARA_PATH), "welcome\n");
    EXPECT_EQ(run(copy), "refused: This program may not use the app.\n");
    // The notice belongs to the refused copy; the run before it was welcomed and left none.
    ASSERT_TRUE(ed.wait_for([&] {
        for (auto& e : ed.events)
            if (std::holds_alternative<Notice>(e)) return true;
        return false;
    }));
    EXPECT_EQ(ed.events_of<Notice>()[0].text, "the connection comes from another program");
    // The bridge's end checks the editor the same way: this test process is another program.
    EXPECT_EQ(
        run(FAKE_LUMARA_PATH, "--hello"),
        "refused: The app could not be verified: the connection comes from another program\n");
    // The test binary itself is another program too.
    RawClient self(ed.endpoint.socket_path);
    // The refusal is read without sending a Hello, so the program is judged before any greeting.
    EXPECT_EQ(refused_text(self.receive()), refused_other_program);
}

// Client names are chosen by the other side, so this pins down what remains of awkward ones.
TEST(ClientName, Cleaning) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // A name with nothing left becomes "AI". The limit is 64 characters, not bytes: the accented
    // letter with 63 x is 65 bytes long and stays whole. Some literals are split because a hex
    // escape would otherwise swallow a following letter such as B or C.
    const Case cases[] = {
        {"plain", "Claude Desktop", "Claude Desktop"},
        {"tab_inside_dropped", "Claude\tDesktop", "ClaudeDesktop"},
        {"only_spaces_and_controls", " \x01\x1f  \x7f ", "AI"},
        {"c1_controls_dropped",
         "A\xc2\x85"
         "B\xc2\x9f"
         "C",
         "ABC"},
        {"unicode_spaces_trimmed",
         "\xe3\x80\x80"
         "Codex\xc2\xa0",
         "Codex"},
        {"hundred_cut_to_64", std::string(100, 'x'), std::string(64, 'x')},
        {"cut_counts_characters", std::string(70, 'x').replace(0, 1, "\xc3\xa9"),
         "\xc3\xa9" + std::string(63, 'x')},
        {"empty", "", "AI"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_client_name(c.in), c.out) << c.name;
}

// Bridge and editor each work out the endpoint for themselves, so the same surroundings must give
// the same paths. The environment is then changed step by step, and each step builds on the ones
// before.
TEST(Endpoint, DerivedAlikeAndWithinTheSocketLimit) {
    TempHome home;
    auto a = ai_connect_pipe_name("com.orvane.corvel").value();
    auto b = ai_connect_pipe_name("com.orvane.corvel").value();
    EXPECT_EQ(a.pipe_name, b.pipe_name);
    EXPECT_EQ(a.secret_path, home.root / "data" / "com.orvane.corvel" / "ai" / "secret");
    EXPECT_EQ(a.socket_path, home.root / "run" / a.pipe_name);
    const std::string prefix = "com.orvane.corvel-ai-";
    // The prefix is followed by 16 lowercase hex digits, 37 characters in all.
    ASSERT_EQ(a.pipe_name.size(), prefix.size() + 16);
    EXPECT_EQ(a.pipe_name.rfind(prefix, 0), 0u);
    for (char c : a.pipe_name.substr(prefix.size()))
        EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f'));
    // Letters and the dot survive. The underscore and the two-byte letter, three bytes together,
    // come out as two dashes.
    EXPECT_EQ(sanitise_identity("my app_\xc3\xa9.x"), "my-app--.x");
    // Another data folder (another user's) gives another name.
    ::setenv("XDG_DATA_HOME", (home.root / "other").c_str(), 1);
    EXPECT_NE(ai_connect_pipe_name("com.orvane.corvel")->pipe_name, a.pipe_name);
    // A runtime folder open to others is not used; the private "ai" folder is.
    ::chmod((home.root / "run").c_str(), 0755);
    auto open_run = ai_connect_pipe_name("com.orvane.corvel").value();
    EXPECT_EQ(open_run.socket_path.parent_path(), open_run.ai_dir);
    // A runtime folder whose path leaves no room for the name falls back as well; when the
    // data folder leaves none either, there is no endpoint.
    fs::path deep = home.root / std::string(90, 'r');
    // 90 characters for the folder, a slash and the 37 of the name already make 128, more than the
    // 108 bytes a Unix socket address holds on Linux. The folder is made private so that only its
    // length can rule it out.
    fs::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    auto long_run = ai_connect_pipe_name("com.orvane.corvel").value();
    EXPECT_EQ(long_run.socket_path.parent_path(), long_run.ai_dir);
    EXPECT_LE(long_run.socket_path.string().size(), max_socket_path_bytes);
    ::setenv("XDG_DATA_HOME", (home.root / std::string(90, 'd')).c_str(), 1);
    // The runtime folder is still the long one, and now the fallback under the data folder is too
    // long as well.
    EXPECT_FALSE(ai_connect_pipe_name("com.orvane.corvel").has_value());
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With neither variable set there is no data folder to derive anything from, and the answer is
    // an empty result, not a path relative to the current folder.
    EXPECT_FALSE(ai_connect_pipe_name("com.orvane.corvel").has_value());
}

}  // namespace
}  // namespace broker_test
