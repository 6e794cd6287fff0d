#include "corvel_app/editor/tool_behaviours/strokes.h"

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

void PaintStrokes::press(const ToolContext& c, const ToolPress& p) {
    stroke_ = c.selection.quick_mask_shown()
                  ? c.tools.quick_mask_stroke_start(p.at, p.modifiers.alt)
                  : c.tools.begin_stroke(p.at, p.modifiers.alt);
}

// Each move lays the dabs and shows them itself: nothing more may be asked of a move here, as
// the brushes' speed on screen is measured by it.
void PaintStrokes::move(const ToolContext& c, PicturePoint at, const Modifiers&) {
    if (stroke_) c.tools.advance_stroke(*stroke_, {at.x, at.y, c.tools.pen_pressure()});
}

void PaintStrokes::release(const ToolContext& c, const Modifiers&) {
    if (stroke_) c.tools.release_stroke(std::move(stroke_));
}

std::unique_ptr<ToolBehaviour> make_stroke_behaviour() {
    return std::make_unique<PaintStrokes>();
}

}  // namespace corvel_app::editor
