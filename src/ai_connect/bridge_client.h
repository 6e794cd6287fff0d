#pragma once
// The bridge's side of the socket: connecting and greeting the editor, starting it when
// nobody listens, and forwarding one call. Each call carries its own deadline and cancel token:
// a call whose time ran out is never sent, a cancelled call is never sent again, and only a
// call of which no byte went out is sent again (once, on a fresh connection).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "ai_connect/app_info.h"
#include "ai_connect/bridge.h"
#include "ai_connect/endpoint.h"
#include "ai_connect/peer.h"
#include "ai_connect/tools/tool_table.h"
#include "ai_connect/wire.h"
#include "common/result.h"

namespace ai_connect {

struct AppConnection {
    std::uint64_t next_call_id = 1;
    int fd = -1;
};

struct ConnectError {
    enum class Kind { NotListening, Rejected, Broken };
    Kind kind = Kind::NotListening;
    std::string text;  // Rejected: for the assistant; Broken: the error's own text
};

// One forwarded call's deadline and cancel token, shared by the job and the MCP loop.
struct CallToken {
    std::uint64_t id = 0;
    std::chrono::steady_clock::time_point deadline;
    std::atomic<bool> cancelled{false};
};

struct McpBridge {
    AiConnectAppInfo app_info;
    AiConnectEndpoint endpoint;
    ProgramIdentity identity;
    std::span<const ai_connect::tools::AiToolSpec> tools;
    BridgeOptions options;

    // The call lock: one forwarded call at a time uses the kept connection.
    std::mutex call_mutex;
    std::optional<AppConnection> connection;
    bool poisoned = false;  // a call failed abnormally while holding the lock

    // A duplicate of the socket being opened or used and the call it serves, so a timed-out
    // call cuts its own exchange and never another call's.
    std::mutex cancel_mutex;
    int cancel_fd = -1;
    std::uint64_t cancel_owner = 0;
    bool abandoned = false;  // the assistant has gone: every socket is cut as it appears

    ~McpBridge();
    // Cancels `token` and, when its call is the one on the socket, cuts the exchange.
    void hang_up(CallToken& token);
    // Cuts whatever exchange is under way, and every later one, whichever call it serves: the
    // assistant has gone and nothing will be answered any more.
    void abandon_all();
};

// How another thread can give up a connection attempt while it is made.
struct ConnectCancel {
    std::function<void(int fd)> watch;  // handed each new socket before it is used
    std::function<bool()> given_up;     // asked while a busy endpoint is waited for
};

common::Result<AppConnection, ConnectError> open_ai_connect_pipe(const AiConnectEndpoint& endpoint,
                                                                 const std::string& client_name,
                                                                 const ProgramIdentity& identity,
                                                                 const ConnectCancel& cancel = {});

// The editor's answer, or the bridge's own refusal.
ToolResult forward_tool_call(McpBridge& bridge, const std::string& client_name,
                             const std::string& tool, const common::Json& args, CallToken& token);

// "<app> is not listening. Ask the user to open <app>"
std::string not_listening_text(const AiConnectAppInfo& app);

// Starts `path` with no arguments, detached, standard streams on /dev/null; never waits for it.
void start_detached(const std::filesystem::path& path);

}  // namespace ai_connect
