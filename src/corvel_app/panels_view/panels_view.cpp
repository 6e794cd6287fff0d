/*
 * Stateless arithmetic for the side panels; stored and dragged widths pass through one clamp, so
 * both obey the same limits.
 */
#include "corvel_app/panels_view/panels_view.h"

#include <algorithm>
#include <cmath>

namespace corvel_app::panels_view {

float clamp_panel_width(float stored) {
    // NaN would pass through min and max unchanged; infinities also become 304, not a limit.
    if (!std::isfinite(stored)) return panel_width_default;
    return std::min(std::max(stored, panel_width_min), panel_width_max);
}

float dragged_panel_width(float start_x, float start_width, float pointer_x) {
    // Pressed at 1000 with width 304, a pointer at 900 gives 404.
    return clamp_panel_width(start_x + start_width - pointer_x);
}

std::uint8_t inspector_tab_for(unsigned index, std::uint8_t tab_count) {
    // Zero tabs gives 0 here, because 0 - 1u would wrap.
    const unsigned last = tab_count == 0 ? 0 : tab_count - 1u;
    return std::uint8_t(std::min(index, last));
}

std::uint32_t folded_after_toggle(std::uint32_t folded, std::uint32_t mask, bool open) {
    return open ? folded & ~mask : folded | mask;
}

}  // namespace corvel_app::panels_view
