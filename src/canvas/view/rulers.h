#pragma once
// The ticks of one canvas ruler, laid out from the view mapping: major ticks at least 64 view
// pixels apart on steps of 1, 2 or 5 times a power of ten, nine minor ticks between them.
#include <optional>
#include <string>
#include <vector>

namespace canvas::view {

struct RulerTick {
    std::optional<std::string> label;  // major ticks only: the picture coordinate
    double position = 0;               // logical pixels from the ruler's start
    bool major = false;
    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

// The ruler covers picture coordinates start ... start + units_per_pixel * length. Ascending
// positions, both ends included; empty for a degenerate ruler (units per pixel not finite and
// positive, start not finite, length not positive) and for more than 10,000 minor ticks.
std::vector<RulerTick> compute_ruler_ticks(double start, double units_per_pixel, double length);

}  // namespace canvas::view
