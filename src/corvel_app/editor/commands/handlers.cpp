#include "corvel_app/editor/commands/handlers.h"

#include "corvel_app/editor/commands/commands_state.h"

#include "corvel_app/editor/tasks/editor_step_host.h"

namespace corvel_app::editor::commands {

namespace {

// The editor as its step jobs see it, and the jobs' lines, living as long as the editor.
struct Jobs {
    std::shared_ptr<tasks::EditorStepHost> host;
    tasks::StepJobs jobs;
    explicit Jobs(CommandRoads& e)
        : host(std::make_shared<tasks::EditorStepHost>(e.step_jobs_handle())),
          jobs(host, *e.executor()) {}
};

}  // namespace

tasks::StepJobs& command_step_jobs(CommandRoads& roads) {
    std::shared_ptr<void>& jobs = commands_state(roads.commands_keeping()).jobs;
    if (!jobs) jobs = std::make_shared<Jobs>(roads);
    return std::static_pointer_cast<Jobs>(jobs)->jobs;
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
