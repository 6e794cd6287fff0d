#pragma once
// The layers panel's row and control handlers. Each changes the shown tab's layer `id` as one
// step, refuses with "Choose a layer first." when the layer is gone, or does nothing without a
// tab. Sliders merge one drag per layer and control into one step. They need only the document
// editing of the hub (the group fold is the layer queue part's own). UI thread only; no Qt.
#include <cstdint>
#include <string>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::handlers {

void toggle_layer_visible(DocumentEditing& editor, std::uint32_t id);
void toggle_layer_lock(DocumentEditing& editor, std::uint32_t id);
// The first 200 characters of `name` become the layer's name.
void rename_layer(DocumentEditing& editor, std::uint32_t id, std::string name);
// The dragged layer lands directly above the target (upward) or below it, in the target's
// list; the same layer or a target inside the dragged group is refused.
void move_layer(DocumentEditing& editor, std::uint32_t dragged, std::uint32_t target, bool upward);
void set_layer_opacity_from_panel(DocumentEditing& editor, std::uint32_t id, float percent);
void set_layer_fill_opacity(DocumentEditing& editor, std::uint32_t id, float percent);
void set_layer_mix_mode(DocumentEditing& editor, std::uint32_t id, raster::BlendMode mode);
// Solid fill layers only: a stale id naming another kind is refused.
void set_solid_fill_colour(DocumentEditing& editor, std::uint32_t id, std::uint8_t r,
                           std::uint8_t g, std::uint8_t b);
// `last` false: the gradient's first stop; true: its last one.
void set_gradient_colour(DocumentEditing& editor, std::uint32_t id, bool last, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b);
void set_gradient_angle(DocumentEditing& editor, std::uint32_t id, float degrees);
void set_pattern_scale(DocumentEditing& editor, std::uint32_t id, float percent);
// Setting 1 the outline width, 2 the corner radius, 3 the number of sides.
void set_shape_setting(DocumentEditing& editor, std::uint32_t id, unsigned setting, float value);

}  // namespace corvel_app::editor::handlers
