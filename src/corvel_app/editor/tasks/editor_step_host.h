#pragma once
// The editor as its step jobs see it: snapshots of a tab found by id, and the commit of a
// finished job onto that tab (a refusal shown as a sticky notice, a committed step redrawn on the
// shown tab, or only noted on a tab in the background).
#include <functional>
#include <memory>

#include "corvel_app/editor/step_jobs_editing.h"
#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks {

class EditorStepHost final : public StepJobHost {
  public:
    // `now` is the clock of the tabs' change times; the steady clock when unset.
    explicit EditorStepHost(std::weak_ptr<StepJobsEditing> editor,
                            std::function<Instant()> now = {})
        : editor_(std::move(editor)), now_(std::move(now)) {}

    std::optional<TabSnapshot> snapshot_tab(std::uint32_t tab_id) override;
    std::optional<std::uint64_t> tab_change_count(std::uint32_t tab_id) override;
    FinishAnswer finish_step_job(const std::string& label, StepResult result,
                                 std::uint64_t change_count, std::uint32_t tab_id) override;

  private:
    std::weak_ptr<StepJobsEditing> editor_;
    std::function<Instant()> now_;
};

}  // namespace corvel_app::editor::tasks
