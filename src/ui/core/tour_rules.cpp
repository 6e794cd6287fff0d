/*
 * Steps through a tour and computes, from plain rectangles, where its card and dimming go. start()
 * fills the list, next() and back() move within it, and going past the last step runs end(), which
 * keeps the list but makes the tour idle. The caller reports renders without an anchor and calls
 * next() itself when told to skip.
 */
#include "ui/core/tour_rules.h"

#include <algorithm>

namespace ui {

bool TourState::start(std::vector<TourStep> steps) {
    if (steps.empty()) return false;
    steps_ = std::move(steps);
    running_ = true;
    step_ = 0;
    misses_ = 0;
    return true;
}

std::optional<TourEvent> TourState::next() {
    if (!running_) return std::nullopt;
    if (step_ + 1 < steps_.size()) {
        ++step_;
        misses_ = 0;
        return std::nullopt;
    }
    return end(TourEvent::Finished);
}

bool TourState::back() {
    if (!running_ || step_ == 0) return false;
    --step_;
    misses_ = 0;
    return true;
}

std::optional<TourEvent> TourState::end(TourEvent why) {
    if (!running_) return std::nullopt;
    running_ = false;
    return why;
}

bool TourState::missed_anchor() {
    if (!running_) return false;
    if (++misses_ <= 3) return false;
    misses_ = 0;
    return true;
}

TourPoint place_tour_card(TourRect a, float W, float H) {
    constexpr float gap = 16, margin = 8;
    TourPoint p;
    // With W = 1000, an anchor at x = 100 and 50 wide puts the card at 166; at x = 700 it would
    // end at 1066, past 992, so it goes left to 384.
    if (a.x + a.w + gap + tour_card_width <= W - margin) {
        p = {a.x + a.w + gap, a.y};
    } else if (a.x - gap - tour_card_width >= margin) {
        p = {a.x - gap - tour_card_width, a.y};
    } else {
        p.left = a.x + a.w / 2 - tour_card_width / 2;
        p.top = a.y + a.h + gap + tour_card_height <= H ? a.y + a.h + gap
                                                        : a.y - gap - tour_card_height;
    }
    // In a window under 316 px wide the upper bound would fall below the lower, which std::clamp
    // does not allow; the inner max prevents that.
    p.left = std::clamp(p.left, margin, std::max(W - tour_card_width - margin, margin));
    p.top = std::clamp(p.top, margin, std::max(H - tour_card_height - margin, margin));
    return p;
}

std::array<TourRect, 4> tour_dimming_panels(TourRect a, float W, float H) {
    const auto pos = [](float v) { return std::max(v, 0.0f); };
    return {{
        {0, 0, pos(W), pos(a.y - 4)},
        {0, a.y + a.h + 4, pos(W), pos(H - (a.y + a.h + 4))},
        {0, a.y - 4, pos(a.x - 4), pos(a.h + 8)},
        {a.x + a.w + 4, a.y - 4, pos(W - (a.x + a.w + 4)), pos(a.h + 8)},
    }};
}

}  // namespace ui
