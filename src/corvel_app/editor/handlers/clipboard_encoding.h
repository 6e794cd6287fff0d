#pragma once
// The clipboard picture's encoding: the copied one-layer document as a PNG file.
#include "corvel_app/editor/editor_parts.h"

namespace corvel_app::editor::handlers {

// The encoder of clipboard pictures the program plugs into the editor
// (EditorParts::set_clipboard_encoder).
decltype(EditorHooks::encode_clipboard_png) clipboard_encoder();

}  // namespace corvel_app::editor::handlers
