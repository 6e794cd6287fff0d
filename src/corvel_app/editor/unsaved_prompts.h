#pragma once
// The prompts that stand between a tab with unsaved changes and its closing, or the program's
// quitting. UI thread only.
#include <cstdint>
#include <functional>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

// Asks whether to save the tab; `then` runs once it was saved or the user chose not to.
void prompt_save_changes(Editor& editor, std::uint32_t tab_id, std::function<void()> then);
// Asks for every tab with unsaved changes in turn, then runs `then` (the close or the quit).
// "Don’t Save" answers take effect only when the walk completes: a walk cancelled at a later
// prompt leaves every tab as it was, its changes and its recovery entry kept.
void prompt_unsaved_on_quit(Editor& editor, std::function<void()> then);

}  // namespace corvel_app::editor
