#pragma once
// Command values raised by keys, menus and buttons. A command is its full name ("shell::Quit",
// "corvel::OpenAdjustment") and, for the few that carry one, a number; two values are equal
// when both agree. Handlers recognise a command by its name.
#include <cstdint>
#include <optional>
#include <span>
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

// One entry of the action registry: a command name, whether it carries data (such a command is
// made only in code, never from JSON) and an optional one-line description.
struct RegisteredCommand {
    std::string_view name;
    bool carries_data = false;
    std::string_view documentation = {};
};

// Adds commands to the registry, in the order given, after those already there. Called at
// start-up before any key map or menu is built; a name registered twice is a programming error
// and ends the process.
void register_commands(std::span<const RegisteredCommand> commands);

// Every registered command: the fourteen shell commands first, then the others in the order
// they were registered.
std::vector<RegisteredCommand> registered_commands();

// Builds a registered command from its name and a JSON value: a command without data ignores
// the value; a data-carrying one fails with "<name> cannot be built from JSON"; an unknown
// name fails with "unknown command <name>".
common::Result<Command> build_command(std::string_view name, const nlohmann::json& value);

}  // namespace shell::keymap
