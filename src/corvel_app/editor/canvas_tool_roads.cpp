// The hub's side of the canvas's input: each road passes the press, the key or the Enter to the
// tool's own code in the editor core, which commits and announces its steps.
#include "corvel_app/editor/canvas_tool_roads.h"

#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor {

Tool Editor::active_tool() const {
    return tool_state_.tool();
}

bool Editor::animations_off() const {
    return services_.animations_off && services_.animations_off();
}

CanvasToolsState& Editor::canvas_input_state() {
    return canvas_tools_part_.held();
}

void Editor::canvas_input_shown() {
    announce(ChangeKind::overlay | ChangeKind::tool | ChangeKind::window);
}

void Editor::set_clone_source(std::pair<std::int32_t, std::int32_t> source) {
    tool_state_.set_clone_source(source);
}

void Editor::change_layer_opacity(std::string label, std::uint32_t layer_id, float opacity) {
    set_layer_opacity(*this, std::move(label), layer_id, opacity);
}

}  // namespace corvel_app::editor
