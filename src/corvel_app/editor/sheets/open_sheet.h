#pragma once
// The editor's side of the sheets: the one sheet on show, the previews it puts on the canvas,
// and the opening and closing of it. Every close takes the previews off the canvas, so nothing
// the user never confirmed stays on show. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/sheet_hosting.h"

namespace corvel_app::editor::sheets {

class Sheet;

// What the sheets keep on the editor; their hub slot holds it.
struct SheetsState {
    // The sheet on show, one at a time; none: no sheet. The window's sheet host opens its view.
    std::shared_ptr<Sheet> shown;
    // Called when a sheet opened or closed, and when the open one changed (set by the host).
    std::function<void()> changed;
    // The sheets' step jobs (Apply while a preview works), made at their first use.
    std::shared_ptr<void> jobs;
    // The installed font families, built at the first font sheet and kept for every later one.
    std::shared_ptr<const std::vector<std::string>> font_families;
};

// The editor's sheets state, made at the first call.
SheetsState& sheets_state(SheetHosting& editor);
// The sheet on show; none without one.
std::shared_ptr<Sheet> shown_sheet(const SheetHosting& editor);
// The host's hook: called when a sheet opened or closed, and when the open one changed.
void set_sheet_changed(SheetHosting& editor, std::function<void()> changed);

// Closes any open sheet, shows `sheet` and starts its first preview.
void open_sheet(SheetHosting& editor, std::shared_ptr<Sheet> sheet);
// Every close (the buttons, Escape, a click outside) drops the sheet and both previews.
void close_sheet(SheetHosting& editor);
// "sheet-ok" and "sheet-cancel": the sheet's handler, then the close.
void confirm_sheet(SheetHosting& editor);
void cancel_sheet(SheetHosting& editor);
void set_preview_override(SheetHosting& editor, std::optional<raster::Document> document);
void clear_preview_override(SheetHosting& editor);
// The canvas outlines `selection` instead of the tab's (none: the tab's again).
void set_preview_selection(SheetHosting& editor, std::optional<Selection> selection);
// Take the preview off the editor without a word (the step that follows announces); its tiles
// are freed on a background thread.
void release_preview_document(SheetHosting& editor);
void release_preview_selection(SheetHosting& editor);

}  // namespace corvel_app::editor::sheets
