// The commands' slot on the hub: filled at the first use, so an editor whose commands never kept
// anything holds nothing for them.
#include "corvel_app/editor/commands/commands_state.h"

namespace corvel_app::editor::commands {

CommandsState& commands_state(CommandsKeeping& hub) {
    auto& part = hub.commands_part();
    if (!part) part = std::make_shared<CommandsState>();
    return *part;
}

const CommandsState& commands_state(const CommandsKeeping& hub) {
    static const CommandsState fresh{};
    const auto& part = hub.commands_part();
    return part ? *part : fresh;
}

}  // namespace corvel_app::editor::commands
