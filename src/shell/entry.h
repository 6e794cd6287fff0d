#pragma once
// The two roles of the one executable and the editor's command-line file list.
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

// True when the argument after the program path is exactly "--mcp": the AI Connect bridge.
bool is_bridge_role(const std::vector<std::string>& args);

// The arguments after the program path that name existing files (links followed), unchanged
// and in order; everything else is dropped without a message.
std::vector<std::filesystem::path> command_line_file_list(const std::vector<std::string>& args);

}  // namespace shell
