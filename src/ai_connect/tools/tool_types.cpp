/*
 * Translates error codes to and from their text names, and delivers the answer to a tool call at
 * most once. Copies of a reply share one State holding the sink; the first send takes the sink out
 * and later ones find it empty. If the last copy goes away with the sink still there, the State
 * answers Cancelled itself.
 */
#include "ai_connect/tools/tool_types.h"

#include <mutex>

namespace ai_connect::tools {
namespace {
struct CodeNames {
    std::string_view wire;
    std::string_view variant;
};
// Indexed by the numeric value of ToolErrorCode, so rows must keep the enum's order;
// tool_error_code_from_wire casts the row index straight back to a code.
constexpr std::array<CodeNames, tool_error_code_count> code_names = {{
    {"denied", "Denied"},
    {"expired", "Expired"},
    {"busy", "Busy"},
    {"off", "Off"},
    {"no_document", "NoDocument"},
    {"restricted", "Restricted"},
    {"invalid_arguments", "InvalidArguments"},
    {"unknown_tool", "UnknownTool"},
    {"not_found", "NotFound"},
    {"rate_limited", "RateLimited"},
    {"too_large", "TooLarge"},
    {"cancelled", "Cancelled"},
    {"failed", "Failed"},
}};
}  // namespace

std::string_view tool_error_code_wire_name(ToolErrorCode code) {
    return code_names[static_cast<std::size_t>(code) % tool_error_code_count].wire;
}
std::string_view tool_error_code_variant_name(ToolErrorCode code) {
    return code_names[static_cast<std::size_t>(code) % tool_error_code_count].variant;
}
std::optional<ToolErrorCode> tool_error_code_from_wire(std::string_view name) {
    for (std::size_t i = 0; i < code_names.size(); ++i)
        if (code_names[i].wire == name) return static_cast<ToolErrorCode>(i);
    return std::nullopt;
}

// The sink is called outside the lock so it may take locks of its own.
struct ToolReply::State {
    std::mutex mutex;
    Sink sink;

    // No lock is needed, since this runs only once no reply shares the State.
    ~State() {
        if (sink) sink(ToolError{ToolErrorCode::Cancelled, std::string(closed_unanswered_message)});
    }
    Sink take() {
        std::lock_guard lock(mutex);
        Sink s = std::move(sink);
        // The move need not leave the sink empty, and a leftover would be called again by the
        // destructor.
        sink = nullptr;
        return s;
    }
};

ToolReply::ToolReply(Sink sink) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
}

bool ToolReply::send(ToolResult result) const {
    if (!state_) return false;
    Sink s = state_->take();
    if (!s) return false;
    s(std::move(result));
    return true;
}

// Can be true while the sink is still running, because send empties it before the call.
bool ToolReply::answered() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->sink;
}

}  // namespace ai_connect::tools
