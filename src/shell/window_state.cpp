/*
 * Converts the main window's placement to JSON text and back. Reading is all or nothing: one
 * missing, mistyped or out-of-range value discards the whole text, so a caller never gets a partly
 * filled state.
 */
#include "shell/window_state.h"

#include <cmath>
#include <limits>

#include "common/json.h"

namespace shell {

namespace {
std::optional<float> read_f32(const common::Json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_number()) return std::nullopt;
    // The test below is negated so that a NaN, which fails every comparison, is refused along with
    // values that are too large.
    double d = it->get<double>();
    // Out of the float range means not finite as the 32-bit value it is taken as.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return std::nullopt;
    return float(d);
}
}  // namespace

std::optional<WindowState> read_window_state(std::string_view text) {
    auto parsed = common::parse_json_strict(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const common::Json& root = *parsed;
    auto x = read_f32(root, "x"), y = read_f32(root, "y");
    auto w = read_f32(root, "width"), h = read_f32(root, "height");
    auto m = root.find("maximized");
    if (!x || !y || !w || !h || m == root.end() || !m->is_boolean()) return std::nullopt;
    // Both limits are inclusive, so 600 by 440 passes. The position has no limits beyond being
    // finite; negative x or y is accepted.
    if (*w < window_min_width || *w > window_max_side || *h < window_min_height ||
        *h > window_max_side)
        return std::nullopt;
    return WindowState{*x, *y, *w, *h, m->get<bool>()};
}

std::string write_window_state_json(const WindowState& s) {
    common::JsonWriter w;
    w.begin_object();
    w.key("x").f32(s.x).key("y").f32(s.y);
    w.key("width").f32(s.width).key("height").f32(s.height);
    w.key("maximized").boolean(s.maximized);
    w.end_object();
    return w.take();
}

}  // namespace shell
