#pragma once
// The text properties panel's controls and a shape layer's colour chips. Each text control
// changes one field of the text layer `layer_id` of the shown tab and renders it again: the
// text (its first 20,000 characters, "Edit text"), the colour (a step of its own per choice),
// size, letter spacing, line height, and box width (below 8 none, at most 1,000,000), each
// "Text style" merged per layer and field within 0.6 s. A layer that is gone or holds no text
// is refused ("Choose a layer first."), a locked one ("The layer is locked. Unlock it in the
// Layers tab first."); nothing without a tab. UI thread only; no Qt.
#include <cstdint>
#include <string>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/layer_queue_part.h"

namespace corvel_app::editor::handlers {

void edit_layer_text(DocumentEditing& editor, std::uint32_t layer_id, std::string text);
void set_text_colour(DocumentEditing& editor, std::uint32_t layer_id, std::uint8_t r,
                     std::uint8_t g, std::uint8_t b);
void set_text_size(DocumentEditing& editor, std::uint32_t layer_id, double value);
void set_text_tracking(DocumentEditing& editor, std::uint32_t layer_id, double value);
void set_text_leading(DocumentEditing& editor, std::uint32_t layer_id, double value);
void set_text_box_width(DocumentEditing& editor, std::uint32_t layer_id, double value);
// A shape layer's colour chip: its fill (slot 0) or outline (any other slot) becomes the
// 8-bit colour, queued for the next pass over the pending layer changes ("Change shape"). The
// queue is the hub's layer queue part, drained by `apply_layer_ops` after the next frame.
void set_shape_colour(LayerQueuePart& queue, std::uint32_t layer_id, std::uint64_t slot,
                      std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace corvel_app::editor::handlers
