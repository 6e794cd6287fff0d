#pragma once
// What the commands keep between calls: the filter Repeat Filter runs again and the step jobs
// the commands start. The hub holds it for the commands and hands it to them, so it carries no
// field only the commands read. No view shows what it keeps, so its setter announces nothing.
// UI thread only.
#include <memory>
#include <optional>
#include <utility>

#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {
class StepJobsEditing;
namespace tasks {
class StepJobs;
}
}  // namespace corvel_app::editor

namespace corvel_app::editor::commands {

class CommandsState {
  public:
    // The filter applied last (set by the filter sheet and the assistants' tool); none: Repeat
    // Filter does nothing.
    const std::optional<actions::AnyFilter>& last_filter() const { return last_filter_; }
    void set_last_filter(actions::AnyFilter filter) { last_filter_ = std::move(filter); }
    // The commands' step jobs, made at the first call on `executor` with `host` (the hub's
    // step jobs road, held weakly); later calls return the same jobs.
    tasks::StepJobs& step_jobs(std::weak_ptr<StepJobsEditing> host, ExecutorPort& executor);

  private:
    std::optional<actions::AnyFilter> last_filter_;
    // Type-erased so the hub, which holds this, needs none of the jobs' library.
    std::shared_ptr<void> jobs_;
};

}  // namespace corvel_app::editor::commands
