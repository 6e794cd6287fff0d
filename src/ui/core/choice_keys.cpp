/*
 * Turns key names into a target index and works out the sizes that segmented controls and labels
 * need. The functions keep no state: the caller passes in the current index or measured widths and
 * applies the result itself. An empty result means the key was not used.
 */
#include "ui/core/choice_keys.h"

#include <algorithm>

namespace ui {

std::optional<std::size_t> nav_index_for_key(std::string_view key, std::size_t current,
                                             std::size_t count) {
    if (count == 0) return std::nullopt;
    std::size_t candidate = current;
    if (key == "left" || key == "up") {
        candidate = current == 0 ? 0 : current - 1;
    } else if (key == "right" || key == "down") {
        // Stops at the last index; the unchanged candidate then becomes "none" below.
        candidate = std::min(current + 1, count - 1);
    } else if (key == "home") {
        candidate = 0;
    } else if (key == "end") {
        candidate = count - 1;
    } else {
        return std::nullopt;
    }
    if (candidate == current) return std::nullopt;
    return candidate;
}

float segment_min_width(bool compact, bool has_icon, bool has_label) {
    // A roomy segment with icon and label needs 24 + 16 + 24 + 6 = 70.
    float w = 2 * (compact ? 9.0f : 12.0f);
    if (has_icon) w += 16;
    if (has_label) w += 24;
    if (has_icon && has_label) w += 6;
    return w;
}

float segment_track_min_width(std::span<const float> mins, bool wrap) {
    if (mins.empty()) return 4;
    if (wrap) return *std::max_element(mins.begin(), mins.end()) + 4;
    float sum = 0;
    for (float m : mins) sum += m;
    // Widths 48, 48 and 40 add up to 136; two gaps and the padding make 144.
    return sum + 2.0f * float(mins.size() - 1) + 4;
}

std::optional<std::size_t> swatch_target_for_key(std::string_view key,
                                                 std::optional<std::size_t> selected,
                                                 std::size_t count, std::size_t columns) {
    if (count == 0) return std::nullopt;
    const bool arrow = key == "left" || key == "right" || key == "up" || key == "down";
    if (!arrow) return std::nullopt;
    if (!selected) return 0;
    const std::size_t i = *selected;
    std::optional<std::size_t> target;
    // The guards on left and up keep the unsigned index from wrapping below zero.
    if (key == "left" && i > 0) target = i - 1;
    // Right runs on into the next row: with 3 columns, 2 leads to 3.
    if (key == "right") target = i + 1;
    if (key == "up" && columns > 0 && i >= columns) target = i - columns;
    if (key == "down") target = i + columns;
    // Drops moves past the last swatch: of 8 in 3 columns, down from 6 would be 9.
    if (target && *target >= count) return std::nullopt;
    return target;
}

FitFlags fit_label_flags(double text_width, double label_width, std::optional<float> hide_below) {
    FitFlags f;
    f.overflowing = text_width > label_width + 0.5;
    f.hidden = f.overflowing && hide_below && label_width < double(*hide_below);
    return f;
}

}  // namespace ui
