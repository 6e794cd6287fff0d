#pragma once
// The element ids (objectName) set by the editor's view, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::qt::ids {

// The canvas area.
inline constexpr const char* canvas_area[] = {"canvas", "navigator"};
// The questions and the file dialogs.
inline constexpr const char* prompts_and_dialogs[] = {"editor-prompt", "open-dialog", "save-dialog",
                                                      "folder-dialog", "prompt-answer-<n>"};

// EditorView: the editor, and the start screen it shows in place of a picture.
inline constexpr const char* editor_view[] = {"editor", "start-screen"};
}  // namespace corvel_app::editor::qt::ids
