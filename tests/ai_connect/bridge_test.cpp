#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ai_connect/bridge_client.h"
#include "common/utf8.h"
#include "harness.h"
#include "process.h"

namespace bridge_test {

using namespace test_ai;
using common::Json;
using Clock = std::chrono::steady_clock;

namespace {

const std::string not_listening =
    "Orvane Lumara is not listening. Ask the user to open Orvane Lumara";

std::string initialize(const std::string& version = "2025-06-18",
                       const std::string& client_info = R"({"name":"test-client","version":"1"})") {
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
           version + R"(","capabilities":{},"clientInfo":)" + client_info + "}}";
}
const std::string initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

std::string call(int id, const std::string& name, const std::string& args = "") {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":")" + name + "\"" +
           (args.empty() ? "" : ",\"arguments\":" + args) + "}}";
}

// The bridge process with the test's folders; settings go through the environment.
struct Bridge {
    Child child;
    using Env = std::vector<std::pair<const char*, std::string>>;
    explicit Bridge(Env env = {}) {
        for (auto& [k, v] : env) ::setenv(k, v.c_str(), 1);
        child = Child::spawn({FAKE_LUMARA_PATH, "--mcp"});
        for (auto& [k, v] : env) ::unsetenv(k);
    }
    Json handshake(const std::string& client_info = R"({"name":"test-client","version":"1"})") {
        child.send(initialize("2025-06-18", client_info));
        auto r = child.read_message();
        child.send(initialized);
        return r ? *r : Json();
    }
    // Returns once the bridge has read everything sent so far.
    void sync() { request(R"({"jsonrpc":"2.0","id":"sync","method":"ping"})"); }
    Json request(const std::string& line, int timeout_ms = 10000) {
        child.send(line);
        auto r = child.read_message(timeout_ms);
        return r ? *r : Json("no answer");
    }
};

std::string text_of(const Json& response) {
    if (!response.contains("result"))
        return "(no result: " + common::write_json(response, common::JsonWriter::Layout::compact) +
               ")";
    return response["result"]["content"][0]["text"].get<std::string>();
}

// An editor process of the test's own, in the same role the bridge would start.
struct EditorProcess {
    Child child;
    fs::path marker;
    EditorProcess(const fs::path& root, const std::string& tag, const std::string& mode = "serve") {
        marker = root / ("marker-" + tag);
        ::setenv("FAKE_EDITOR_MARKER", marker.c_str(), 1);
        ::setenv("FAKE_EDITOR_TAG", tag.c_str(), 1);
        ::setenv("FAKE_EDITOR_MODE", mode.c_str(), 1);
        ::setenv("FAKE_EDITOR_LOG", (root / "calls").c_str(), 1);
        child = Child::spawn({FAKE_LUMARA_PATH});
        ::unsetenv("FAKE_EDITOR_MARKER");
        ::unsetenv("FAKE_EDITOR_TAG");
        ::unsetenv("FAKE_EDITOR_MODE");
        ::unsetenv("FAKE_EDITOR_LOG");
        for (int i = 0; i < 1000 && read_file(marker).find("listening") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int stop() {
        ::kill(child.pid, SIGTERM);
        return child.wait();
    }
};

TEST(Bridge, ExitStatusFollowsTheInitialisationAndStandardErrorStaysEmpty) {
    TempHome home;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int status;
    };
    const Case cases[] = {
        {"closed_before_initialize", {}, 1},
        {"closed_after_a_ping_only", {R"({"jsonrpc":"2.0","id":5,"method":"ping"})"}, 1},
        {"closed_before_initialized_notice", {initialize()}, 1},
        {"closed_after_initialisation", {initialize(), initialized}, 0},
    };
    for (const auto& c : cases) {
        Bridge b;
        for (const auto& l : c.lines) b.child.send(l);
        b.child.close_in();
        EXPECT_EQ(b.child.wait(), c.status) << c.name;
        EXPECT_EQ(b.child.err_buf, "") << c.name;
    }
    // Without any data folder the bridge ends at once and says nothing at all.
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    Bridge none;
    none.child.send(initialize());
    EXPECT_EQ(none.child.wait(), 1);
    EXPECT_EQ(none.child.rest_of_output(), "");
    EXPECT_EQ(none.child.err_buf, "");
    // Input that arrives only after such a bridge has gone is refused, and the assistant that
    // wrote it lives on (under load the bridge above may end before its input is written).
    Bridge gone;
    EXPECT_EQ(gone.child.wait(), 1);
    EXPECT_FALSE(gone.child.send(initialize()));
    EXPECT_EQ(gone.child.err_buf, "");
}

// Seconds from `t0` to now.
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// An assistant that stops reading has gone: the bridge ends at once, whether it has something
// to write at that moment or not, and whatever calls wait in it.
TEST(Bridge, EndsWhenItsOutputHasNoReader) {
    TempHome home;
    fs::path marker = home.root / "marker";
    struct Case {
        const char* name;
        bool initialised;
        int calls;        // forwarded calls waiting for an editor that never listens
        bool then_write;  // a request after the reader went, so that an answer fails
        int status;
    };
    const Case cases[] = {
        {"idle", true, 0, false, 0},
        {"answer_fails", true, 0, true, 0},
        {"calls_waiting", true, 3, false, 0},
        {"calls_waiting_and_answer_fails", true, 3, true, 0},
        {"before_initialisation", false, 0, true, 1},
    };
    for (const auto& c : cases) {
        Bridge b({{"FAKE_EDITOR_MARKER", marker.string()},
                  {"FAKE_EDITOR_MODE", "silent"},
                  {"FAKE_EDITOR_LIFETIME_MS", "3000"},
                  {"FAKE_BRIDGE_WAIT_MS", "20000"}});
        if (c.initialised) b.handshake();
        b.sync();
        for (int i = 0; i < c.calls; ++i) b.child.send(call(10 + i, "app_status"));
        if (c.calls) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        b.child.close_out();
        if (c.then_write) b.child.send(R"({"jsonrpc":"2.0","id":99,"method":"ping"})");
        auto t0 = Clock::now();
        // Input stays open: only the broken output can end the bridge.
        EXPECT_EQ(b.child.wait(5000), c.status) << c.name;
        EXPECT_LT(since(t0), 5.0) << c.name;
        EXPECT_EQ(b.child.err_buf, "") << c.name;
    }
}

// Once its input ends the bridge sends no further call and answers nothing; it does not work
// through its queue one connect wait after the other.
TEST(Bridge, EndOfInputDropsTheWaitingCalls) {
    TempHome home;
    for (int calls : {3, 64}) {
        fs::path marker = home.root / ("marker-" + std::to_string(calls));
        Bridge b({{"FAKE_EDITOR_MARKER", marker.string()},
                  {"FAKE_EDITOR_MODE", "silent"},
                  {"FAKE_EDITOR_LIFETIME_MS", "3000"},
                  {"FAKE_BRIDGE_WAIT_MS", "20000"}});
        b.handshake();
        for (int i = 0; i < calls; ++i) b.child.send(call(10 + i, "app_status"));
        // The first call is in its connect wait, the others wait for the call lock.
        for (int i = 0; i < 300 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        b.child.close_in();
        auto t0 = Clock::now();
        EXPECT_EQ(b.child.wait(5000), 0) << calls;
        EXPECT_LT(since(t0), 5.0) << calls;
        EXPECT_EQ(b.child.rest_of_output(), "") << calls;
        EXPECT_EQ(b.child.err_buf, "") << calls;
        // The editor was started for the first call only.
        std::string m = read_file(marker);
        EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 1) << m;
    }
}

// A call already with the editor is given up too; the editor copes with the vanished bridge
// and serves the next one.
TEST(Bridge, EndOfInputAbandonsACallTheEditorHolds) {
    TempHome home;
    EditorProcess ed(home.root, "holding");
    {
        Bridge b;
        b.handshake();
        b.child.send(call(2, "resize_canvas", R"({"width":10,"height":10})"));
        for (int i = 0; i < 500 && read_file(home.root / "calls").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(read_file(home.root / "calls"), "resize_canvas\n");
        b.child.close_in();
        auto t0 = Clock::now();
        EXPECT_EQ(b.child.wait(5000), 0);
        EXPECT_LT(since(t0), 5.0);
        EXPECT_EQ(b.child.rest_of_output(), "");
    }
    Bridge next;
    next.handshake();
    Json r = next.request(call(2, "get_image_size"));
    EXPECT_EQ(r["result"]["structuredContent"]["session"], "holding") << r;
    next.child.close_in();
    EXPECT_EQ(next.child.wait(), 0);
    EXPECT_EQ(ed.stop(), 0);
}

// Whatever bytes come in, every line that goes out is JSON in valid UTF-8: a parse error does
// not repeat the bytes it could not read.
TEST(Bridge, EveryLineWrittenIsValidUtf8Json) {
    TempHome home;
    const std::string hostile[] = {
        "\xe9",
        "\xff\xfe{}",
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"\xc0\xaf\"}",      // overlong "/"
        "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"\xed\xa0\x80\"}",  // a surrogate
        "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"\\ud800\"}",       // a lone escape
        std::string("{\"jsonrpc\":\"2.0\",\"id\":6,") + '\0' + "\"method\":\"ping\"}",
        std::string("\0\0\0", 3),
        "{\"jsonrpc\":\"2.0\",\"id\":\"\xf4\x90\x80\x80\",\"method\":\"ping\"}",
        "\xe2\x82",  // a sequence cut short at the end of the line
        "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"\xe6\x97\xa5\"}",  // valid: answered
    };
    Bridge b;
    b.handshake();
    for (const auto& h : hostile) ASSERT_TRUE(b.child.send(h));
    ASSERT_TRUE(b.child.send(R"({"jsonrpc":"2.0","id":"last","method":"ping"})"));
    b.child.close_in();
    EXPECT_EQ(b.child.wait(), 0);
    std::string out = b.child.rest_of_output();
    std::size_t lines = 0;
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = out.substr(at, nl - at);
        EXPECT_TRUE(common::is_valid_utf8(line)) << line;
        auto m = common::parse_json_strict(line);
        ASSERT_TRUE(m.ok()) << line;
        EXPECT_EQ(m.value()["jsonrpc"], "2.0") << line;
        ++lines;
    }
    EXPECT_EQ(lines, std::size(hostile) + 1);
    EXPECT_NE(out.find("Method not found: \xe6\x97\xa5"), std::string::npos) << out;
}

TEST(Bridge, AnswersMcpRequestsWithoutAnEditor) {
    TempHome home;
    fs::path marker = home.root / "marker";
    Bridge b({{"FAKE_EDITOR_MARKER", marker.string()}, {"FAKE_EDITOR_MODE", "silent"}});
    // Requests before initialize are refused, ping is not.
    Json early = b.request(R"({"jsonrpc":"2.0","id":"e","method":"tools/list"})");
    EXPECT_TRUE(early.contains("error"));
    EXPECT_EQ(b.request(R"({"jsonrpc":"2.0","id":"p","method":"ping"})")["result"], Json::object());

    Json init = b.handshake();
    EXPECT_EQ(init["result"]["protocolVersion"], "2025-06-18");
    EXPECT_EQ(common::write_json(init["result"]["serverInfo"], common::JsonWriter::Layout::compact),
              R"({"name":"orvane-corvel","title":"Orvane Lumara","version":"1.2.1"})");
    EXPECT_EQ(
        common::write_json(init["result"]["capabilities"], common::JsonWriter::Layout::compact),
        R"({"tools":{}})");
    std::string instructions = init["result"]["instructions"].get<std::string>();
    EXPECT_EQ(instructions.find("list_documents"), std::string::npos);
    EXPECT_EQ(instructions.find("Page"), std::string::npos);
    EXPECT_NE(instructions.find("Orvane Lumara"), std::string::npos);

    struct Case {
        const char* name;
        std::string line;
        std::string expect;  // "error <code>" or the text of a tool result with isError
    };
    const Case cases[] = {
        {"unknown_method", R"({"jsonrpc":"2.0","id":10,"method":"resources/list"})",
         "error -32601"},
        {"malformed_line", R"({"jsonrpc":"2.0","id":11,)", "error -32700"},
        {"duplicate_keys", R"({"jsonrpc":"2.0","id":12,"id":13,"method":"ping"})", "error -32700"},
        {"arguments_not_object", call(14, "crop", "[1]"), "error -32602"},
        {"name_in_other_case", call(15, "App_Status"), "There is no tool of that name."},
        {"name_with_leading_space", call(16, " app_status"), "There is no tool of that name."},
        {"second_initialize", initialize(), "error -32600"},
    };
    for (const auto& c : cases) {
        Json r = b.request(c.line);
        if (c.expect.rfind("error ", 0) == 0) {
            ASSERT_TRUE(r.contains("error")) << c.name;
            EXPECT_EQ(r["error"]["code"].get<int>(), std::stoi(c.expect.substr(6))) << c.name;
        } else {
            EXPECT_EQ(text_of(r), c.expect) << c.name;
            EXPECT_EQ(r["result"]["isError"], true) << c.name;
        }
    }
    // Unknown names never start the editor.
    EXPECT_FALSE(fs::exists(marker));
    Json list =
        b.request(R"({"jsonrpc":"2.0","id":20,"method":"tools/list","params":{"cursor":"x"}})");
    EXPECT_EQ(list["result"]["tools"].size(), 13u);
    EXPECT_FALSE(list["result"].contains("nextCursor"));
    b.child.close_in();
    EXPECT_EQ(b.child.wait(), 0);
    EXPECT_EQ(b.child.err_buf, "");
}

TEST(Bridge, NegotiatesTheProtocolVersion) {
    TempHome home;
    for (auto [asked, answered] :
         {std::pair{"2024-11-05", "2024-11-05"}, std::pair{"2025-11-25", "2025-11-25"},
          std::pair{"1999-01-01", "2026-07-28"}}) {
        Bridge b;
        b.child.send(initialize(asked));
        auto r = b.child.read_message();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["result"]["protocolVersion"], answered) << asked;
    }
}

TEST(Bridge, StartsItsOwnExecutableAndGivesUpWhenNobodyListens) {
    TempHome home;
    fs::path marker = home.root / "marker";
    Bridge b({{"FAKE_EDITOR_MARKER", marker.string()},
              {"FAKE_EDITOR_MODE", "silent"},
              {"FAKE_EDITOR_LIFETIME_MS", "3000"},
              {"FAKE_BRIDGE_WAIT_MS", "1500"},
              {"QT_QPA_PLATFORM", "offscreen"}});
    b.handshake();
    auto t0 = Clock::now();
    Json r = b.request(call(2, "app_status"), 10000);
    double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(text_of(r), not_listening);
    EXPECT_EQ(r["result"]["isError"], true);
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 5.0);
    // Started with no arguments and its standard streams on the null device.
    std::string m = read_file(marker);
    EXPECT_NE(m.find("args=0 null_streams=1 mode=silent"), std::string::npos) << m;
}

TEST(Bridge, StartedEditorIsReachedWithinTheWait) {
    TempHome home;
    fs::path marker = home.root / "marker";
    Bridge b({{"FAKE_EDITOR_MARKER", marker.string()},
              {"FAKE_EDITOR_LIFETIME_MS", "15000"},
              {"FAKE_EDITOR_TAG", "started"}});
    b.handshake(R"({"name":"n","title":"Claude Desktop","version":"1"})");
    Json r = b.request(call(2, "app_status"));
    EXPECT_EQ(text_of(r), "app_status answered by the test session");
    EXPECT_EQ(r["result"]["structuredContent"]["session"], "started");
    // Introduced by its title; a call without arguments arrives with {}.
    EXPECT_EQ(r["result"]["structuredContent"]["client"], "Claude Desktop");
    EXPECT_EQ(r["result"]["structuredContent"]["args"], Json::object());
    Json denied = b.request(call(3, "export", R"({"format":"png"})"));
    EXPECT_EQ(
        common::write_json(denied["result"], common::JsonWriter::Layout::compact),
        R"({"content":[{"type":"text","text":"The user did not allow this."}],"isError":true})");
    b.child.close_in();
    EXPECT_EQ(b.child.wait(), 0);
    EXPECT_EQ(b.child.err_buf, "");
}

TEST(Bridge, ReconnectsOnceAfterTheEditorRestarted) {
    TempHome home;
    EditorProcess a(home.root, "first");
    Bridge b({{"FAKE_EDITOR_MODE", "silent"}, {"FAKE_BRIDGE_WAIT_MS", "1000"}});
    b.handshake(R"({"name":"Codex","version":"1"})");
    Json one = b.request(call(2, "get_image_size"));
    EXPECT_EQ(one["result"]["structuredContent"]["session"], "first");
    EXPECT_EQ(one["result"]["structuredContent"]["client"], "Codex");
    EXPECT_EQ(a.stop(), 0);
    EditorProcess second(home.root, "second");
    Json two = b.request(call(3, "get_image_size"));
    EXPECT_EQ(two["result"]["structuredContent"]["session"], "second") << two;
    // The call was sent once to each editor, never twice.
    EXPECT_EQ(read_file(home.root / "calls"), "get_image_size\nget_image_size\n");
    second.stop();
}

TEST(Bridge, TimedOutCallCutsOnlyItsOwnExchange) {
    TempHome home;
    EditorProcess ed(home.root, "slow");
    // Wide margins: under a loaded sanitizer run a fresh connection and a PNG answer can take a
    // second.
    Bridge b(Bridge::Env{{"FAKE_BRIDGE_TIMEOUT_MS", "4000"}});
    b.handshake();
    // The editor holds the first call for ever; the second waits behind it for the lock.
    auto t0 = Clock::now();
    b.child.send(call(2, "resize_canvas", R"({"width":10,"height":10})"));
    for (int i = 0; i < 300 && read_file(home.root / "calls").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent well after the first, so it still has time left when the first one's time runs out.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    b.child.send(call(3, "list_layers"));
    auto first = b.child.read_message(10000);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["id"], 2);
    EXPECT_EQ(text_of(*first), "The app did not answer in time. Ask the user to check the app.");
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - t0).count(), 3.9);
    // The second call still had time: it goes through on a fresh connection, uncut.
    auto second = b.child.read_message(10000);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["id"], 3);
    EXPECT_EQ(text_of(*second), "list_layers answered by the test session");
    EXPECT_EQ((*second)["result"]["content"][1]["mimeType"], "image/png");
    EXPECT_EQ(read_file(home.root / "calls"), "resize_canvas\nlist_layers\n");
    b.child.close_in();
    EXPECT_EQ(b.child.wait(), 0);
    ed.stop();
}

}  // namespace
}  // namespace bridge_test
