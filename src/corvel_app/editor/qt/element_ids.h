#pragma once
// The element ids (objectName) set by the editor's view, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::qt::ids {

// The canvas area.
inline constexpr const char* canvas_area[] = {"canvas"};
// The questions and the file dialogs.
inline constexpr const char* prompts_and_dialogs[] = {"editor-prompt", "open-dialog", "save-dialog",
                                                      "folder-dialog"};

}  // namespace corvel_app::editor::qt::ids
