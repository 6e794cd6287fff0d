#pragma once
// The application as assistants see it, built by the program's entry from its app record.
#include <string>

#include "common/version.h"

namespace ai_connect {

struct AiConnectAppInfo {
    std::string server_name = "orvane-corvel";  // MCP server name
    std::string display_name = "Orvane Lumara";
    std::string identity = "com.orvane.corvel";  // names the data folder and the socket
    std::string version{common::program_version};
};

}  // namespace ai_connect
