#pragma once
// The handlers of the file commands: each checks what its command needs (an active tab for
// Save, Save As and Place) and does nothing without it.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::handlers {

void open_command(Editor& editor);
void save_command(Editor& editor, bool save_as);
// Asks for files to place as layers of the shown picture.
void place_command(Editor& editor);
// Asks whether to go back to the shown tab's file; nothing for a tab without one.
void revert_command(Editor& editor);
// A new tab "{name} copy" holding the shown picture, its history starting there.
void duplicate_command(Editor& editor);
// Exports the shown picture as PNG through the save dialog.
void quick_export_png_command(Editor& editor);

}  // namespace corvel_app::editor::handlers
