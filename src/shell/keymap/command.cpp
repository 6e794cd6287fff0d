#include "shell/keymap/command.h"

namespace shell::keymap {

const std::vector<RegisteredCommand>& registered_commands() {
    namespace s = shell_commands;
    static const std::vector<RegisteredCommand> list = {
        {s::CheckForUpdates, false},
        {s::SetAppearance, true},
        {s::ContactSupport, false},
        {s::CloseDocument, false},
        {s::ToggleAiConnect, false},
        {s::AiConnectSettings, false},
        {s::Quit, false},
        {s::OpenSettings, false},
        {s::About, false},
        {s::Minimize, false},
        {s::ZoomWindow, false},
        {s::Hide, false},
        {s::HideOthers, false},
        {s::ShowAll, false},
        {"corvel::OpenAdjustment", true},
        {"corvel::OpenFilter", true},
        {"corvel::OpenRecent", true},
        {"corvel::ViewChannel", true},
    };
    return list;
}

common::Result<Command> build_command(std::string_view name, const nlohmann::json&) {
    for (const auto& r : registered_commands()) {
        if (r.name != name) continue;
        if (r.carries_data) return common::err(std::string(name) + " cannot be built from JSON");
        return command(name);
    }
    return common::err("unknown command " + std::string(name));
}

}  // namespace shell::keymap
