#pragma once
// The handlers of the file commands: each checks what its command needs (an active tab for
// Save and Save As) and does nothing without it.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::handlers {

void open_command(Editor& editor);
void save_command(Editor& editor, bool save_as);

}  // namespace corvel_app::editor::handlers
