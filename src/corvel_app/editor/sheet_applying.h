#pragma once
// What the confirm buttons of the new-picture, export, fill, select-by-colour and refine edge
// sheets need of the hub: a new picture's tab, the export road, the fill of the selected area and
// a selection made the tab's as one step. Each road announces its own change. The editor
// implements it. UI thread only.
#include <memory>
#include <optional>
#include <string>

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/layer_edit.h"
#include "raster/tile_pool.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

class SheetApplying {
  public:
    virtual DocumentTab* current_tab() = 0;
    // The main colour (`main`) or the second one, as it is now.
    virtual const tools::RgbColour& working_colour(bool main) const = 0;
    // The tiles a new picture is stored in.
    virtual std::shared_ptr<raster::TilePool> picture_tiles() const = 0;
    // `document` as a new active tab named `name`, its history the one step "Opened".
    virtual void add_new_picture(raster::Document document, std::string name) = 0;
    // The shown picture through the save dialog.
    virtual void export_picture(const ExportOptions& options) = 0;
    // The selected area of the active layer (all of it without a selection) filled.
    virtual void fill_selected_area(FillSource content, float opacity) = 0;
    // `selection` becomes the tab's as one step `label`.
    virtual void change_selection(std::string label, std::optional<Selection> selection) = 0;
    // The sheet's preview outline leaves without a word: the step that follows announces.
    virtual void release_preview_selection() = 0;

    virtual ~SheetApplying() = default;
};

}  // namespace corvel_app::editor
