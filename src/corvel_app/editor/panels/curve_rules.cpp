/*
 * Carries a curve edit from the pointer to the drawn line. A window position becomes a curve
 * point, a press picks or adds a point in a cleaned list, a drag moves that point in a copy, and
 * the samples trace the result. No state is kept between calls, so the index a press returns holds
 * only for the list returned with it.
 */
#include "corvel_app/editor/panels/curve_rules.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/panels/adjust_settings.h"
#include "raster/adjust.h"

namespace corvel_app::editor::panels {
namespace {

float unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

records::CurvePoint curve_position(const CurveBounds& b, double px, double py) {
    // The floor of 1 keeps a box without size from dividing by zero. Nothing is clamped here: a
    // position outside the box gives values outside 0 to 1.
    const double x = (px - b.left) / std::max(b.width, 1.0);
    const double y = 1 - (py - b.top) / std::max(b.height, 1.0);
    return {float(x), float(y)};
}

CurvePress curve_press(const CurvePoints& points, records::CurvePoint at) {
    CurvePress r{normalize_curve_points(points), std::nullopt};
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        const double dx = double(r.points[i].x) - at.x, dy = double(r.points[i].y) - at.y;
        if (std::hypot(dx, dy) < curve_pick_distance) {
            r.picked = i;
            return r;
        }
    }
    const records::CurvePoint added{unit(at.x), unit(at.y)};
    r.points.push_back(added);
    r.points = normalize_curve_points(std::move(r.points));
    // Cleaning sorts and may drop points, so the new one has to be looked up again. Added at x
    // 0.305 after a kept point at 0.3, it is gone and picked stays empty.
    for (std::size_t i = 0; i < r.points.size(); ++i)
        if (std::fabs(r.points[i].x - added.x) <= 0.0001f && r.points[i].y == added.y) {
            r.picked = i;
            break;
        }
    return r;
}

std::optional<CurvePoints> curve_drag(const CurvePoints& live, std::size_t picked,
                                      records::CurvePoint to) {
    if (picked >= live.size()) return std::nullopt;
    CurvePoints points = live;
    records::CurvePoint& p = points[picked];
    if (picked > 0 && picked + 1 < points.size()) {
        // The stops use the cleaning's own spacing test, in f32, so a point stopped short of
        // its neighbour is never dropped when the list is cleaned again.
        const float prev = points[picked - 1].x, next = points[picked + 1].x;
        const float lo = prev + curve_point_spacing;
        // Between neighbours at 0.2 and 0.6 the point may move from about 0.21 to 0.59. Rounding
        // can leave hi a hair too near next, so it is stepped down float by float until the
        // spacing test passes.
        float hi = next - curve_point_spacing;
        while (hi > lo && !curve_points_apart(hi, next)) hi = std::nextafter(hi, lo);
        // Neighbours already too close (a list not cleaned): the point keeps its input.
        if (lo <= hi && curve_points_apart(hi, next)) {
            const float x = std::isfinite(to.x) ? to.x : p.x;
            p.x = x < lo ? lo : (x > hi ? hi : x);
        }
    }
    p.y = unit(to.y);
    return points;
}

std::vector<std::array<float, 2>> curve_samples(const CurvePoints& points) {
    const raster::Lut lut = raster::sample_curve_lut(raster::build_curve_spline(points));
    std::vector<std::array<float, 2>> out;
    out.reserve(curve_sample_count);
    for (unsigned k = 0; k < curve_sample_count; ++k) {
        // Divided by the count less one, so k = 64 gives exactly 1, the right end.
        const float x = float(k) / float(curve_sample_count - 1);
        out.push_back({x, lut.lookup(x)});
    }
    return out;
}

}  // namespace corvel_app::editor::panels
