#pragma once
// Where the editor and the bridge meet, derived alike by both from the user id, the data
// folder and the application identity string: the "ai" folder, the session secret file and
// the Unix socket. Nothing here creates folders or files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ai_connect {

struct AiConnectEndpoint {
    std::filesystem::path data_dir;     // $XDG_DATA_HOME/<identity>
    std::filesystem::path ai_dir;       // data_dir/"ai", mode 0700
    std::filesystem::path secret_path;  // ai_dir/"secret", mode 0600
    std::string pipe_name;              // sanitised identity + "-ai-" + 16 hex digits
    std::filesystem::path socket_path;  // in $XDG_RUNTIME_DIR, else in ai_dir
};

// sun_path holds 108 bytes with its terminating zero.
inline constexpr std::size_t max_socket_path_bytes = 107;

// The data folder root: $XDG_DATA_HOME when absolute, else $HOME/.local/share; none without
// either.
std::optional<std::filesystem::path> data_home();

// None only when there is no data folder, or no socket path fits the limit.
std::optional<AiConnectEndpoint> ai_connect_pipe_name(std::string_view identity);

// Letters, digits and "." stay; every other character (each UTF-8 sequence counts once)
// becomes one "-".
std::string sanitise_identity(std::string_view identity);

}  // namespace ai_connect
