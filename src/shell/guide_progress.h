#pragma once
// The guide that is running and the steps of it already done. Operations everywhere report
// the step they stand for; a report counts only for the running guide, and only once.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct GuideStep {
    std::string name;   // what operations report ("tone")
    std::string label;  // localised, shown by the checklist
};

struct RunningGuide {
    std::vector<GuideStep> steps;
    std::string key;
    std::string title;
    std::set<std::string> done;
};

// The application-wide value: absent until a guide first starts, then a running guide or none.
// Main thread only.
class GuideProgress {
  public:
    // `notify` tells the observers of the value; `redraw` asks every window to redraw.
    GuideProgress(std::function<void()> notify = {}, std::function<void()> redraw = {})
        : notify_(std::move(notify)), redraw_(std::move(redraw)) {}

    bool present() const { return present_; }
    const RunningGuide* running() const { return guide_ ? &*guide_ : nullptr; }

    // Replaces the value (a running guide, or none) and notifies the observers.
    void set_active_guide(std::optional<RunningGuide> value);
    // Stops a running guide and redraws; does nothing when none runs.
    void clear_active_guide();
    std::optional<std::string> active_guide_key() const;
    // Marks `step` done when `key` names the running guide and the step is not done yet.
    void mark_guide_step_done(std::string_view key, std::string_view step);

  private:
    std::function<void()> notify_, redraw_;
    bool present_ = false;
    std::optional<RunningGuide> guide_;
};

}  // namespace shell
