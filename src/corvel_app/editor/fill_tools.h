#pragma once
// The canvas tools that paint or repair on one gesture: Fill, Erase similar colour, the colour
// picker, the Text click, and the commits of the Gradient, Shape and Patch drags. Qt-free; UI
// thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/gesture.h"
#include "corvel_app/ops/gradient.h"
#include "corvel_app/ops/refusal.h"
#include "records/layer_extra.h"

namespace corvel_app::editor {

class Editor;

// The working colours in the shown picture's colour mode (main, second); RGB without one.
std::pair<std::vector<float>, std::vector<float>> mode_colours(const Editor& editor);
// Commits a tool's change of `doc`, shows its refusal, or does nothing for an empty rect.
void commit_tool_edit(Editor& editor, std::string label, raster::Document doc,
                      const ops::EditResult<IntRect>& result);
void commit_gradient_drag(Editor& editor, std::string label, ops::GradientSpec spec);
void commit_patch_drag(Editor& editor, std::string label, const Selection& selection,
                       std::uint32_t layer_id, std::int32_t dx, std::int32_t dy);
// The region of colour similar to the clicked pixel (tolerance, contiguous, smooth edges).
std::optional<Selection> similar_colour_region(const Editor& editor, double x, double y);
void fill_at(Editor& editor, double x, double y);
void erase_similar_colour(Editor& editor, double x, double y);
void pick_colour_at(Editor& editor, double x, double y, bool main);
// A click of the Text tool: a visible text layer within 4 pixels of its drawn pixels is chosen
// for editing; elsewhere a new "Your text" layer starts at the point, one step.
void text_tool_click(Editor& editor, double x, double y);
// The Shapes tool's options as the spec of a new shape over the box (x1, y1)-(x2, y2).
records::ShapeSpec shape_from_options(const Editor& editor, double x1, double y1, double x2,
                                      double y2);
// A new shape layer above `above` (on top without one), made active, as one step.
void commit_shape_drag(Editor& editor, std::string label, records::ShapeSpec spec,
                       std::optional<std::uint32_t> above);

}  // namespace corvel_app::editor
