#include "canvas/view/view_state.h"

#include <chrono>
#include <cmath>

namespace canvas::view {

Affine Affine::inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-300) return {};
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

Affine view_matrix(const ViewTransform& t) {
    const double cs = t.zoom * std::cos(t.rotation);
    const double sn = t.zoom * std::sin(t.rotation);
    return {cs, sn, -sn, cs, t.pan_x, t.pan_y};
}

MonoTime mono_time(std::chrono::steady_clock::time_point at) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    const std::uint64_t n = ns > 0 ? std::uint64_t(ns) : 0;
    return {n / 1'000'000'000u, std::uint32_t(n % 1'000'000'000u)};
}

MonoTime mono_now() {
    return mono_time(std::chrono::steady_clock::now());
}

double normalize_rotation(double radians) {
    if (!std::isfinite(radians)) return 0;
    // remainder is exact and lands in [-pi, pi]; the open end goes over to pi, so that a half
    // turn reads the same whichever way it was reached.
    double r = std::remainder(radians, two_pi);
    if (r <= -pi) r += two_pi;
    if (r > pi) r = pi;
    return r;
}

}  // namespace canvas::view
