// The bridge's MCP messages without a process: how input bytes become lines, answers and calls.
#include "ai_connect/mcp_server.h"

#include <gtest/gtest.h>

#include "common/utf8.h"
#include "support/corpus.h"

namespace mcp_server_test {

using namespace ai_connect;
using common::Json;

namespace {

const std::string init_lines =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","title":"Tester","version":"1"}}})"
    "\n"
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
    "\n";

McpServer make_server(std::size_t max_line = mcp_max_line_bytes) {
    return McpServer(AiConnectAppInfo{}, ai_connect::tools::ai_tool_table(), max_line);
}

struct Fed {
    std::string out;
    std::vector<ForwardCall> calls;
};

// Feeds `input` in pieces of `step` bytes (0: all at once).
Fed feed(McpServer& s, std::string_view input, std::size_t step = 0) {
    Fed f;
    if (step == 0) step = input.size() + 1;
    for (std::size_t at = 0; at < input.size(); at += step)
        s.feed(input.substr(at, step), f.out, f.calls);
    return f;
}

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(out.substr(at, nl - at));
    return lines;
}

// Every line the bridge would write: one JSON-RPC message in valid UTF-8.
void expect_well_formed(const std::string& out) {
    ASSERT_TRUE(out.empty() || out.back() == '\n');
    for (const auto& line : lines_of(out)) {
        EXPECT_TRUE(common::is_valid_utf8(line)) << line;
        auto m = common::parse_json_strict(line);
        ASSERT_TRUE(m.ok()) << line;
        EXPECT_EQ(m.value()["jsonrpc"], "2.0") << line;
    }
}

// Where a read of standard input happens to end must not matter: the same bytes give the same
// answers and calls whether they come at once or byte by byte.
TEST(McpServer, ChunkingDoesNotChangeTheOutcome) {
    std::string input =
        init_lines + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + "\r\n" + "\n" +
        std::string(300, ' ') + "\n" +  // over the limit of 200
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"crop"}})" + "\n" +
        "\xe9\xff" + "\n" + std::string(200, '[') + "\n" +  // at the limit
        R"({"jsonrpc":"2.0","id":"x","method":"tools/call","params":{"name":"nope"}})" + "\n" +
        R"({"jsonrpc":"2.0","id":4,"method":"ping"})";  // no line end yet
    auto whole = make_server(200);
    Fed reference = feed(whole, input);
    for (std::size_t step : {1u, 2u, 7u, 199u, 200u, 201u}) {
        auto s = make_server(200);
        Fed f = feed(s, input, step);
        EXPECT_EQ(f.out, reference.out) << step;
        ASSERT_EQ(f.calls.size(), reference.calls.size()) << step;
        EXPECT_TRUE(s.initialized());
    }
    ASSERT_EQ(reference.calls.size(), 1u);
    EXPECT_EQ(reference.calls[0].rpc_id, 3);
    EXPECT_EQ(reference.calls[0].tool, "crop");
    EXPECT_EQ(reference.calls[0].args, Json::object());
    EXPECT_EQ(reference.calls[0].client_name, "Tester");
    expect_well_formed(reference.out);
    // initialize, ping 2, the JSON-RPC errors of the blank and the bad bytes and the deep
    // array, and the unknown tool; ping 4 waits for its line end.
    EXPECT_EQ(lines_of(reference.out).size(), 6u) << reference.out;
}

TEST(McpServer, LineLimit) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> expect;  // per answer: the id, or "-32700" for a parse error
    };
    const std::string ping5 = std::string(R"({"jsonrpc":"2.0","id":5,"method":"ping"})");
    const std::size_t limit = ping5.size();
    const Case cases[] = {
        {"at_the_limit", ping5 + "\n", {"5"}},
        {"one_over", " " + ping5 + "\n" + ping5 + "\n", {"-32700", "5"}},
        // Refused once however long it goes on, and without keeping it.
        {"far_over_in_one_piece",
         std::string(10 * limit, 'a') + "\n" + ping5 + "\n",
         {"-32700", "5"}},
        {"over_without_line_end", std::string(limit + 1, 'a'), {"-32700"}},
    };
    for (const auto& c : cases) {
        auto s = make_server(limit);
        Fed f = feed(s, c.input);
        auto lines = lines_of(f.out);
        ASSERT_EQ(lines.size(), c.expect.size()) << c.name << "\n" << f.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Json m = common::parse_json_strict(lines[i]).value();
            if (c.expect[i] == "-32700") {
                EXPECT_EQ(m["error"]["code"], -32700) << c.name;
                EXPECT_EQ(m["id"], nullptr) << c.name;
            } else {
                EXPECT_EQ(common::write_json(m["id"]), c.expect[i]) << c.name;
            }
        }
    }
}

// Invalid bytes that reach a message text are replaced, so the line stays valid UTF-8 JSON.
TEST(McpServer, LinesAreValidUtf8WhateverTheirTexts) {
    Json m = Json::object();
    m["jsonrpc"] = "2.0";
    m["id"] = "\xe9x";
    m["result"] = "a\xff\xc0\xafz\xe6\x97\xa5";
    std::string line = mcp_line(m);
    EXPECT_EQ(line,
              "{\"jsonrpc\":\"2.0\",\"id\":\"\xef\xbf\xbdx\",\"result\":\"a\xef\xbf\xbd"
              "\xef\xbf\xbd\xef\xbf\xbdz\xe6\x97\xa5\"}\n");
    EXPECT_EQ(mcp_error_line(1, -32700, "last read: '\xe9'"),
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32700,\"message\":\"last read: "
              "'\xef\xbf\xbd'\"}}\n");
}

// The fuzz corpus of AI Connect messages, fed as assistant input after a handshake: whatever
// it holds, every answer is well formed and every forwarded call names a tool of the table
// with an object of arguments.
TEST(McpServer, FuzzCorpusReplays) {
    std::size_t n = test_support::replay_corpus(
        "ai_connect_messages", [](const std::uint8_t* d, std::size_t size) {
            auto s = make_server(1024);
            Fed f = feed(s, init_lines);
            f.out.clear();
            std::string_view body(reinterpret_cast<const char*>(d), size);
            s.feed(body, f.out, f.calls);
            s.feed("\n", f.out, f.calls);
            expect_well_formed(f.out);
            for (const auto& c : f.calls) {
                bool known = false;
                for (const auto& t : ai_connect::tools::ai_tool_table()) known |= t.name == c.tool;
                EXPECT_TRUE(known) << c.tool;
                EXPECT_TRUE(c.args.is_object());
            }
        });
    EXPECT_GT(n, 0u);
}

}  // namespace
}  // namespace mcp_server_test
