// The hub's side of the menus' commands: each road passes the command to the editor core's own
// code, which commits and announces its steps.
#include "corvel_app/editor/command_roads.h"

#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/layer_edit_ops.h"

namespace corvel_app::editor {

ClipboardPort* Editor::clipboard() const {
    return services_.clipboard;
}

void Editor::copy_to_clipboard(bool cut, bool merged) {
    copy_selection(*this, hooks_, services_.clipboard, cut, merged);
}

const tools::ToolState& Editor::active_tool_state() const {
    return tool_state_;
}

bool Editor::begin_layer_transform() {
    return canvas_tools_part_.begin_free_transform();
}

void Editor::add_fill_layer(std::uint8_t kind) {
    new_fill_layer(*this, canvas_tools_part_, kind);
}

void Editor::auto_correct(AutoCorrection correction) {
    // The undo function may be called after the editor has gone, so it holds a weak pointer and
    // then does nothing. It undoes the latest step at the time of the call, using the clock of
    // that moment.
    auto_adjust(*this, correction, [weak = weak_from_this()] {
        if (auto e = weak.lock()) e->undo_redo(true, e->now());
    });
}

void Editor::fit_picture_from(std::optional<Instant> start) {
    fit_on_screen(start);
}

void Editor::return_to_start() {
    show_start_screen();
}

std::weak_ptr<StepJobsEditing> Editor::step_jobs_handle() {
    return step_jobs_;
}

// shared_from_this needs the editor to be owned by a shared_ptr already and throws otherwise, so
// this cannot be called from the constructor. The shared pointer is temporary: the returned handle
// does not keep the editor alive.
std::weak_ptr<DocumentEditing> Editor::document_editing_handle() {
    return std::shared_ptr<DocumentEditing>(shared_from_this());
}

}  // namespace corvel_app::editor
