#pragma once
// A line for each phase a sheet's live preview goes through, to read where the time between a
// settings change and its result goes (which thread, what waits behind what). Made only when
// LUMARA_PREVIEW_TRACE names a file; without it a phase costs one load of a flag.
//
// A line: the request's number, the phase, milliseconds since the request was made, the
// milliseconds the phase took (0 for a moment), and the thread ("ui" or a number).
#include <chrono>
#include <cstdint>

namespace corvel_app::editor::tasks {

class PreviewTrace {
  public:
    using Clock = std::chrono::steady_clock;
    static bool on();
    // The request `request`, made at `made`, reached `phase` at `began` and held it until now.
    static void note(std::uint64_t request, Clock::time_point made, const char* phase,
                     Clock::time_point began);
    static void note(std::uint64_t request, Clock::time_point made, const char* phase) {
        if (on()) note(request, made, phase, Clock::now());
    }
    // The thread that notes as "ui" from now on.
    static void set_ui_thread();
};

}  // namespace corvel_app::editor::tasks
