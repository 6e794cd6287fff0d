#pragma once
// The openers of the export, new-picture, select-by-colour, load-selection, palette, shortcut
// and font sheets. Each opens nothing when its command cannot run (export, select by colour and
// load selection need a shown picture).
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::sheets {

void open_export_sheet(Editor& editor);
void open_new_sheet(Editor& editor);
void open_colour_range_sheet(Editor& editor);
void open_load_selection_sheet(Editor& editor);
void open_command_palette(Editor& editor);
void open_shortcut_sheet(Editor& editor);
void open_font_sheet(Editor& editor);

}  // namespace corvel_app::editor::sheets
