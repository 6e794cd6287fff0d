// The commands' slot on the hub: filled at the first use, so an editor whose commands never kept
// anything holds nothing for them.
#include "corvel_app/editor/commands/commands_state.h"

namespace corvel_app::editor::commands {

CommandsState& commands_state(Editor& editor) {
    auto& part = editor.commands_part();
    if (!part) part = std::make_shared<CommandsState>();
    return *part;
}

const CommandsState& commands_state(const Editor& editor) {
    static const CommandsState fresh{};
    const auto& part = editor.commands_part();
    return part ? *part : fresh;
}

}  // namespace corvel_app::editor::commands
