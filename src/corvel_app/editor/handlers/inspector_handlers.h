#pragma once
// The inspector's adjustment buttons that add a layer directly (its tabs, the edge drag and the
// Learn panel are the panels' view state's, corvel_app/panels_view/panels_view.h). UI thread
// only; no Qt.
#include <cstdint>

#include "corvel_app/editor/document_editing.h"

namespace corvel_app::editor::handlers {

// The adjustment of menu entry `choice` (0 to 17) with its starting values as a new layer
// above the active layer, one step named by the entry; recorded while recording.
void add_adjustment_layer(DocumentEditing& editor, std::uint8_t choice);

}  // namespace corvel_app::editor::handlers
