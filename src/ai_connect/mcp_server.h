#pragma once
// The bridge's MCP side without its descriptors: bytes of standard input go in, the lines to
// write and the tool calls to forward come out. The bridge's loop feeds it and carries out the
// calls; the fuzz target feeds it hostile input directly.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai_connect/app_info.h"
#include "ai_connect/tools/tool_table.h"
#include "ai_connect/wire.h"
#include "common/json.h"

namespace ai_connect {

// The MCP stdio transport refuses a longer line.
inline constexpr std::size_t mcp_max_line_bytes = 16777216;

// One accepted "tools/call", to be forwarded to the editor and answered under `rpc_id`.
struct ForwardCall {
    common::Json rpc_id;
    std::string tool;         // a name of the tool table
    common::Json args;        // always an object
    std::string client_name;  // the assistant as it introduced itself, "AI" when it did not
};

class McpServer {
  public:
    McpServer(AiConnectAppInfo app, std::span<const ai_connect::tools::AiToolSpec> tools,
              std::size_t max_line_bytes = mcp_max_line_bytes);

    // Takes the next bytes of standard input and handles every line they complete, in order:
    // answers are appended to `out` as whole lines, accepted calls to `calls`. A line over the
    // limit is answered with a parse error once and skipped up to its end, never kept whole.
    void feed(std::string_view bytes, std::string& out, std::vector<ForwardCall>& calls);

    // True once the initialisation has completed: "initialize" was answered and the client's
    // "notifications/initialized" followed.
    bool initialized() const { return initialized_; }

  private:
    void handle_line(std::string_view line, std::string& out, std::vector<ForwardCall>& calls);
    void handle_request(const common::Json& id, const std::string& method,
                        const common::Json& params, std::string& out,
                        std::vector<ForwardCall>& calls);

    AiConnectAppInfo app_;
    std::span<const ai_connect::tools::AiToolSpec> tools_;
    std::size_t max_line_;
    std::string buf_;
    bool discarding_ = false;  // inside a line over the limit
    bool init_answered_ = false;
    bool initialized_ = false;
    std::string client_name_ = "AI";
};

// The MCP result of a forwarded call's outcome (its error code stays with the bridge).
common::Json tool_result_to_mcp(ToolResult outcome);

// A message as the bridge writes it: compact JSON on one line ending in "\n", valid UTF-8 even
// when a text in it was not (the bytes become U+FFFD).
std::string mcp_line(const common::Json& message);
std::string mcp_result_line(const common::Json& id, common::Json result);
std::string mcp_error_line(const common::Json& id, int code, std::string_view message);

}  // namespace ai_connect
