// The hub's side of the queued layer changes.
#include "corvel_app/editor/layer_queue_editing.h"

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/selection_tools.h"

namespace corvel_app::editor {

void Editor::layer_op_queued() {
    announce(ChangeKind::window);
}

bool Editor::mask_editing() const {
    return active_tab && tabs[*active_tab].mask_editing;
}

void Editor::set_mask_editing(bool on) {
    Tab* tab = current_tab();
    if (!tab) return;
    tab->mask_editing = on;
    ChangeKinds changed = ChangeKind::window;
    if (on && !tool_is(tool_state_.tool(), tools::kind::paints)) {
        tool_state_.set_tool(Tool::brush);
        changed |= ChangeKind::tool;
    }
    announce(changed);
}

void Editor::select_plane(std::string label, Selection plane) {
    Tab* tab = current_tab();
    if (!tab) return;
    tab->replace_selection(std::move(label), std::move(plane), now());
    preview_part_.document.reset();
    if (services_.canvas) services_.canvas->refresh(std::nullopt);
    announce(ChangeKind::picture | ChangeKind::selection | ChangeKind::window);
}

void Editor::change_selection(std::string label, std::optional<Selection> selection) {
    apply_selection_change(*this, std::move(label), std::move(selection));
}

void Editor::end_subject_search(std::uint32_t tab_id, bool result_follows) {
    if (Tab* tab = tab_by_id(tab_id)) tab->subject_job_running = false;
    // The controls that start a search show that it may start again.
    if (!result_follows) announce(ChangeKind::window);
}

SelectionEditing& Editor::selection_editing() {
    return *this;
}

}  // namespace corvel_app::editor
