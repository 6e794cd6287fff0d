// The hub's side of the tool options bar: each setter keeps its value and says what it changed.
#include "corvel_app/editor/tool_options_editing.h"

#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paths.h"

namespace corvel_app::editor {
namespace {

ToolBarButtons& buttons() {
    static ToolBarButtons run;
    return run;
}

}  // namespace

void install_tool_bar_buttons(ToolBarButtons run) {
    buttons() = std::move(run);
}

const ToolBarButtons& tool_bar_buttons() {
    return buttons();
}

void Editor::set_tool_settings(const tools::ToolSettings& settings, bool restyle_text) {
    tool_settings_ = settings;
    if (restyle_text) canvas_tools_part().text_style_pending = true;
    announce(ChangeKind::tool);
}

void Editor::set_crop_frame(const CropBox& box) {
    if (!canvas_tools_part().crop_box) return;
    canvas_tools_part().crop_box = box;
    // The options bar shows the frame's angle.
    announce(ChangeKind::overlay | ChangeKind::tool);
}

void Editor::set_transform_corners(const std::array<PicturePoint, 4>& quad, bool perspective) {
    if (!canvas_tools_part().transform) return;
    // A moved corner announces its preview; the fields and the frame follow here.
    canvas_tools_part_.set_transform_quad(quad, perspective);
    announce(ChangeKind::overlay | ChangeKind::tool);
}

void Editor::set_liquify_brush(std::uint8_t mode, float size, float strength) {
    if (!canvas_tools_part().liquify) return;
    canvas_tools_part().liquify->mode = mode;
    canvas_tools_part().liquify->brush_size = size;
    canvas_tools_part().liquify->strength = strength;
    // The brush outline on the canvas has the new size.
    announce(ChangeKind::tool);
}

void Editor::activate_tool(Tool tool) {
    canvas_tools_part_.select_tool(tool);
}

void Editor::store_active_tool(Tool tool) {
    tool_state_.set_tool(tool);
    announce(ChangeKind::tool | ChangeKind::window);
}

void Editor::drop_text_style_request() {
    canvas_tools_part().text_style_pending = false;
}

DocumentEditing& Editor::document_editing() {
    return *this;
}

bool Editor::has_path_outline() const {
    return selection_paths_->current_path_outline().has_value();
}

void Editor::run_tool_bar_button(std::string_view id) {
    if (const ToolBarButtons& run = buttons())
        run(ToolBarParts{canvas_tools_part_, *selection_paths_, changes_}, id);
}

}  // namespace corvel_app::editor
