#pragma once
// The inspector's rules without Qt: the adjustment buttons of the Adjust tab with their groups
// in Simple and Advanced mode.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::editor::panels {

// The tabs, the panel width and the edge drag are the panels' view state's
// (corvel_app/panels_view/panels_view.h).
using corvel_app::panels_view::clamp_panel_width;
using corvel_app::panels_view::dragged_panel_width;
using corvel_app::panels_view::inspector_adjust_tab;
using corvel_app::panels_view::inspector_fixed_tab_count;
using corvel_app::panels_view::inspector_history_tab;
using corvel_app::panels_view::inspector_layers_tab;
using corvel_app::panels_view::inspector_tab_for;
using corvel_app::panels_view::panel_width_default;
using corvel_app::panels_view::panel_width_max;
using corvel_app::panels_view::panel_width_min;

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
