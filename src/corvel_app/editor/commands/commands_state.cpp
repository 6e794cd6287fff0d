// The commands' step jobs, made at their first use, so an editor whose commands never launched
// one holds none.
#include "corvel_app/editor/commands/commands_state.h"

#include "corvel_app/editor/tasks/editor_step_host.h"

namespace corvel_app::editor::commands {

namespace {

// The editor as its step jobs see it, and the jobs' lines, living as long as the editor.
struct Jobs {
    std::shared_ptr<tasks::EditorStepHost> host;
    tasks::StepJobs jobs;
    Jobs(std::weak_ptr<StepJobsEditing> editing, ExecutorPort& executor)
        : host(std::make_shared<tasks::EditorStepHost>(std::move(editing))), jobs(host, executor) {}
};

}  // namespace

tasks::StepJobs& CommandsState::step_jobs(std::weak_ptr<StepJobsEditing> host,
                                          ExecutorPort& executor) {
    if (!jobs_) jobs_ = std::make_shared<Jobs>(std::move(host), executor);
    return std::static_pointer_cast<Jobs>(jobs_)->jobs;
}

}  // namespace corvel_app::editor::commands
