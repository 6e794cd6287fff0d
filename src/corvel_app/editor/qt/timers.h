#pragma once
// The editor's repeating timers on the Qt event loop: each tick runs on the UI thread, and
// dropping the handle stops the timer at once.
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor::qt {

class QtTimers final : public TimerPort {
  public:
    TimerHandle start_repeating(std::chrono::milliseconds period,
                                std::function<void()> tick) override;
};

}  // namespace corvel_app::editor::qt
