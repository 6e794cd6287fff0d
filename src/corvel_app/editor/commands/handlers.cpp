/*
 * Gathers the menu groups' handlers into one table, built on the first request and shared by later
 * callers, and gives those handlers their background jobs, which the hub keeps between commands.
 */
#include "corvel_app/editor/commands/handlers.h"

#include "corvel_app/editor/commands/commands_state.h"

namespace corvel_app::editor::commands {

tasks::StepJobs& command_step_jobs(CommandRoads& roads) {
    // The executor is dereferenced unchecked, so callers must first make sure there is one.
    return roads.commands_keeping().step_jobs(roads.step_jobs_handle(), *roads.executor());
}

const std::vector<std::pair<std::string_view, Handler>>& command_handlers() {
    static const auto table = [] {
        std::vector<std::pair<std::string_view, Handler>> t;
        add_edit_handlers(t);
        add_layer_handlers(t);
        add_select_handlers(t);
        add_mask_handlers(t);
        add_image_handlers(t);
        add_view_handlers(t);
        // The start screen comes up over the open tabs, which stay open behind it.
        t.emplace_back(names::ShowStart,
                       [](const CommandContext& c, const Command&) { c.roads.return_to_start(); });
        return t;
    }();
    return table;
}

}  // namespace corvel_app::editor::commands
