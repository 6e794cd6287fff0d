/*
 * Turns pointer gestures, drag points and modifier keys into the plain numbers the canvas tools
 * work with, through functions that keep no state.
 */
#include "corvel_app/editor/gesture.h"

#include <cmath>

namespace corvel_app::editor {

std::uint8_t gesture_value(const PointerGesture& g) {
    if (const auto* t = std::get_if<TransformDrag>(&g)) return t->handle.kind;
    // Indexed by the order of PointerGesture's alternatives, so a LassoDrag gives 4; reordering
    // the variant changes the results.
    static constexpr std::uint8_t values[] = {0, 4, 5, 7, 8, 9, 15, 16};
    return values[g.index()];
}

std::array<double, 4> drag_rect_normalize(PicturePoint start, PicturePoint current, bool square,
                                          bool from_centre) {
    double dx = current.x - start.x, dy = current.y - start.y;
    if (square) {
        // The larger distance wins and each axis keeps its direction: (-30, 10) becomes (-30, 30).
        const double m = std::max(std::abs(dx), std::abs(dy));
        dx = dx < 0 ? -m : m;
        dy = dy < 0 ? -m : m;
    }
    double ax = start.x, ay = start.y, bx = start.x + dx, by = start.y + dy;
    if (from_centre) ax = start.x - dx, ay = start.y - dy;
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

std::uint8_t press_selection_mode(const Modifiers& m, std::uint8_t options_mode) {
    if (m.shift && m.alt) return 3;
    if (m.shift) return 1;
    if (m.alt) return 2;
    return options_mode;
}

std::int32_t round_offset(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);  // halves away from zero
    // Both limits are tested before the cast, which is undefined for values out of range.
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return std::int32_t(r);
}

}  // namespace corvel_app::editor
