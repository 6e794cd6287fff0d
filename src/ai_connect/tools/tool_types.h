#pragma once
// Types shared by the AI tools and AI Connect: a tool's answer, its refusal, the one-shot
// reply slot of a call and the outcome of preparing a call.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"

namespace ai_connect::tools {

// The order is part of the wire contract: codes travel by their snake_case names.
enum class ToolErrorCode : std::uint8_t {
    Denied,
    Expired,
    Busy,
    Off,
    NoDocument,
    Restricted,
    InvalidArguments,
    UnknownTool,
    NotFound,
    RateLimited,
    TooLarge,
    Cancelled,
    Failed,
};
inline constexpr int tool_error_code_count = 13;

// "no_document", "rate_limited", ...: the only form of a code on the pipe.
std::string_view tool_error_code_wire_name(ToolErrorCode code);
// "NoDocument", "RateLimited", ...: the form of the session's log line.
std::string_view tool_error_code_variant_name(ToolErrorCode code);
std::optional<ToolErrorCode> tool_error_code_from_wire(std::string_view name);

struct ToolError {
    ToolErrorCode code = ToolErrorCode::Failed;
    std::string message;  // short English text for the assistant
    bool operator==(const ToolError&) const = default;
};

struct Image {
    std::string mime;
    std::string data;  // the picture's content as text (base64 for binary formats)
    bool operator==(const Image&) const = default;
};

struct ToolOutput {
    std::string text;
    std::optional<common::Json> data;
    std::optional<Image> image;
    bool operator==(const ToolOutput&) const = default;
};

// The answer of one call: the output, or why there is none.
using ToolResult = std::variant<ToolOutput, ToolError>;

inline constexpr std::string_view closed_unanswered_message =
    "The user closed it without finishing.";

// The one-shot answer slot of one call, shared by copies. The first `send` counts, later ones
// are dropped; when the last copy goes away unanswered the call is answered `cancelled`
// "The user closed it without finishing.", so every call is answered exactly once.
class ToolReply {
  public:
    using Sink = std::function<void(ToolResult)>;
    explicit ToolReply(Sink sink);
    ToolReply(const ToolReply&) = default;
    ToolReply& operator=(const ToolReply&) = default;
    ToolReply(ToolReply&&) noexcept = default;
    ToolReply& operator=(ToolReply&&) noexcept = default;

    // Returns false when the call had already been answered.
    bool send(ToolResult result) const;
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// One argument of a call as the user is shown it before allowing the change: a label in the
// user's language and the value as the assistant sent it.
struct AiEditArgument {
    std::string key;  // the argument's name ("black", "x"), "settings-0" for a filter's first
    std::string label;
    std::string value;
    friend bool operator==(const AiEditArgument&, const AiEditArgument&) = default;
};

// What the approval view shows of a change waiting for the user.
struct AiEditRequest {
    std::vector<std::string> details;
    std::vector<std::string> items;
    std::string summary;
    std::optional<std::string> document;
    bool undoable = true;
    // Every argument of the call, in the order it was sent, so the user sees what exactly the
    // summary stands for.
    std::vector<AiEditArgument> arguments;
};

// A prepared change: run at most once, with the call's reply, which it answers exactly once
// (at once or later). Dropping it unrun changes nothing.
using AiEditJob = std::function<void(ToolReply)>;

struct AiEdit {
    AiEditRequest request;
    AiEditJob job;
};

// The outcome of preparing one call: answered now, or waiting for the user's approval.
using AiToolResult = std::variant<ToolOutput, ToolError, AiEdit>;

}  // namespace ai_connect::tools
