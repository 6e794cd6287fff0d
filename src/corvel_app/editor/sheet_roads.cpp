// The sheets host's canvas roads (the first look a sheet shows, the reductions it is drawn from).
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor {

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

std::shared_ptr<raster::LevelReductions> SheetsHost::sheet_stand_in(std::uint32_t level) {
    const DocumentTab* tab = editing_.current_tab();
    if (!tab || level == 0 || !canvas_show_.roads.first_looks_from_view_tiles) return nullptr;
    return view_stand_in(canvas_show_, tab->id, tab->document(), level);
}

}  // namespace corvel_app::editor
