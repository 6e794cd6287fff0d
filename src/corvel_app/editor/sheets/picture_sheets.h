#pragma once
// The openers of the export, new-picture, select-by-colour, load-selection, palette, shortcut
// and font sheets. Each opens nothing when its command cannot run (export, select by colour and
// load selection need a shown picture).
#include "corvel_app/editor/sheet_hosting.h"

namespace corvel_app::editor::sheets {

void open_export_sheet(SheetHosting& editor);
void open_new_sheet(SheetHosting& editor);
void open_colour_range_sheet(SheetHosting& editor);
void open_load_selection_sheet(SheetHosting& editor);
void open_command_palette(SheetHosting& editor);
void open_shortcut_sheet(SheetHosting& editor);
void open_font_sheet(SheetHosting& editor);

}  // namespace corvel_app::editor::sheets
