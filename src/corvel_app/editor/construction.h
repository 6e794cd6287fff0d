#pragma once
// What the editor keeps up for its whole life besides its tabs: it follows the preferences and
// the window's light or dark look. UI thread only.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

// After every change of the preferences: the menus rebuilt (the language may have changed), the
// preferences read again, the tile budget set from memory_gb with memory above it given back,
// the whole canvas refreshed and the editor redrawn.
void on_preferences_changed(Editor& editor);
// The window turned light or dark: the canvas backdrop follows the theme.
void on_window_appearance_changed(Editor& editor);
// The editor's files part, reaching its tabs through the hub (editor_files.cpp).
std::shared_ptr<FilesPart> make_files_part(Editor& editor,
                                           std::vector<std::filesystem::path> recent_files);
// The menus' commands' and the assistants' roads into the hub (editor_roads.cpp).
std::unique_ptr<CommandRoads> make_command_roads(Editor& editor);
std::unique_ptr<AiEditing> make_ai_editing(Editor& editor);
// The one guard of the commit road and of the roads that leave the shown tab or change its
// history: a stroke released on the shown tab and still finishing behind lands first, so nothing
// is laid over a picture without it, nor does it lose its tab. The shown tab after it.
Editor::Tab* tab_after_released_stroke(Editor& editor);
// Every part's record of tab `id` goes: the tab closed, or `starts_over` with a fresh history (a
// revert), when the canvas keeps only the view it had of it and the history brush paints from
// the tab's picture as it now stands.
void forget_tab_records(Editor& editor, std::uint32_t id, bool starts_over);
// The services the hub builds its canvas tools with.
CanvasToolsServices canvas_tools_services(Editor& editor, CanvasShowState& show);
// The tab shown, read only, as the canvas's hand-over and the histogram read it.
std::unique_ptr<ShownTabReading> make_shown_tab_reading(const Editor& editor);
// The sheets host's road to the hub's previews, colours and roads (editor_sheets.cpp).
std::unique_ptr<SheetHosting> make_sheet_hosting(Editor& editor);

}  // namespace corvel_app::editor
