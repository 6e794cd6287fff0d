#pragma once
// The guided tour of a window without Qt: its steps, where it stands, the rule that skips a
// step whose anchor cannot be found, and where the coach card goes beside an anchor.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct TourStep {
    std::string anchor;  // "rail", "tool: crop", "start-tasks" …
    std::string title;
    std::string body;
};

enum class TourEvent : std::uint8_t { Finished = 0, Skipped = 1 };

struct TourRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TourRect&) const = default;
};

class TourState {
  public:
    // An empty list changes nothing (a running tour goes on); otherwise the tour restarts.
    bool start(std::vector<TourStep> steps);
    // The next step, or the end (Finished) after the last one; nothing while idle.
    std::optional<TourEvent> next();
    // One step back; nothing on the first step or while idle.
    bool back();
    // Ends a running tour; nothing while idle.
    std::optional<TourEvent> end(TourEvent why);

    // One render that found no anchor for the current step: after three such renders in a row
    // the fourth skips the step (true: call next()).
    bool missed_anchor();

    bool running() const { return running_; }
    std::size_t step() const { return step_; }
    const std::vector<TourStep>& steps() const { return steps_; }
    const TourStep* current() const {
        return running_ && step_ < steps_.size() ? &steps_[step_] : nullptr;
    }
    bool on_last_step() const { return step_ + 1 >= steps_.size(); }

  private:
    bool running_ = false;
    std::size_t step_ = 0;
    std::vector<TourStep> steps_;
    std::uint8_t misses_ = 0;
};

inline constexpr float tour_card_width = 300;
inline constexpr float tour_card_height = 190;  // for placement only

// The card's top-left corner beside `anchor` in a window of `window_w` x `window_h`: right of
// the anchor, else left of it, else centred below it, else above; kept 8 px inside the window.
struct TourPoint {
    float left = 0, top = 0;
    bool operator==(const TourPoint&) const = default;
};
TourPoint place_tour_card(TourRect anchor, float window_w, float window_h);

// The four dimming panels around the anchor grown by 4: top, bottom, left, right.
std::array<TourRect, 4> tour_dimming_panels(TourRect anchor, float window_w, float window_h);

}  // namespace ui
