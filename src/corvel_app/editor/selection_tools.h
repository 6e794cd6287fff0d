#pragma once
// The selection tools' shapes turned into the shown tab's selection, one step each: the
// marquees, the lasso, the magic wand and the Point-to-point corners. Qt-free; UI thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;

// The picture rectangle of the document on show; empty without one.
IntRect shown_picture_rect(const Editor& editor);
// Every change of the selection: one step through the tab; none removes the selection.
void apply_selection_change(Editor& editor, std::string label, std::optional<Selection> selection);
// Combines a new shape with the selection by `mode` (feathered for the marquee, lasso and
// polygon tools) and applies it as "Select".
void commit_selection(Editor& editor, Selection shape, std::uint8_t mode);
void wand_select_at(Editor& editor, PicturePoint at, std::uint8_t mode);
void add_polygon_point(Editor& editor, PicturePoint at, bool double_click);
void close_polygon_selection(Editor& editor);

}  // namespace corvel_app::editor
