#pragma once
// The editor's edits of the shown tab made in one go, each one step: copy and cut, fills, the
// automatic corrections, turning the picture, new fill layers, a layer's opacity and the Red eye
// tool's repair. UI thread only.
#include <cstdint>
#include <string>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

// Copy (false, false), Cut (true, false), Copy Merged (false, true) of the selected pixels of
// the shown tab; Cut then clears them on the active layer as the step "Cut".
void copy_selection(Editor& editor, bool cut, bool merged);
// Fills the selection (the whole layer without one) of the active layer, or of its mask while
// the mask is edited, as the step "Fill"; source 5 fills from the surroundings.
void fill_selection(Editor& editor, FillSource source, float opacity);
// Adds the correction's adjustment layers above the active layer in one step, with a toast whose
// "Undo" takes the step back.
void auto_adjust(Editor& editor, AutoCorrection correction);
// Turns the whole picture of the shown tab (0 clockwise, 1 counter-clockwise, 2 half, 3 mirror
// left to right, 4 top to bottom) as the step "Turn": the selection goes (undo brings it back)
// and layers lose their text and shape descriptions, which no longer match. Recorded first when
// an action is being recorded, with or without a picture.
void turn_picture(Editor& editor, std::uint8_t kind);
// A new fill layer above the active layer from the working colours, one step named as the
// layer: 0 solid colour, 1 gradient, 2 pattern (the checkerboard).
void new_fill_layer(Editor& editor, std::uint8_t kind);
void set_layer_opacity(Editor& editor, std::string label, std::uint32_t layer_id, float opacity);
// The Red eye tool's repair of `box` on the layer, as the step `label`.
void remove_red_eye(Editor& editor, std::string label, IntRect box, std::uint32_t layer_id);

}  // namespace corvel_app::editor
