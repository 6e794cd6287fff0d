#pragma once
// How a paint stroke is shown first on the canvas's live tiles, before its full-size pixels are
// made: as paint over the picture, or as the picture its full coverage would leave, mixed in by
// the coverage (paint_stroke_covered.cpp). For the stroke roads of paint_stroke.cpp.
#include <memory>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

// The painted layer or one of its groups is hidden: the paint cannot be seen.
bool hidden_on_path(const raster::Document& d, std::uint32_t id);
// A big round dab of normal paint or the eraser, with the canvas there and nothing else shown:
// the stroke is shown at the canvas's level first, as paint over the picture when it paints the
// topmost layer whole, as the picture covered by the stroke where the picture is affine in it.
// None for any other stroke, which lays its dabs at full size on the spot. The covered tiles
// made ahead are those around `press`.
std::unique_ptr<ShownFirst> shown_first_for(Editor& e, const Editor::Tab& tab, const BrushStroke& s,
                                            PicturePoint press);
// Starts making the covered pictures of the tiles around the press on the workers, nearest
// first; nothing for a stroke shown as paint over all.
void start_covered_ahead(const ShownFirst& shown);

}  // namespace corvel_app::editor
