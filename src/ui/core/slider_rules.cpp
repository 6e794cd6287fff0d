#include "ui/core/slider_rules.h"

#include <cmath>

namespace ui {

std::optional<double> slider_report(const SliderValueCell& cell, double candidate) {
    if (cell.step > 0) {
        // std::round rounds halves away from zero.
        const double n = std::round((candidate - cell.min) / cell.step);
        candidate = cell.min + cell.step * n;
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
