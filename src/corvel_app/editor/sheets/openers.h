#pragma once
// The openers of the adjustment, filter, refine edge, fill, colour, numeric and layer style
// sheets. Each checks what its command needs first and opens nothing when it fails.
#include <cstdint>

#include "corvel_app/editor/sheet_hosting.h"

namespace corvel_app::editor::sheets {

void open_adjustment_sheet(SheetHosting& editor, std::uint8_t choice);
void open_filter_sheet(SheetHosting& editor, std::uint8_t filter_kind);
// Refuses with "Select an area first." without a selection.
void open_refine_sheet(SheetHosting& editor);
// Opens also without a picture; Apply then does nothing.
void open_fill_sheet(SheetHosting& editor);
// `main`: the main colour chip ("fg-chip"); else the second colour chip ("bg-chip").
void open_color_sheet(SheetHosting& editor, bool main);
// The numeric entry sheet of a command (0 picture size … 10 move and turn by numbers); the
// selection changes refuse with "Select an area first." without a selection.
void open_num_sheet(SheetHosting& editor, std::uint8_t command);
// The layer style sheet of the active layer, its drop shadow on.
void open_style_sheet(SheetHosting& editor);

}  // namespace corvel_app::editor::sheets
