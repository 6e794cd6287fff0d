#pragma once
// The side panels' view state: which inspector tab shows and how many it has, whether the
// panels show, the Layers tab's page, the Learn panel, the edge drag in progress, the text
// panel's text box and the navigator's picture size. It is not part of any picture's history.
// Qt-free; the editor holds one (`Editor::panels_view`).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace corvel_app::panels_view {

// The inspector's edge while it is dragged.
struct PanelResize {
    float start_x = 0;      // the pointer's x in window pixels at the press
    float start_width = 0;  // the panel width then, within its limits
};

// The text panel's text box while it edits layer `layer_id`: made from the layer's text, then
// the source of the text until it is dropped (a history move, another layer), when the next
// render makes it again from the layer.
struct TextInput {
    std::uint32_t layer_id = 0;
    std::string text;
};
// Asks the panel to give the text box keyboard focus on its next render (one shot): with its
// whole text selected, so the first key typed replaces it (a new layer's placeholder), or with
// the caret after its last character, so a layer's own text is kept.
enum class TextBoxFocus : std::uint8_t { none, select_all, caret_at_end };

struct PanelsView {
    std::uint8_t side_panel_tab = 1;  // 0 Adjust, 1 Layers, 2 History
    bool panels_visible = true;
    std::uint8_t layers_view = 0;  // 0 Layers, 1 Channels, 2 Paths
    bool learn_panel_open = false;
    // How many tabs the inspector shows (its view sets it when a tab is added).
    std::uint8_t inspector_tab_count = 3;
    std::optional<PanelResize> panel_resize;  // present while the panel's edge is dragged

    std::optional<TextInput> text_input;
    TextBoxFocus focus_text_box = TextBoxFocus::none;
    // The navigator picture's width and height in window pixels while the canvas area shows
    // one; none: no navigator picture (not drawn yet, or the navigator is off).
    std::optional<std::pair<double, double>> navigator_picture_size;

    // The Layers tab's page as shown: a value past the three pages shows the layers.
    std::uint8_t layers_page() const;
};

}  // namespace corvel_app::panels_view
