#pragma once
// The inspector's rules without Qt: its tabs, the panel width and the edge drag, and the
// adjustment buttons of the Adjust tab with their groups in Simple and Advanced mode.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "corvel_app/editor/adjustments.h"

namespace corvel_app::editor::panels {

// The tabs every inspector has, in order; tabs added by other views follow them.
inline constexpr std::uint8_t inspector_adjust_tab = 0, inspector_layers_tab = 1,
                              inspector_history_tab = 2, inspector_fixed_tab_count = 3;

// The panel is never narrower or wider than this, whatever the preferences hold.
inline constexpr float panel_width_min = 260, panel_width_max = 560, panel_width_default = 304;
// The stored width kept within the limits; a width that is not a number reads as the default.
float clamp_panel_width(float stored);
// The width while the edge is dragged: the panel sits at the right edge, so moving left widens
// it.
float dragged_panel_width(float start_x, float start_width, float pointer_x);

// The tab a selection index stands for: indexes past the last tab choose the last one.
std::uint8_t inspector_tab_for(unsigned index, std::uint8_t tab_count);

// An adjustment button: its entry of the adjustment menu and the name in its element id
// ("adj-" + name).
struct AdjustmentButton {
    AdjustmentChoice choice;
    std::string_view name;
};
// All eighteen in menu order (the index is the entry).
std::span<const AdjustmentButton> adjustment_buttons();

// A group of buttons in the Adjust tab, with the entries shown in the current mode.
struct AdjustmentGroup {
    std::string_view title;  // localised
    std::vector<AdjustmentChoice> entries;
};
// Light, Colour, Effects; Simple mode keeps entries 0 to 5, 7 and 15 in their order, and a
// group left empty is dropped.
std::vector<AdjustmentGroup> adjustment_groups(bool advanced);

}  // namespace corvel_app::editor::panels
