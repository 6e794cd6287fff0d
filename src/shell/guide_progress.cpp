/*
 * Changes the running guide and reports it: notify_ follows each change, while redraw_ follows
 * only a stopped guide or a newly done step.
 */
#include "shell/guide_progress.h"

namespace shell {

void GuideProgress::set_active_guide(std::optional<RunningGuide> value) {
    // Stays true after a guide stops, which tells "none now" from "never started".
    present_ = true;
    guide_ = std::move(value);
    if (notify_) notify_();
}

void GuideProgress::clear_active_guide() {
    if (!guide_) return;
    set_active_guide(std::nullopt);
    if (redraw_) redraw_();
}

std::optional<std::string> GuideProgress::active_guide_key() const {
    if (!guide_) return std::nullopt;
    return guide_->key;
}

void GuideProgress::mark_guide_step_done(std::string_view key, std::string_view step) {
    if (!guide_ || guide_->key != key) return;
    if (guide_->done.contains(std::string(step))) return;
    guide_->done.insert(std::string(step));
    if (notify_) notify_();
    if (redraw_) redraw_();
}

}  // namespace shell
