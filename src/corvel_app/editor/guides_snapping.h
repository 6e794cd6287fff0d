#pragma once
// Guides pulled from the rulers, and the snapping of dragged points and boxes to the guides, the
// grid and the picture's edges and centre lines. Qt-free; UI thread only.
#include <utility>
#include <vector>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;

// The canvas's zoom (1 without a canvas).
double canvas_zoom(const Editor& editor);
// The point moved to the nearest guide, grid line or picture edge within reach, when snapping
// is on.
PicturePoint snap_point(const Editor& editor, PicturePoint p);
// The correction that snaps a moved box's edges and centre lines.
std::pair<double, double> snap_box(const Editor& editor, const IntRect& box);
std::pair<double, double> snap_positions(const Editor& editor, const std::vector<double>& xs,
                                         const std::vector<double>& ys);
// Adds a guide at `position` rounded, as the step "Guide"; outside the picture nothing. An
// unreadable guide record is never rewritten: the guide is refused.
void add_guide(DocumentEditing& editor, bool vertical, double position);

}  // namespace corvel_app::editor
