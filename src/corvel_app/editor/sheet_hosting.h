#pragma once
// What the modal sheets need of the hub to be shown: the slot that holds the one open sheet, the
// tab and picture shown, the background executor, and the previews a sheet puts on the canvas in
// place of the tab's picture and selection. Each preview setter announces what it changed, so a
// sheet never tells the views by hand. The editor implements it. UI thread only.
#include <memory>
#include <optional>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor {

class Editor;
namespace sheets {
struct SheetsState;
}

class SheetHosting {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // What the canvas shows: the preview, else the tab's picture; none without a tab.
    virtual const raster::Document* shown_picture() const = 0;
    // Where a sheet's background work runs; none in a build without one.
    virtual ExecutorPort* executor() const = 0;
    // The sheets' own state (the sheet on show, its host's hook), made by the sheets.
    virtual std::shared_ptr<sheets::SheetsState>& sheets_slot() = 0;
    virtual const std::shared_ptr<sheets::SheetsState>& sheets_slot() const = 0;

    virtual bool preview_picture_shown() const = 0;
    virtual bool preview_selection_shown() const = 0;
    // The canvas shows `document` in place of the tab's picture (none: the tab's again); the
    // picture it replaces is freed in the background. Announces the picture, with the preview's
    // start, or its stop when one went.
    virtual void show_preview_picture(std::optional<raster::Document> document) = 0;
    // The canvas outlines `selection` in place of the tab's (none: the tab's again). Announces
    // the selection, with the preview's start, or its stop when one went.
    virtual void show_preview_selection(std::optional<Selection> selection) = 0;
    // The preview leaves without a word: the step or the close that follows announces.
    virtual void release_preview_picture() = 0;
    virtual void release_preview_selection() = 0;
    // Both previews go as a sheet closes: one change for the window (the sheet went) and for
    // how its preview ended (`kept`: it became a step).
    virtual void end_sheet_previews(bool kept) = 0;
    // The refusal as a sticky toast, every view shown again.
    virtual void refuse_sheet(ops::EditRefusal refusal) = 0;
    // The editor a sheet is bound to: its Apply runs the editor's own roads.
    virtual std::weak_ptr<Editor> sheet_editor() = 0;

    virtual ~SheetHosting() = default;
};

}  // namespace corvel_app::editor
