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

// The step a slider that shows `decimals` decimals snaps to: the declared step, or one unit of
// the last shown decimal where the declared step is coarser, so that every number the slider
// shows can be set (a step of 1 from a minimum of 0.1 reaches only 0.1, 1.1, 2.1 …, and never
// the 1 a reset asks for). A step of 0 or less (no snapping) stays as it is.
double slider_step(double step, unsigned decimals);

// The value `set_value` would report for `candidate`, or none. On a grid of decimal steps
// (0.1, 0.01 … from a minimum on that grid) the value is the decimal number itself, so a typed
// 1.3 is 1.3 and not 1.3000000000000003. The range must be ordered and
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
