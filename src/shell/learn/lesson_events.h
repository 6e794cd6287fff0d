#pragma once
// The application's running guide and the one entry through which editor operations tell it a
// step was done. Main thread only.
#include "shell/guide_progress.h"

#include <functional>
#include <string_view>

namespace shell::learn {

// The application-wide value the start screen's task cards start and the checklist draws.
shell::GuideProgress& lesson_progress();

// Marks the step named `step` ("select", "arrange", "spots" …) done in the running guide.
// Nothing happens when no guide runs or the step is already done; a name that is no step of the
// guide is recorded but changes no step of its checklist. Never fails.
void report_lesson_event(std::string_view step);

// Calls `changed` after every change of `lesson_progress()` (a guide started or stopped, a step
// marked) for as long as the returned watch lives. A watch may be dropped inside its call.
class LessonWatch {
  public:
    LessonWatch() = default;
    LessonWatch(LessonWatch&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    LessonWatch& operator=(LessonWatch&& other) noexcept;
    LessonWatch(const LessonWatch&) = delete;
    LessonWatch& operator=(const LessonWatch&) = delete;
    ~LessonWatch();

  private:
    friend LessonWatch watch_lesson_progress(std::function<void()> changed);
    explicit LessonWatch(unsigned id) : id_(id) {}
    unsigned id_ = 0;
};
[[nodiscard]] LessonWatch watch_lesson_progress(std::function<void()> changed);

}  // namespace shell::learn
