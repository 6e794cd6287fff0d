#pragma once
// The curve editor's rules on values: where a press lands in curve space, what it picks or
// adds, how a drag moves the picked point, and the samples the curve is drawn with. The curve
// is drawn from the same natural cubic spline the picture is adjusted with, so what the user
// sees is what the pixels get. No Qt.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "records/adjust/adjustment.h"

namespace corvel_app::editor::panels {

using CurvePoints = std::vector<records::CurvePoint>;

// Distance in curve space under which a press picks an existing point.
inline constexpr float curve_pick_distance = 0.05f;
// Samples drawn across the curve, both ends included.
inline constexpr unsigned curve_sample_count = 65;

struct CurveBounds {
    double left = 0, top = 0, width = 0, height = 0;
};

// A window position in curve space: x across from the left edge, y up from the bottom edge.
records::CurvePoint curve_position(const CurveBounds& bounds, double px, double py);

struct CurvePress {
    CurvePoints points;  // cleaned, with the new point when one was added
    // The point the drag moves; none when the cleaning dropped the new point (too close to a
    // neighbour, or past the sixteenth), so the drag moves nothing.
    std::optional<std::size_t> picked;
};

// A press at `at`: the first point within the pick distance, else a new point.
CurvePress curve_press(const CurvePoints& points, records::CurvePoint at);

// The picked point moved to `to`: the end points only up and down, the others kept far enough
// from both neighbours that cleaning keeps them. None when `picked` is not a point.
std::optional<CurvePoints> curve_drag(const CurvePoints& live, std::size_t picked,
                                      records::CurvePoint to);

// (x, y) samples at x = k / 64 of the curve the adjustment applies to `points` (cleaned).
std::vector<std::array<float, 2>> curve_samples(const CurvePoints& points);

}  // namespace corvel_app::editor::panels
