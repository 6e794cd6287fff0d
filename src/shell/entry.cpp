/*
 * Interprets the program's arguments; index 0, the program path, is skipped throughout.
 */
#include "shell/entry.h"

namespace shell {

bool is_bridge_role(const std::vector<std::string>& args) {
    return args.size() > 1 && args[1] == "--mcp";
}

std::vector<std::filesystem::path> command_line_file_list(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Passing an error code keeps a failed lookup from throwing; such an argument counts as no
        // file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(args[i], ec)) out.emplace_back(args[i]);
    }
    return out;
}

}  // namespace shell
