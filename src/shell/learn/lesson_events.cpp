/*
 * Holds one guide progress for the whole process and fans its changes out to a list of watchers.
 * The progress object is built with notify_watchers as its callback, so a step reported here
 * reaches the watchers through it and not directly. Each LessonWatch stands for one list entry by
 * id and removes that entry when it is destroyed or assigned over.
 */
#include "shell/learn/lesson_events.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace shell::learn {
namespace {

struct Watcher {
    unsigned id;
    std::function<void()> changed;
};

std::vector<Watcher>& watchers() {
    static std::vector<Watcher> list;
    return list;
}

void notify_watchers() {
    // A copy, so that a watcher may add or drop watches (its own too) while being told.
    const std::vector<Watcher> now = watchers();
    for (const Watcher& w : now) {
        // Looked up afresh for each entry, because an earlier call may have dropped this watch and
        // what its function refers to.
        const auto& live = watchers();
        if (std::any_of(live.begin(), live.end(), [&](const Watcher& x) { return x.id == w.id; }))
            w.changed();
    }
}

void drop_watch(unsigned id) {
    // 0 marks an empty or moved-from watch; real ids start at 1.
    if (id == 0) return;
    std::erase_if(watchers(), [id](const Watcher& w) { return w.id == id; });
}

}  // namespace

shell::GuideProgress& lesson_progress() {
    static shell::GuideProgress progress(notify_watchers);
    return progress;
}

void report_lesson_event(std::string_view step) {
    shell::GuideProgress& progress = lesson_progress();
    const std::optional<std::string> key = progress.active_guide_key();
    if (!key) return;
    progress.mark_guide_step_done(*key, step);
}

LessonWatch& LessonWatch::operator=(LessonWatch&& other) noexcept {
    if (this != &other) {
        drop_watch(id_);
        // Leaving 0 behind keeps the other watch's destructor from dropping the entry now held
        // here.
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

LessonWatch::~LessonWatch() {
    drop_watch(id_);
}

LessonWatch watch_lesson_progress(std::function<void()> changed) {
    static unsigned next_id = 0;
    const unsigned id = ++next_id;
    watchers().push_back({id, std::move(changed)});
    return LessonWatch(id);
}

}  // namespace shell::learn
