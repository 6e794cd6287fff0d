// The hub's side of the queued layer changes.
#include "corvel_app/editor/layer_queue_editing.h"

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void Editor::layer_op_queued() {
    announce(ChangeKind::window);
}

bool Editor::mask_editing() const {
    return active_tab && tab_panels_.of(tabs[*active_tab].id).mask_editing;
}

void Editor::set_mask_editing(bool on) {
    Tab* tab = current_tab();
    if (!tab) return;
    tab_panels_.of(tab->id).mask_editing = on;
    ChangeKinds changed = ChangeKind::window;
    if (on && !tool_is(tool_state_.tool(), tools::kind::paints)) {
        tool_state_.set_tool(Tool::brush);
        changed |= ChangeKind::tool;
    }
    announce(changed);
}

void Editor::select_plane(std::string label, Selection plane) {
    // The layer row that asked shows again also when the plane changes nothing.
    selection_paths_->replace_shown_selection(std::move(label), std::move(plane), true);
}

}  // namespace corvel_app::editor
