#pragma once
// The application's one running guide (main thread only): the start screen's task cards start
// it, its Escape ends it, the editor marks its steps through shell::learn::report_lesson_event.
#include "shell/guide_progress.h"

namespace shell::home {

shell::GuideProgress& guide_progress();

}  // namespace shell::home
