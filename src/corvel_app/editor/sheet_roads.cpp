// The hub's side of the sheets: the sheets host it builds, the previews a sheet shows in place of
// the tab's picture and selection, and the roads its Apply takes. Every setter here announces
// what it changed.
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor {

namespace {
// The value leaves `slot` now; whatever only it held is freed where the background work runs,
// since freeing a large picture's tiles holds the UI thread for tens of milliseconds.
template <class T>
void release_in_background(ExecutorPort* executor, std::optional<T>& slot) {
    if (!slot) return;
    if (!executor) {
        slot.reset();
        return;
    }
    auto leaving = std::make_shared<std::optional<T>>(std::move(slot));
    slot.reset();
    executor->background([leaving] { leaving->reset(); });
}

// A preview came (`now`), or went without being kept (`had` and not `now`).
ChangeKinds preview_turn(bool had, bool now) {
    if (now) return ChangeKind::preview_start;
    return had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{};
}

// What a sheet's close announces beside the sheet going: how its preview ended.
ChangeKinds preview_end(bool kept, bool document, bool selection) {
    ChangeKinds k = ChangeKind::window;
    if (kept) k |= ChangeKind::preview_commit;
    if (document) k |= ChangeKind::picture;
    if (selection) k |= ChangeKind::selection;
    if (!kept && (document || selection)) k |= ChangeKind::preview_stop;
    return k;
}
}  // namespace

SheetsHost::SheetsHost(DocumentEditing& editing, SheetHosting& hub, ChangeSignal& changes,
                       CanvasShowState& canvas_show, const PerTab<TabView>& views)
    : editing_(editing), hub_(hub), changes_(changes), canvas_show_(canvas_show), views_(views) {}

// The sheet on show and the jobs go with the host, before the services it was built with.
SheetsHost::~SheetsHost() = default;

const canvas::view::TileCanvas* SheetsHost::shown_canvas() const {
    return canvas_show_.canvas;
}

std::uint32_t SheetsHost::sheet_look_level() const {
    return first_look_level(canvas_show_, editing_.current_tab());
}

void SheetsHost::show_sheet_look(raster::Document reduced, std::uint32_t level) {
    const DocumentTab* tab = editing_.current_tab();
    if (!tab) return;
    show_first_look(canvas_show_, changes_, *tab, views_.of(tab->id).viewed_channel,
                    std::move(reduced), level);
}

std::shared_ptr<raster::LevelReductions> SheetsHost::sheet_reductions(std::uint32_t tab_id) {
    return tab_reductions(canvas_show_, tab_id);
}

void Editor::release_preview_picture() {
    release_in_background(services_.executor, preview_part_.document);
}

void Editor::release_preview_selection() {
    if (!canvas_tools_part().preview_selection) return;
    release_in_background(services_.executor, canvas_tools_part().preview_selection);
    ++canvas_tools_part().preview_selection_serial;
}

bool Editor::preview_picture_shown() const {
    return preview_part_.document.has_value() || canvas_show_->sheet_look.has_value();
}

void Editor::show_preview_picture(std::optional<raster::Document> document) {
    const bool had = preview_picture_shown();
    canvas_refresh_->drop_first_look();
    release_preview_picture();
    preview_part_.document = std::move(document);
    refresh_canvas(std::nullopt, preview_turn(had, preview_part_.document.has_value()));
}

void Editor::show_preview_selection(std::optional<Selection> selection) {
    const bool had = canvas_tools_part().preview_selection.has_value();
    release_preview_selection();
    canvas_tools_part().preview_selection = std::move(selection);
    ++canvas_tools_part().preview_selection_serial;
    refresh_canvas(std::nullopt,
                   ChangeKinds(ChangeKind::selection) |
                       preview_turn(had, canvas_tools_part().preview_selection.has_value()));
}

void Editor::end_sheet_previews(bool kept) {
    const bool had_document = preview_picture_shown();
    const bool had_selection = canvas_tools_part().preview_selection.has_value();
    canvas_refresh_->drop_first_look();
    release_preview_picture();
    release_preview_selection();
    ++canvas_tools_part().preview_selection_serial;
    if (had_document || had_selection) hand_canvas_picture(std::nullopt);
    // One change for the close: the sheet, and the preview it took off the canvas or kept.
    changes_.announce(preview_end(kept, had_document, had_selection));
}

void Editor::set_working_colour(bool main, RgbColour colour) {
    tool_state_.set_colour(main, colour);
    changes_.announce(ChangeKind::colours);
}

void Editor::choose_text_font(std::string family) {
    tool_settings_.text_font = std::move(family);
    // The layers panel's next render restyles the active text layer with it.
    canvas_tools_part().text_style_pending = true;
    changes_.announce(ChangeKind::tool);
}

void Editor::add_new_picture(raster::Document document, std::string name) {
    add_document_tab(std::move(document), std::move(name), std::nullopt);
}

void Editor::export_picture(const ExportOptions& options) {
    files_part_->export_document(options);
}

void Editor::fill_selected_area(FillSource content, float opacity) {
    fill_selection(*this, tool_state_, mask_editing(), content, opacity);
}

}  // namespace corvel_app::editor
