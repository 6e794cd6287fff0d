#pragma once
// Guides pulled from the rulers, and the snapping of dragged points and boxes to the guides, the
// grid and the picture's edges and centre lines. Qt-free; UI thread only.
#include <functional>
#include <utility>
#include <vector>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/gesture.h"
#include "shell/preferences.h"

namespace corvel_app::editor {

// The snapping of dragged points and boxes, read from the preferences of the moment (snap,
// guides, grid), the picture the canvas shows (`shown`: none without one) and the canvas's zoom.
// Built by the hub; it holds no state of its own.
class GuideSnapping {
  public:
    GuideSnapping(const shell::Preferences& preferences, const CanvasShowState& show,
                  std::function<const raster::Document*()> shown)
        : preferences_(preferences), show_(show), shown_(std::move(shown)) {}

    // The canvas's zoom (1 without a canvas).
    double canvas_zoom() const;
    // The point moved to the nearest guide, grid line or picture edge within reach, when
    // snapping is on.
    PicturePoint snap_point(PicturePoint p) const;
    // The correction that snaps a moved box's edges and centre lines.
    std::pair<double, double> snap_box(const IntRect& box) const;
    std::pair<double, double> snap_positions(const std::vector<double>& xs,
                                             const std::vector<double>& ys) const;

  private:
    const shell::Preferences& preferences_;
    const CanvasShowState& show_;
    std::function<const raster::Document*()> shown_;
};
// Adds a guide at `position` rounded, as the step "Guide"; outside the picture nothing. An
// unreadable guide record is never rewritten: the guide is refused.
void add_guide(DocumentEditing& editor, bool vertical, double position);

}  // namespace corvel_app::editor
