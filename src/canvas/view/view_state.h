#pragma once
// The canvas's view of a picture as a plain value: where the picture is shown (pan, zoom,
// rotation), the view's size and scale factor, the zoom limits and a running view animation.
// A document tab keeps a copy of it while another tab is shown, so it holds no pointers.
//
// View coordinates are logical pixels from the canvas element's top-left corner, y downwards;
// picture coordinates are picture pixels from the picture's top-left corner. A picture point p
// is shown at pan + zoom * R(rotation) * p, and a positive rotation turns the picture clockwise
// on screen.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace canvas::view {

inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = 6.283185307179586;

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A box in picture or view coordinates; left <= right and top <= bottom when it is not empty.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The identity when the matrix cannot be inverted (|det| < 1e-300, or det not finite):
    // a degenerate view then maps points to themselves instead of to infinities.
    Affine inverse() const;
    friend bool operator==(const Affine&, const Affine&) = default;
};

struct ViewTransform {
    double pan_x = 0, pan_y = 0;
    double zoom = 1;      // view pixels per picture pixel
    double rotation = 0;  // radians
    // Exact equality: a component that is not a number is never equal.
    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

// Scale by the zoom, rotate about the picture origin, then move by the pan.
Affine view_matrix(const ViewTransform& t);

// A monotonic instant, or a length of time on the monotonic clock.
struct MonoTime {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend auto operator<=>(const MonoTime&, const MonoTime&) = default;
};
struct MonoDuration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend auto operator<=>(const MonoDuration&, const MonoDuration&) = default;
};
// An instant of the steady clock that every start time is taken from, and the current one.
MonoTime mono_time(std::chrono::steady_clock::time_point at);
MonoTime mono_now();

enum class ViewAnimationKind : std::uint8_t { about_middle = 0, about_anchor = 1, idle = 2 };

// Control points of a cubic Bezier timing curve from (0, 0) to (1, 1).
struct Easing {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    friend bool operator==(const Easing&, const Easing&) = default;
};

// What every view change animates with: a quick ease-out, short enough that repeated zoom
// steps never feel queued.
inline constexpr Easing view_easing{0.2, 0.0, 0.0, 1.0};
inline constexpr MonoDuration view_duration{0, 160'000'000};

struct ViewAnimation {
    ViewAnimationKind kind = ViewAnimationKind::idle;
    Point anchor;  // the view point held still; about_anchor only
    MonoTime start;
    Easing easing = view_easing;
    MonoDuration duration = view_duration;
    ViewTransform from, to;
};

struct CanvasViewState {
    ViewAnimation animation;
    ViewTransform transform;
    double view_width = 1, view_height = 1;  // logical pixels, at least 1
    double scale_factor = 1;                 // device pixels per logical pixel
    double min_zoom = 0.01, max_zoom = 128;
};

// The zoom steps of Zoom In and Zoom Out, ascending. The decimals are the values themselves.
inline constexpr std::array<double, 26> zoom_presets{
    0.01, 0.02, 0.03, 0.05, 0.0833, 0.125, 0.1667, 0.25, 0.3333, 0.5, 0.6667, 1,  1.5,
    2,    3,    4,    6,    8,      12,    16,     24,   32,     48,  64,     96, 128};

// The same angle in (-pi, pi]; an angle that is not finite becomes 0.
double normalize_rotation(double radians);

}  // namespace canvas::view
