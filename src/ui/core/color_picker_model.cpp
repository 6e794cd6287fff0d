/*
 * Keeps the colour as hue, saturation and brightness, which pointer drags, hex text and the number
 * rows all write to. A press sets the drag target and then takes the same path as a move, so a
 * click alone already changes the colour.
 */
#include "ui/core/color_picker_model.h"

#include <algorithm>
#include <cmath>

#include "ui/core/recent_colors.h"

namespace ui {
namespace {
float clamp01(double v) {
    // std::clamp would hand NaN back, since its comparisons are all false.
    if (std::isnan(v)) return 0.0f;
    return float(std::clamp(v, 0.0, 1.0));
}
}  // namespace

void ColorPickerModel::open_with(Rgb c) {
    open_ = true;
    set_rgb(c);
}

void ColorPickerModel::close() {
    open_ = false;
    drag_ = DragTarget::Idle;
}

void ColorPickerModel::set_rgb(Rgb c) {
    hsb_ = rgb_to_hsb(c);
}

void ColorPickerModel::begin_drag(DragTarget target, double px, double py,
                                  std::optional<Bounds> bounds) {
    drag_ = target;
    drag_to(px, py, bounds);
}

void ColorPickerModel::drag_to(double px, double py, std::optional<Bounds> b) {
    if (drag_ == DragTarget::Idle || !b) return;
    // The floor of 1 avoids dividing by a zero width.
    const float x = clamp01((px - b->x) / std::max(b->width, 1.0));
    if (drag_ == DragTarget::Field) {
        hsb_.saturation = x;
        // The pointer's y grows downwards, so the top edge is full brightness.
        hsb_.brightness = 1.0f - clamp01((py - b->y) / std::max(b->height, 1.0));
    } else {
        // The right end stays just short of a full turn, so the strip's end is not red again.
        hsb_.hue = std::min(x, 0.999f);
    }
}

bool ColorPickerModel::take_hex_text(std::string_view text) {
    const auto c = parse_hex_digits(text);
    // Reloading the same colour would lose state: a grey comes back from rgb_to_hsb with hue 0.
    if (!c || *c == color()) return false;
    set_rgb(*c);
    return true;
}

void ColorPickerModel::clamp_all() {
    hsb_.hue = clamp01(hsb_.hue);
    hsb_.saturation = clamp01(hsb_.saturation);
    hsb_.brightness = clamp01(hsb_.brightness);
}

void ColorPickerModel::set_hue_degrees(double v) {
    clamp_all();
    // 180 degrees is stored as 0.5.
    hsb_.hue = clamp01(v / 360.0);
}

void ColorPickerModel::set_saturation_percent(double v) {
    clamp_all();
    hsb_.saturation = clamp01(v / 100.0);
}

void ColorPickerModel::set_brightness_percent(double v) {
    clamp_all();
    hsb_.brightness = clamp01(v / 100.0);
}

Rgb ColorPickerModel::apply() {
    const Rgb c = color();
    close();
    push_recent_color(c);
    return c;
}

}  // namespace ui
