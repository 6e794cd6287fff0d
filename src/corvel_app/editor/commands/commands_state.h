#pragma once
// What the commands keep between calls: the filter Repeat Filter runs again and the step jobs
// the commands start. It lives in the hub's commands slot, made at the first use, so the hub
// carries no field only the commands read. UI thread only.
#include <memory>
#include <optional>

#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/commands_keeping.h"

namespace corvel_app::editor::commands {

struct CommandsState {
    // The filter applied last (set by the filter sheet and the assistants' tool); none: Repeat
    // Filter does nothing.
    std::optional<actions::AnyFilter> last_filter;
    // The commands' step jobs, made at their first use (command_step_jobs).
    std::shared_ptr<void> jobs;
};

// The editor's commands state, made at the first call.
CommandsState& commands_state(CommandsKeeping& hub);
// Read without making it: a fresh state's values when no command kept anything yet.
const CommandsState& commands_state(const CommandsKeeping& hub);

}  // namespace corvel_app::editor::commands
