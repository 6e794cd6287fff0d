#pragma once
// The side panels' view state: which inspector tab shows and how many it has, whether the
// panels show, the Layers tab's page, the Learn panel, and the edge drag in progress. It is not
// part of any picture's history. Qt-free; the editor holds one (`Editor::panels_view`).
#include <cstdint>
#include <optional>

namespace corvel_app::editor::panels {

// The inspector's edge while it is dragged.
struct PanelResize {
    float start_x = 0;      // the pointer's x in window pixels at the press
    float start_width = 0;  // the panel width then, within its limits
};

struct PanelsView {
    std::uint8_t side_panel_tab = 1;  // 0 Adjust, 1 Layers, 2 History
    bool panels_visible = true;
    std::uint8_t layers_view = 0;  // 0 Layers, 1 Channels, 2 Paths
    bool learn_panel_open = false;
    // How many tabs the inspector shows (its view sets it when a tab is added).
    std::uint8_t inspector_tab_count = 3;
    std::optional<PanelResize> panel_resize;  // present while the panel's edge is dragged

    // The Layers tab's page as shown: a value past the three pages shows the layers.
    std::uint8_t layers_page() const;
};

}  // namespace corvel_app::editor::panels
