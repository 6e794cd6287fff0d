#pragma once
// The step executor of the app: background work on the background queue's own threads, the UI
// thread's half posted to the Qt event loop.
#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks::qt {

// One for the whole process, never destroyed, so a background task that ends while the program
// shuts down still finds it; UI-thread tasks posted once the application object is gone are
// dropped.
StepExecutor& app_executor();

}  // namespace corvel_app::editor::tasks::qt
