#pragma once
// The clipboard picture's encoding: the copied one-layer document as a PNG file.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::handlers {

// Sets the editor's encoder of clipboard pictures.
void install_clipboard_encoder(Editor& editor);

}  // namespace corvel_app::editor::handlers
