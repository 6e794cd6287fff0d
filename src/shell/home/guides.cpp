/*
 * Hands out the lesson code's progress object, so both sides share one state.
 */
#include "shell/home/guides.h"

#include "shell/learn/lesson_events.h"

namespace shell::home {

shell::GuideProgress& guide_progress() {
    return shell::learn::lesson_progress();
}

}  // namespace shell::home
