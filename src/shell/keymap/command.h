#pragma once
// Command values raised by keys, menus and buttons. A command is its full name ("shell::Quit",
// "corvel::OpenAdjustment") and, for the few that carry one, a number; two values are equal
// when both agree. Handlers recognise a command by its name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace shell::keymap {

struct Command {
    std::string name;
    std::optional<std::uint64_t> data;

    bool operator==(const Command&) const = default;
};

// The shell's own commands.
namespace shell_commands {
inline constexpr std::string_view CheckForUpdates = "shell::CheckForUpdates";
inline constexpr std::string_view SetAppearance = "shell::SetAppearance";
inline constexpr std::string_view ContactSupport = "shell::ContactSupport";
inline constexpr std::string_view CloseDocument = "shell::CloseDocument";
inline constexpr std::string_view ToggleAiConnect = "shell::ToggleAiConnect";
inline constexpr std::string_view AiConnectSettings = "shell::AiConnectSettings";
inline constexpr std::string_view Quit = "shell::Quit";
inline constexpr std::string_view OpenSettings = "shell::OpenSettings";
inline constexpr std::string_view About = "shell::About";
inline constexpr std::string_view Minimize = "shell::Minimize";
inline constexpr std::string_view ZoomWindow = "shell::ZoomWindow";
inline constexpr std::string_view Hide = "shell::Hide";
inline constexpr std::string_view HideOthers = "shell::HideOthers";
inline constexpr std::string_view ShowAll = "shell::ShowAll";
}  // namespace shell_commands

inline Command command(std::string_view name) {
    return Command{std::string(name), std::nullopt};
}
// shell::SetAppearance with its mode (0 system, 1 light, 2 dark).
inline Command set_appearance(std::uint8_t mode) {
    return Command{std::string(shell_commands::SetAppearance), mode};
}

// One entry of the action registry: a command name and whether it carries data.
struct RegisteredCommand {
    std::string_view name;
    bool carries_data;
};

// Every registered command, the fourteen shell commands first, then the editor commands the
// default key table names (data-carrying ones flagged).
const std::vector<RegisteredCommand>& registered_commands();

// Builds a registered command from its name and a JSON value: a command without data ignores
// the value; a data-carrying one fails with "<name> cannot be built from JSON"; an unknown
// name fails with "unknown command <name>".
common::Result<Command> build_command(std::string_view name, const nlohmann::json& value);

}  // namespace shell::keymap
