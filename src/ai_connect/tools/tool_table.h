#pragma once
// The thirteen tools that AI assistants may call, and the host interface through which
// AI Connect reaches the editor. The table is constant data: the editor reads it through its
// host, the --mcp bridge (which has no application) reads it directly.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ai_connect/tools/tool_types.h"
#include "common/json.h"

namespace ai_connect::tools {

// How AI Connect admits a call. Value 2 is not used.
enum class AiToolKind : std::uint8_t {
    ReadOnly = 0,        // runs at once; announced as read-only
    ChangesPicture = 1,  // busy check, then approval unless allowed for the session
    ExportsFile = 3,     // like ChangesPicture, but asked every time
};

struct AiToolSpec {
    std::string_view name;  // unique, snake_case, compared byte for byte
    std::string_view title;
    std::string_view description;
    common::Json (*schema)();  // a fresh schema object of the argument record per call
    AiToolKind kind;
};

inline constexpr std::size_t ai_tool_count = 13;

// The table in its fixed order (also the order of the bridge's tool list).
std::span<const AiToolSpec> ai_tool_table();

// The entry whose name equals `name` byte for byte, or nullptr.
const AiToolSpec* find_ai_tool(std::string_view name);

// A call admitted by AI Connect, moved into the host.
struct AiToolCall {
    common::Json args;  // exactly as sent; any JSON value, null included
    std::string id;     // the pipe message's id; the tool side does not read it
    const AiToolSpec* tool = nullptr;
};

// What the editor provides to AI Connect. Every operation runs on the UI thread; the
// implementation reaches the application itself and keeps no state of its own.
class AiToolHost {
  public:
    virtual ~AiToolHost() = default;
    virtual std::span<const AiToolSpec> tool_table() const { return ai_tool_table(); }
    // True while the main window shows a modal dialog or sheet that is not closing.
    virtual bool main_window_has_modal() = 0;
    // Prepares or answers one call; the call is released when this returns.
    virtual AiToolResult host_call(AiToolCall call) = 0;
};

}  // namespace ai_connect::tools
