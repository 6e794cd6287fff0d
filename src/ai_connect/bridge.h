#pragma once
// The --mcp bridge: the program started by an AI assistant serves MCP (JSON-RPC 2.0, one
// message per line) on its standard input and output, lists the built-in tools itself and
// forwards every tool call over the AI Connect socket to the editor, starting the editor when
// nobody listens. It writes nothing to standard error, opens no window and takes no lock.
#include <chrono>
#include <filesystem>

#include "ai_connect/app_info.h"

namespace ai_connect {

struct BridgeOptions {
    // Started (no arguments, standard streams on /dev/null, detached) when nobody listens.
    // Empty: this running executable.
    std::filesystem::path editor_executable;
    // How long a started editor is waited for, and the pause between attempts.
    std::chrono::milliseconds connect_wait{20000};
    std::chrono::milliseconds connect_step{500};
    // How long a forwarded call may take before the assistant hears that the app did not answer.
    std::chrono::milliseconds call_timeout{std::chrono::seconds(900)};
    int input_fd = 0;
    int output_fd = 1;
};

// Returns the exit status: 0 after a completed MCP initialisation, 1 when the preparation or
// the initialisation fails. The program's entry calls it when its first argument is exactly
// "--mcp" and returns the status unchanged.
int mcp_bridge_main(const AiConnectAppInfo& app, const BridgeOptions& options = {});

}  // namespace ai_connect
