#pragma once
// The handlers of the file commands: each checks what its command needs (an active tab for
// Save, Save As and Place) and does nothing without it.
#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/files.h"

namespace corvel_app::editor::handlers {

void open_command(FilesPart& files);
// Saves the shown tab; nothing on the start screen.
void save_command(FilesPart& files, const DocumentTab* shown, bool save_as);
// Asks for files to place as layers of the shown picture.
void place_command(FilesPart& files);
// Asks whether to go back to the shown tab's file; nothing for a tab without one.
void revert_command(FilesPart& files, const DocumentTab* shown);
// A new tab "{name} copy" holding the shown picture, its history starting there.
void duplicate_command(CommandRoads& roads, std::string_view shown_name);
// Exports the shown picture as PNG through the save dialog.
void quick_export_png_command(FilesPart& files);

}  // namespace corvel_app::editor::handlers
