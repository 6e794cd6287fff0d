#pragma once
// Entering the program into the settings of the AI assistants on this computer, so that they
// start it with --mcp: Claude Desktop (a JSON file) and Codex (a TOML file). Each file is
// edited without disturbing the rest of it, backed up, and replaced whole, never half-written.
// Synchronous, for the settings page on the UI thread; the 4 MiB read limit bounds the work.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ai_connect {

enum class AssistantClient : std::uint8_t { claude_desktop = 0, codex = 1 };
std::string_view client_id(AssistantClient client);  // "claude", "codex"

// What the program registers: the key of its entry ("orvane-corvel") and the executable the
// assistant starts.
struct ServerEntry {
    std::string name;
    std::string command;
};

struct KnownFolders {
    std::filesystem::path home;
    std::filesystem::path config;      // $XDG_CONFIG_HOME when absolute, else ~/.config
    std::filesystem::path codex_home;  // $CODEX_HOME when absolute, else ~/.codex
};

// The environment as the folders are worked out from it (unset: none).
struct FolderEnvironment {
    std::optional<std::string> home, xdg_config_home, codex_home;
    static FolderEnvironment current();
};
// None without a home folder ($HOME, else the password database, must be absolute).
std::optional<KnownFolders> known_folders(const FolderEnvironment& env);
std::optional<KnownFolders> known_folders();

// A failure tied to one file: "<path>: <detail>".
struct ConfigError {
    std::filesystem::path path;
    std::string detail;
    std::string display() const;
};

enum class ClientState : std::uint8_t {
    not_found,
    not_set_up,
    set_up,
    set_up_elsewhere,
    unreadable
};

// The files to look at for a client, never empty.
std::vector<std::filesystem::path> config_file_candidates(AssistantClient client,
                                                          const KnownFolders& folders);

inline constexpr std::size_t max_config_bytes = 4u << 20;
// None: the file does not exist. Regular files only (a pipe or device would block); at most
// 4 MiB; UTF-8.
common::Result<std::optional<std::string>, ConfigError> read_config_text(
    const std::filesystem::path& path);

// Reads, edits and, when the text changed, replaces one file (links followed: the target is
// edited and the link stays). An existing file is first copied to "<file>.<name>.bak" with
// the same permission bits; a new file gets 0600.
common::Status<ConfigError> write_config_file(const std::filesystem::path& path,
                                              AssistantClient client,
                                              const std::optional<ServerEntry>& entry,
                                              std::string_view entry_name);

// Writes the entry into every candidate (creating files and folders), or removes it from the
// candidates that exist; stops at the first failure, keeping what was written before it.
common::Status<ConfigError> set_up_client(AssistantClient client, const KnownFolders& folders,
                                          const ServerEntry& entry);
common::Status<ConfigError> remove_client(AssistantClient client, const KnownFolders& folders,
                                          const ServerEntry& entry);

ClientState detect_client_state(AssistantClient client, const KnownFolders& folders,
                                const ServerEntry& entry);

}  // namespace ai_connect
