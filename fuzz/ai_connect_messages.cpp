// Frame bodies from the AI Connect socket, tool arguments and the bridge's MCP input from
// assistants: the readers never crash, whatever they accept is written back in a form they
// accept again, and every line the bridge would answer is one JSON-RPC message in valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ai_connect/mcp_server.h"
#include "ai_connect/tools/tool_args.h"
#include "ai_connect/wire.h"
#include "common/utf8.h"

namespace {

constexpr std::string_view handshake =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":"
    "\"2025-06-18\",\"capabilities\":{},\"clientInfo\":{\"name\":\"fuzz\",\"version\":\"1\"}}}\n"
    "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n";

// The input as an assistant's lines after a handshake, with a small line limit so that long
// lines are reached.
void serve_mcp(std::string_view input) {
    ai_connect::McpServer server(ai_connect::AiConnectAppInfo{}, ai_connect::tools::ai_tool_table(),
                                 1024);
    std::string out;
    std::vector<ai_connect::ForwardCall> calls;
    server.feed(handshake, out, calls);
    server.feed(input, out, calls);
    server.feed("\n", out, calls);
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string_view line(out.data() + at, nl - at);
        if (!common::is_valid_utf8(line)) std::abort();
        auto m = common::parse_json_strict(line);
        if (!m.ok() || !m.value().is_object() || m.value()["jsonrpc"] != "2.0") std::abort();
    }
    if (!out.empty() && out.back() != '\n') std::abort();
    for (const auto& c : calls)
        if (!c.args.is_object()) std::abort();
}

template <class R>
void read_args(const common::Json& j) {
    (void)ai_connect::tools::read_tool_args<R>(j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    serve_mcp(body);
    if (auto c = ai_connect::read_client_message(body); c.ok())
        if (!ai_connect::read_client_message(ai_connect::encode_client_message(c.value())).ok())
            std::abort();
    if (auto s = ai_connect::read_server_message(body); s.ok())
        if (!ai_connect::read_server_message(ai_connect::encode_server_message(s.value())).ok())
            std::abort();
    if (auto j = common::parse_json_strict(body); j.ok()) {
        using namespace ai_connect::tools;
        read_args<NoArgs>(j.value());
        read_args<SelectLayerArgs>(j.value());
        read_args<AdjustArgs>(j.value());
        read_args<FilterArgs>(j.value());
        read_args<SizeArgs>(j.value());
        read_args<CropArgs>(j.value());
        read_args<TextArgs>(j.value());
        read_args<TurnArgs>(j.value());
        read_args<ExportArgs>(j.value());
    }
    return 0;
}
