// The hub's side of the roles the commands, the panels and the AI tools reach it through. Each
// mutator makes its change and announces it once, saying what changed, so no caller has to
// remember which views to bring up to date.
#include "corvel_app/editor/editor.h"

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {

void Editor::swap_colours() {
    tool_state_.swap_colours();
    announce(ChangeKind::colours);
}

void Editor::default_colours() {
    tool_state_.default_colours();
    announce(ChangeKind::colours);
}

void Editor::move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) {
    canvas::view::TileCanvas* canvas = tile_canvas();
    if (!canvas) return;
    move(*canvas);
    announce(ChangeKind::view);
}

void Editor::flip_view_switch(bool shell::Preferences::*flag) {
    if (!hooks_.change_preferences) return;
    hooks_.change_preferences([flag](shell::Preferences& p) { p.*flag = !(p.*flag); });
    // The rulers, the grids and the guides are drawn over the picture; the navigator and the
    // View menu's checks are the window's.
    announce(ChangeKind::overlay | ChangeKind::window);
}

void Editor::dismiss_preview() {
    preview_part_.document.reset();
    refresh_canvas(std::nullopt);
}

void Editor::change_canvas_tools(const std::function<void(CanvasToolsState&)>& change) {
    change(canvas_tools_part_.held());
    announce(ChangeKind::overlay);
}

bool Editor::start_liquify() {
    // The picture's own announcement comes from the preview the start puts on show.
    if (!canvas_tools_part_.begin_liquify()) return false;
    announce(ChangeKind::tool | ChangeKind::overlay);
    return true;
}

void Editor::change_tool_settings(const std::function<void(tools::ToolSettings&)>& change) {
    change(tool_settings_);
    announce(ChangeKind::tool);
}

std::string Editor::shown_document_name() {
    const Tab* tab = current_tab();
    return tab ? tab->record.name : std::string();
}

bool Editor::shown_mask_edited() {
    return mask_editing();
}

std::pair<std::vector<float>, std::vector<float>> Editor::shown_mode_colours() const {
    return canvas_tools_part_.mode_colours();
}

void Editor::fit_picture_in_view() {
    const bool at_once = !services_.animations_off || services_.animations_off();
    fit_on_screen(at_once ? std::nullopt : std::optional<Instant>(now()));
}

void Editor::export_shown_picture(ExportOptions options, std::shared_ptr<ExportReply> reply) {
    files_part_->export_document(std::move(options), std::move(reply));
}

std::weak_ptr<AiEditing> Editor::ai_editing_handle() {
    return std::shared_ptr<AiEditing>(shared_from_this());
}

}  // namespace corvel_app::editor
