#include "ui/core/slider_rules.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr unsigned max_step_decimals = 9;

double power_of_ten(unsigned p) {
    double v = 1;
    for (unsigned i = 0; i < p; ++i) v *= 10;
    return v;
}

// p when the step is 10^-p (p up to 9) and the minimum lies on that grid, else none.
std::optional<unsigned> decimal_grid(double step, double min) {
    if (!(step > 0) || step > 1) return std::nullopt;
    const double p = std::round(-std::log10(step));
    if (!(p >= 0 && p <= max_step_decimals)) return std::nullopt;
    const double scale = power_of_ten(unsigned(p));
    if (!(std::fabs(step * scale - 1) < 1e-9)) return std::nullopt;
    // A minimum held as a 32-bit float (0.1f) is on the grid within its own precision.
    const double m = min * scale;
    if (!(std::fabs(m - std::round(m)) < 1e-6 * std::fmax(1.0, std::fabs(m)))) return std::nullopt;
    return unsigned(p);
}

}  // namespace

double slider_step(double step, unsigned decimals) {
    if (!(step > 0) || decimals == 0) return step;
    const double unit = 1 / power_of_ten(std::min(decimals, max_step_decimals));
    return step > unit ? unit : step;
}

std::optional<double> slider_report(const SliderValueCell& cell, double candidate) {
    if (cell.step > 0) {
        // std::round rounds halves away from zero.
        const double n = std::round((candidate - cell.min) / cell.step);
        candidate = cell.min + cell.step * n;
        // k / 10^p is the double nearest the decimal, as typing it would give.
        if (const auto p = decimal_grid(cell.step, cell.min)) {
            const double scale = power_of_ten(*p);
            candidate = std::round(candidate * scale) / scale;
        }
    }
    if (std::isnan(candidate)) return std::nullopt;
    if (candidate > cell.max) candidate = cell.max;
    if (candidate < cell.min) candidate = cell.min;
    if (!(std::fabs(candidate - cell.value) > slider_epsilon)) return std::nullopt;
    return candidate;
}

void set_value(const SliderValueCell& cell, double candidate) {
    if (!cell.on_change) return;
    if (auto v = slider_report(cell, candidate)) cell.on_change(*v);
}

double track_position_value(const SliderValueCell& cell, double x, double left, double width) {
    float t = float((x - left) / std::fmax(width, 1.0));
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return cell.min + (cell.max - cell.min) * double(t);
}

std::optional<double> slider_key_candidate(const SliderValueCell& cell, std::string_view key,
                                           bool shift) {
    const double s = shift ? 10 * cell.step : cell.step;
    if (key == "up" || key == "right") return cell.value + s;
    if (key == "left" || key == "down") return cell.value - s;
    if (key == "home") return cell.min;
    if (key == "end") return cell.max;
    return std::nullopt;
}

float slider_fraction(double value, double min, double max) {
    if (!(max > min)) return 0.0f;
    const double f = (value - min) / (max - min);
    if (std::isnan(f)) return 0.0f;
    return float(f < 0 ? 0 : (f > 1 ? 1 : f));
}

}  // namespace ui
