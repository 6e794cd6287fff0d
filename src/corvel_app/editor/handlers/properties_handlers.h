#pragma once
// The properties panel's own editor operation: repainting a pattern fill in the working colours. UI
// thread only; no Qt.
#include <cstdint>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/preferences_editing.h"
#include "tools/tool_state.h"

namespace corvel_app::editor::handlers {

// A new tile of pattern `kind` (0 checkerboard, 1 stripes, 2 dots, 3 grid; others
// checkerboard) from the main and second colours of `colours` in the picture's mode becomes the
// pattern of fill layer `id`, its scale kept, as the step "Change fill". Any layer but a pattern
// fill is refused with "Choose a layer first.".
void set_fill_pattern(DocumentEditing& editor, const tools::ToolState& colours, std::uint32_t id,
                      std::uint8_t kind);

}  // namespace corvel_app::editor::handlers
