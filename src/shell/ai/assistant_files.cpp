/*
 * Translates between the shell's assistant types and those of ai_connect, which does the actual
 * work on a client's setup. server_entry, detect, set_up and remove each ask environment_ for the
 * folders anew, so no result is kept between calls. Client and entry are converted on the way in,
 * state or error on the way out.
 */
#include "shell/ai/assistant_files.h"

#include <utility>

#include "common/utf8.h"

namespace shell::ai {
namespace {

// Any value other than ClaudeDesktop maps to codex, so a further client needs its own case here.
ai_connect::AssistantClient to_client(AssistantClient c) {
    return c == AssistantClient::ClaudeDesktop ? ai_connect::AssistantClient::claude_desktop
                                               : ai_connect::AssistantClient::codex;
}

ClientState to_state(ai_connect::ClientState s) {
    switch (s) {
        case ai_connect::ClientState::not_found:
            return ClientState::NotFound;
        case ai_connect::ClientState::not_set_up:
            return ClientState::NotSetUp;
        case ai_connect::ClientState::set_up:
            return ClientState::SetUp;
        case ai_connect::ClientState::set_up_elsewhere:
            return ClientState::SetUpElsewhere;
        // Leaves the switch for the final return, which also covers a value outside the enum.
        case ai_connect::ClientState::unreadable:
            break;
    }
    return ClientState::Unreadable;
}

ai_connect::ServerEntry to_entry(const ServerEntry& e) {
    // A native path need not be valid UTF-8, so it is converted before it goes into the entry.
    return {e.name, common::utf8_lossy(e.command.native())};
}

// Reduces the structured error to its display text.
common::Status<std::string> as_status(common::Status<ai_connect::ConfigError> s) {
    if (s) return common::ok();
    return common::err(s.error().display());
}

}  // namespace

AssistantFiles::AssistantFiles(std::string server_name,
                               std::function<ai_connect::FolderEnvironment()> environment,
                               std::function<std::optional<std::filesystem::path>()> program)
    : server_name_(std::move(server_name)),
      environment_(std::move(environment)),
      program_(std::move(program)) {}

std::optional<ServerEntry> AssistantFiles::server_entry() {
    // The folders are only tested for here, not used: without them set_up could not succeed, so no
    // entry is offered.
    if (!ai_connect::known_folders(environment_())) return std::nullopt;
    auto exe = program_();
    if (!exe) return std::nullopt;
    return ServerEntry{server_name_, *exe};
}

ClientState AssistantFiles::detect(AssistantClient c, const ServerEntry& entry) {
    const auto folders = ai_connect::known_folders(environment_());
    // detect has no error to return, so missing folders are reported as Unreadable.
    if (!folders) return ClientState::Unreadable;
    return to_state(ai_connect::detect_client_state(to_client(c), *folders, to_entry(entry)));
}

common::Status<std::string> AssistantFiles::set_up(AssistantClient c, const ServerEntry& entry) {
    const auto folders = ai_connect::known_folders(environment_());
    if (!folders) return common::err(std::string(": no home folder"));
    return as_status(ai_connect::set_up_client(to_client(c), *folders, to_entry(entry)));
}

common::Status<std::string> AssistantFiles::remove(AssistantClient c, const ServerEntry& entry) {
    const auto folders = ai_connect::known_folders(environment_());
    if (!folders) return common::err(std::string(": no home folder"));
    return as_status(ai_connect::remove_client(to_client(c), *folders, to_entry(entry)));
}

}  // namespace shell::ai
