/*
 * Measures a row of items, flags the ones to leave out and caps two widths. overflow_layout()
 * starts with everything shown and asks overflow_total_width() again before each further flag,
 * stopping at the first set that fits. Nothing is remembered between calls.
 */
#include "ui/core/overflow_rules.h"

#include <algorithm>
#include <cmath>

namespace ui {

float overflow_total_width(const std::vector<std::optional<float>>& widths,
                           const std::vector<bool>& hidden, float gap) {
    float sum = 0;
    std::size_t shown = 0;
    bool any_hidden = false;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i < hidden.size() && hidden[i]) {
            any_hidden = true;
            continue;
        }
        sum += widths[i].value_or(0.0f);
        ++shown;
    }
    if (shown > 1) sum += gap * float(shown - 1);
    if (any_hidden) sum += gap + overflow_more_width;
    return sum;
}

bool OverflowLayout::more_button() const {
    return std::find(hidden.begin(), hidden.end(), true) != hidden.end();
}

OverflowLayout overflow_layout(const OverflowRules& r) {
    OverflowLayout out;
    const std::size_t n = r.widths.size();
    out.hidden.assign(n, false);
    if (!r.available) return out;
    const float limit = *r.available + 0.5f;
    // With three hideable items of 100, a gap of 8 and 250 available, the full row needs 316;
    // hiding one gives 208 + 36 = 244, and the loop stops.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = r.hide_from_end ? n - 1 - k : k;
        if (overflow_total_width(r.widths, out.hidden, r.gap) <= limit) break;
        if (i < r.hideable.size() && r.hideable[i]) out.hidden[i] = true;
    }
    // Measured once more, since the loop checks before it hides and so never sees the effect of
    // its last step.
    out.overflows = overflow_total_width(r.widths, out.hidden, r.gap) > limit;
    return out;
}

float title_overflow_max_width(float viewport_width) {
    // std::max would hand a NaN straight back, so it is caught first.
    if (std::isnan(viewport_width)) return 0;
    return std::max(viewport_width - 144.0f, 0.0f);
}

float overflow_panel_max_width(float viewport_width) {
    if (std::isnan(viewport_width)) return 560;
    return std::clamp(viewport_width - 32.0f, 0.0f, 560.0f);
}

std::vector<bool> overflow_panel_keeps(const std::vector<bool>& hidden,
                                       const std::vector<bool>& present) {
    std::vector<bool> keep(present.size(), false);
    for (std::size_t i = 0; i < present.size(); ++i)
        keep[i] = i < hidden.size() && hidden[i] && present[i];
    return keep;
}

}  // namespace ui
