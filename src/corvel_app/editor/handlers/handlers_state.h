#pragma once
// What the handlers keep between calls: the navigator drag, the History tab's batch format, and
// the step jobs of played actions. It lives in the hub's handlers slot, made at the
// first use, so the hub carries no field only the handlers read. UI thread only.
#include <cstdint>
#include <memory>

namespace corvel_app::editor::handlers {

struct HandlersState {
    // On while a left-button drag that began on the navigator goes on.
    bool navigator_drag = false;
    // The batch run's output format chosen in the History tab, a `picture_io::ExportFormat` number.
    std::uint8_t batch_format = 0;
    // The play jobs, made at the first play.
    std::shared_ptr<void> action_jobs;
};

// The state in the hub's handlers slot (`Editor::handlers_part`), made at the first call.
HandlersState& state(std::shared_ptr<HandlersState>& slot);
// Read without making it: a fresh state's values when the handlers have not run yet.
const HandlersState& state(const std::shared_ptr<HandlersState>& slot);

}  // namespace corvel_app::editor::handlers
