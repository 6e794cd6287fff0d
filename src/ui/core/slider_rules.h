#pragma once
// The slider's one value rule, shared by drags, keys, the reset button and the typed entry:
// snap to the step grid from the minimum, clamp into the range, report only a real change.
#include <functional>
#include <optional>
#include <string_view>

namespace ui {

// The smallest change a slider reports (the double epsilon).
inline constexpr double slider_epsilon = 2.220446049250313e-16;

// What every handler of one slider works from: the value on screen when it was attached.
struct SliderValueCell {
    std::function<void(double)> on_change;
    double min = 0;
    double max = 0;
    double step = 0;
    double value = 0;
};

// The value `set_value` would report for `candidate`, or none. The range must be ordered and
// not NaN; a NaN candidate reports nothing (std::clamp would turn it into a bound).
std::optional<double> slider_report(const SliderValueCell& cell, double candidate);
// Calls `on_change` with `slider_report`'s value when there is one and a callback is set.
void set_value(const SliderValueCell& cell, double candidate);

// The value under a pointer at `x` of a track laid out at [left, left + width).
double track_position_value(const SliderValueCell& cell, double x, double left, double width);

// The candidate of a key on the focused track ("left", "right", "up", "down", "home", "end";
// Shift makes a step ten steps); none for any other key, which the track leaves alone.
std::optional<double> slider_key_candidate(const SliderValueCell& cell, std::string_view key,
                                           bool shift);

// Where thumb and default tick stand, 0..1; both 0 unless max > min.
float slider_fraction(double value, double min, double max);

}  // namespace ui
