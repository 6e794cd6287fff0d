#pragma once
// Select Subject and Remove Background as commands: at once when the subject model is
// installed or cannot be had on this computer; otherwise after the download question, with the
// built-in method when the user declines and with the model once its download has arrived; a
// download that fails ends the command with its toast.
#include "corvel_app/editor/editor.h"
#include "shell/ml/store.h"

namespace corvel_app::editor::handlers {

void select_subject_command(Editor& editor, const shell::ml::WindowRef& window);
void remove_background_command(Editor& editor, const shell::ml::WindowRef& window);

}  // namespace corvel_app::editor::handlers
