#pragma once
// The clipboard picture's encoding: the copied one-layer document as a PNG file.
#include "corvel_app/editor/editor_parts.h"

namespace corvel_app::editor::handlers {

// Sets the editor's encoder of clipboard pictures.
void install_clipboard_encoder(EditorHooks& hooks);

}  // namespace corvel_app::editor::handlers
