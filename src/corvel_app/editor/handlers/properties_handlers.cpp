// The properties panel's own editor operations: remembering which of its sections are folded.
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/panels/properties.h"

namespace corvel_app::editor {

void Editor::toggle_panel_section_fold(std::uint32_t mask, bool open) {
    const auto change = [mask, open](shell::Preferences& p) {
        p.folded = panels::folded_after_toggle(p.folded, mask, open);
    };
    if (change_preferences)
        change_preferences(change);
    else
        change(preferences);
    redraw();
}

}  // namespace corvel_app::editor
