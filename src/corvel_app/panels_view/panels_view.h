#pragma once
// The side panels' view state's records and rules: the inspector's tabs, the panel width and
// its edge drag, the text panel's text box. The state itself and its operations are the editor's
// panels view part (corvel_app/editor/panels_view_part.h). Qt-free.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace corvel_app::panels_view {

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
// The preferences' `folded` mask after the section bound to `mask` was opened (bit cleared) or
// folded (bit set).
std::uint32_t folded_after_toggle(std::uint32_t folded, std::uint32_t mask, bool open);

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

}  // namespace corvel_app::panels_view
