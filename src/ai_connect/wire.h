#pragma once
// The AI Connect wire format: a frame is a 4-byte big-endian body length and one compact JSON
// message. The bridge writes ClientMessages and reads ServerMessages; the editor the reverse.
// Every operation takes a connected stream socket (or pipe) descriptor and blocks.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ai_connect/tools/tool_types.h"
#include "common/json.h"
#include "common/result.h"

namespace ai_connect {

using ai_connect::tools::Image;
using ai_connect::tools::ToolError;
using ai_connect::tools::ToolErrorCode;
using ai_connect::tools::ToolOutput;
using ai_connect::tools::ToolResult;

// Body limits, both inclusive.
inline constexpr std::uint64_t client_body_limit = 262144;   // bridge to editor
inline constexpr std::uint64_t server_body_limit = 8388608;  // editor to bridge
inline constexpr std::uint32_t protocol_version = 1;

struct FrameError {
    enum class Kind { Closed, TooLarge, Malformed, Io };
    Kind kind = Kind::Io;
    std::uint64_t length = 0;  // TooLarge: the body length over the limit
    std::string text;          // Malformed: the description; Io: the error's own text
    int errnum = 0;            // Io: the system's error number, 0 for our own texts

    // "connection closed", "frame of N bytes is over the limit", "malformed frame: ...", or
    // the I/O error's text.
    std::string display() const;
};

// A failed write: the system's error and how many bytes went out before it.
struct WriteError {
    int errnum = 0;
    std::string text;
    std::size_t written = 0;
};

struct Hello {
    std::uint32_t version = protocol_version;
    std::string secret;
    std::string client;
    bool operator==(const Hello&) const = default;
};
struct Call {
    std::uint64_t id = 0;
    std::string tool;
    common::Json args;  // null when absent
    bool operator==(const Call&) const = default;
};
using ClientMessage = std::variant<Hello, Call>;

struct Welcome {
    std::string app;
    std::string version;
    bool operator==(const Welcome&) const = default;
};
struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
};
struct Reply {
    std::uint64_t id = 0;
    ToolResult result;
    bool operator==(const Reply&) const = default;
};
using ServerMessage = std::variant<Welcome, Refused, Reply>;

// Writes one frame; the whole frame is built before the first byte goes out.
common::Status<WriteError> write_frame(int fd, std::string_view body);
// Reads one frame whose body is at most `limit` bytes.
common::Result<std::string, FrameError> read_frame(int fd, std::uint64_t limit);

// The compact JSON bodies, members in their fixed order.
std::string encode_client_message(const ClientMessage& m);
std::string encode_server_message(const ServerMessage& m);

// TooLarge (nothing written) over the direction's limit, Io when the write fails; the Io
// error's `errnum`/`length` hold the system error and the bytes written before it.
common::Status<FrameError> write_client_message(int fd, const ClientMessage& m,
                                                std::size_t* written = nullptr);
common::Status<FrameError> write_server_message(int fd, const ServerMessage& m);

// Reads a body as one message; the error describes the first fault with " at line L column C".
common::Result<ClientMessage> read_client_message(std::string_view body);
common::Result<ServerMessage> read_server_message(std::string_view body);

// read_frame with the direction's limit, then the message reader (its fault is Malformed).
common::Result<ClientMessage, FrameError> receive_client_message(int fd);
common::Result<ServerMessage, FrameError> receive_server_message(int fd);

}  // namespace ai_connect
