#pragma once
// The editor's edits of the shown tab made in one go, each one step: copy and cut, fills, the
// automatic corrections, turning the picture, new fill layers and a layer's opacity. UI thread
// only.
#include <cstdint>
#include <string>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

// Copy (false, false), Cut (true, false), Copy Merged (false, true) of the selected pixels of
// the shown tab; Cut then clears them on the active layer as the step "Cut".
// The PNG goes to `clipboard` through the hooks' encoder; without either nothing is copied.
void copy_selection(DocumentEditing& editing, const EditorHooks& hooks, ClipboardPort* clipboard,
                    bool cut, bool merged);
// Fills the selection (the whole layer without one) of the active layer, or of its mask while
// the mask is edited, as the step "Fill"; source 5 fills from the surroundings, 0 and 1 from
// the working colours.
void fill_selection(DocumentEditing& editing, const tools::ToolState& colours, bool mask_editing,
                    FillSource source, float opacity);
// Adds the correction's adjustment layers above the active layer in one step, with a toast whose
// "Undo" runs `undo`.
void auto_adjust(DocumentEditing& editing, AutoCorrection correction, std::function<void()> undo);
// Turns the whole picture of the shown tab (0 clockwise, 1 counter-clockwise, 2 half, 3 mirror
// left to right, 4 top to bottom) as the step "Turn": the selection goes (undo brings it back)
// and layers lose their text and shape descriptions, which no longer match. Recorded first when
// an action is being recorded, with or without a picture. Then the picture is fitted through
// `roads`, animated unless the animations are off.
void turn_picture(DocumentEditing& editing, CommandRoads& roads, std::uint8_t kind);
// A new fill layer above the active layer from the working colours, one step named as the
// layer: 0 solid colour, 1 gradient, 2 pattern (the checkerboard).
void new_fill_layer(DocumentEditing& editing, const CanvasTools& tools, std::uint8_t kind);
void set_layer_opacity(DocumentEditing& editing, std::string label, std::uint32_t layer_id,
                       float opacity);

}  // namespace corvel_app::editor
