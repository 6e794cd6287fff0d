#pragma once
// What the step jobs need of the hub when a job's snapshot is taken and its result comes back:
// the tabs by id, the one shown, and the two ends a finished job has (its refusal shown, its
// step noted), each announcing what it changed. The hub builds the one road that implements it
// and owns it; the jobs' host holds it weakly, so a job ending after the hub went finds nothing.
// UI thread only.
#include <cstdint>
#include <string>

#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

class StepJobsEditing {
  public:
    // None when the tab has closed.
    virtual DocumentTab* tab_by_id(std::uint32_t tab_id) = 0;
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // A stroke released just before and still finishing behind lands first, so a job's step
    // is laid over it (or found stale against it) and never under it.
    virtual void finish_released_stroke() = 0;
    // A job refused: `why` as a sticky notice of the file roads, and every view shown again.
    virtual void step_job_refused(std::string why) = 0;
    // A job's step went into tab `tab_id`: the shown tab drops its previews and redraws; a tab
    // behind it only changes the tab strip and the status (its "Edited" mark).
    virtual void step_job_committed(std::uint32_t tab_id) = 0;

    virtual ~StepJobsEditing() = default;
};

}  // namespace corvel_app::editor
