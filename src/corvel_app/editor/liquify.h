#pragma once
// Liquify on the active pixel layer. Each dab reshapes a coarse mesh of displacements and renders
// its area in the background, one render at a time; apply commits "Liquify". Qt-free; UI thread
// only.
#include <cstdint>

#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;

// False when the shown tab has no active pixel layer.
bool begin_liquify(Editor& editor);
void liquify_dab(Editor& editor, PicturePoint p);
void start_liquify_preview(Editor& editor);
void finish_liquify_preview(Editor& editor, std::uint32_t liquify_id, IntRect rect,
                            raster::FloatBuffer pixels);
void apply_liquify(Editor& editor);
void cancel_liquify(Editor& editor);
// Start over: a fresh mesh over the current picture.
void reset_liquify(Editor& editor);

}  // namespace corvel_app::editor
