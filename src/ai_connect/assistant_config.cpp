#include "ai_connect/assistant_config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <system_error>

#include "ai_connect/config_json.h"
#include "ai_connect/config_toml.h"
#include "common/files.h"
#include "common/utf8.h"

namespace ai_connect {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::optional<fs::path> absolute_or_none(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    fs::path p(*text);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

ConfigError system_failure(const fs::path& path, int errnum) {
    return ConfigError{path, std::error_code(errnum, std::generic_category()).message()};
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

fs::path final_form(const fs::path& p) {
    std::error_code ec;
    auto c = fs::canonical(p, ec);
    return ec ? p : c;
}

common::Result<std::optional<std::string>> edit_text(AssistantClient client,
                                                     const std::optional<std::string>& old_text,
                                                     std::string_view name,
                                                     const std::optional<ServerEntry>& entry) {
    const std::optional<std::string_view> old =
        old_text ? std::optional<std::string_view>(*old_text) : std::nullopt;
    return client == AssistantClient::claude_desktop ? edit_mcp_servers_json(old, name, entry)
                                                     : edit_mcp_servers_toml(old, name, entry);
}

}  // namespace

std::string_view client_id(AssistantClient client) {
    return client == AssistantClient::claude_desktop ? "claude" : "codex";
}

FolderEnvironment FolderEnvironment::current() {
    FolderEnvironment env;
    env.home = env_value("HOME");
    if (!env.home || env.home->empty()) {
        std::string buffer(16384, '\0');
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            env.home = std::string(found->pw_dir);
    }
    env.xdg_config_home = env_value("XDG_CONFIG_HOME");
    env.codex_home = env_value("CODEX_HOME");
    return env;
}

std::optional<KnownFolders> known_folders(const FolderEnvironment& env) {
    const auto home = absolute_or_none(env.home);
    if (!home) return std::nullopt;
    KnownFolders folders;
    folders.home = *home;
    folders.config = absolute_or_none(env.xdg_config_home).value_or(*home / ".config");
    folders.codex_home = absolute_or_none(env.codex_home).value_or(*home / ".codex");
    return folders;
}

std::optional<KnownFolders> known_folders() {
    return known_folders(FolderEnvironment::current());
}

std::string ConfigError::display() const {
    return common::utf8_lossy(path.native()) + ": " + detail;
}

std::vector<fs::path> config_file_candidates(AssistantClient client, const KnownFolders& folders) {
    if (client == AssistantClient::codex) return {folders.codex_home / "config.toml"};
    return {folders.config / "Claude" / "claude_desktop_config.json"};
}

common::Result<std::optional<std::string>, ConfigError> read_config_text(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return common::err(system_failure(path, errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return common::err(system_failure(path, e));
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return common::err(system_failure(path, e));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > max_config_bytes) {
            ::close(fd);
            return common::err(ConfigError{path, "the file is too large"});
        }
    }
    ::close(fd);
    if (!common::is_valid_utf8(text))
        return common::err(ConfigError{path, "stream did not contain valid UTF-8"});
    return std::optional<std::string>{std::move(text)};
}

common::Status<ConfigError> write_config_file(const fs::path& path, AssistantClient client,
                                              const std::optional<ServerEntry>& entry,
                                              std::string_view entry_name) {
    const fs::path target = common::resolve_links(path);
    auto old = read_config_text(target);
    if (!old) return common::err(std::move(old).error());
    auto edited = edit_text(client, *old, entry_name, entry);
    if (!edited) return common::err(ConfigError{target, edited.error()});
    if (!edited->has_value()) return common::ok();

    const fs::path folder = target.parent_path();
    if (folder.empty() || target.filename().empty())
        return common::err(ConfigError{target, "no folder"});
    if (auto made = common::create_folders(folder, 0700); !made)
        return common::err(ConfigError{target, made.error()});

    int mode = 0600;
    if (old->has_value()) {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) mode = static_cast<int>(st.st_mode & 07777);
        const fs::path backup =
            folder / (target.filename().string() + "." + std::string(entry_name) + ".bak");
        // An older backup of another mode must not keep its bits: the copy has the original's.
        if (auto copied = common::write_file_atomically(backup, **old, mode); !copied)
            return common::err(ConfigError{target, copied.error()});
        if (::chmod(backup.c_str(), static_cast<mode_t>(mode)) != 0)
            return common::err(system_failure(backup, errno));
    }
    auto replacement = common::FileReplacement::begin(target, mode);
    if (!replacement) return common::err(ConfigError{target, replacement.error()});
    if (auto w = replacement->write(**edited); !w)
        return common::err(ConfigError{target, w.error()});
    if (auto c = replacement->commit(); !c) return common::err(ConfigError{target, c.error()});
    return common::ok();
}

common::Status<ConfigError> set_up_client(AssistantClient client, const KnownFolders& folders,
                                          const ServerEntry& entry) {
    for (const auto& candidate : config_file_candidates(client, folders)) {
        auto written = write_config_file(candidate, client, entry, entry.name);
        if (!written) return written;
    }
    return common::ok();
}

common::Status<ConfigError> remove_client(AssistantClient client, const KnownFolders& folders,
                                          const ServerEntry& entry) {
    for (const auto& candidate : config_file_candidates(client, folders)) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        auto written = write_config_file(candidate, client, std::nullopt, entry.name);
        if (!written) return written;
    }
    return common::ok();
}

ClientState detect_client_state(AssistantClient client, const KnownFolders& folders,
                                const ServerEntry& entry) {
    const auto candidates = config_file_candidates(client, folders);
    bool any_folder = false;
    for (const auto& c : candidates) any_folder = any_folder || is_folder(c.parent_path());
    if (!any_folder) return ClientState::not_found;

    ClientState combined = ClientState::not_set_up;
    for (const auto& candidate : candidates) {
        ClientState state = ClientState::not_set_up;
        const auto text = read_config_text(candidate);
        if (!text) {
            state = ClientState::unreadable;
        } else if (text->has_value()) {
            const auto command = client == AssistantClient::claude_desktop
                                     ? json_registered_command(**text, entry.name)
                                     : toml_registered_command(**text, entry.name);
            if (!command) {
                state = ClientState::unreadable;
            } else if (command->has_value()) {
                state = final_form(fs::path(**command)) == final_form(fs::path(entry.command))
                            ? ClientState::set_up
                            : ClientState::set_up_elsewhere;
            }
        }
        if (combined == ClientState::set_up || state == ClientState::not_set_up) continue;
        combined = state;
    }
    return combined;
}

}  // namespace ai_connect
