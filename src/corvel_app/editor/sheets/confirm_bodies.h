#pragma once
// What the sheets' confirm and cancel buttons do to the editor: a new picture, the export, the
// fill, a computed selection made the tab's, and the cancel that takes a preview off the canvas.
#include <cstdint>
#include <optional>
#include <string_view>

#include "corvel_app/editor/sheet_hosting.h"

namespace corvel_app::editor::sheets {

// A new picture in a new tab: background 0 white, 1 black, 2 see-through ("Layer 1"), 3 the
// second colour as it is now; `ppi` kept; the name cleaned (blank: "Untitled") and ".psd".
void create_from_new_sheet(SheetHosting& editor, std::uint8_t background, std::uint32_t width,
                           std::uint32_t height, double ppi, std::string_view name);
// The filter and style sheets' cancel: the previewed picture goes, the canvas redraws.
void cancel_sheet_preview(SheetHosting& editor);
void export_from_sheet(SheetHosting& editor, const ExportOptions& options);
// Fills the selected area of the active layer with `content` at `percent` opacity.
void fill_from_sheet(SheetHosting& editor, FillSource content, double percent);
// The previewed mask goes and the computed selection becomes the tab's as one step, "Select"
// (by colour) or "Refine edge".
void apply_colour_range_selection(SheetHosting& editor, std::optional<Selection> selection);
void apply_refined_selection(SheetHosting& editor, std::optional<Selection> selection);

}  // namespace corvel_app::editor::sheets
