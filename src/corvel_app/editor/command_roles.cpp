// The hub's side of the roles the commands, the panels and the AI tools reach it through. Each
// mutator makes its change and announces it once, saying what changed, so no caller has to
// remember which views to bring up to date.
#include "corvel_app/editor/editor.h"

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_tools.h"

namespace corvel_app::editor {

void Editor::swap_colours() {
    tool_state_.swap_colours();
    announce(ChangeKind::colours);
}

void Editor::default_colours() {
    tool_state_.default_colours();
    announce(ChangeKind::colours);
}

void Editor::open_file(const std::filesystem::path& path) {
    open_document_file(*this, path);
}

void Editor::place_file(const std::filesystem::path& path) {
    place_picture_file(*this, path);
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

void Editor::show_channel(std::optional<unsigned> channel) {
    TabView* view = shown_view();
    if (!view || view->viewed_channel == channel) return;
    view->viewed_channel = channel;
    shown_panels()->selected_saved_channel.reset();
    // The Channels list marks the channel shown.
    refresh_canvas(std::nullopt, ChangeKind::window);
}

void Editor::change_panels_view(
    const std::function<void(corvel_app::panels_view::PanelsView&)>& change) {
    change(panels_view_);
    announce(ChangeKind::window);
}

void Editor::commit_selection(std::string label, std::optional<Selection> selection) {
    // A command that changed nothing stays silent.
    replace_shown_selection(std::move(label), std::move(selection), false);
}

void Editor::replace_shown_selection(std::string label, std::optional<Selection> selection,
                                     bool announce_unchanged) {
    Tab* tab = current_tab();
    if (!tab) return;
    const std::uint64_t changes = tab->change_count;
    tab->replace_selection(std::move(label), std::move(selection), now());
    if (tab->change_count == changes && !announce_unchanged) return;
    preview_part_.document.reset();
    // The canvas shows the tab's own picture again, outlined anew; the history has a new row.
    refresh_canvas(std::nullopt, ChangeKind::selection | ChangeKind::window);
}

IntRect Editor::selection_area() const {
    return shown_picture_rect(*this);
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

bool Editor::quick_mask_shown() {
    const TabView* view = shown_view();
    return view && view->quick_mask;
}

void Editor::show_quick_mask(bool shown) {
    TabView* view = shown_view();
    if (!view || view->quick_mask == shown) return;
    view->quick_mask = shown;
    canvas_show_->quick_mask_overlay.reset();
    // The canvas shows the red overlay, or the picture without it; the status bar says which.
    refresh_canvas(std::nullopt, ChangeKind::window);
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
    export_document(*this, std::move(options), std::move(reply));
}

bool Editor::begin_subject_search(std::uint32_t tab_id) {
    bool& running = tab_work_.of(tab_id).subject_job_running;
    if (running) return false;
    running = true;
    return true;
}

std::weak_ptr<AiEditing> Editor::ai_editing_handle() {
    return std::shared_ptr<AiEditing>(shared_from_this());
}

}  // namespace corvel_app::editor
