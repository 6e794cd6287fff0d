#pragma once
// What moving the canvas's view needs of the hub: the tab shown, the canvas area's tile canvas,
// the panels' view state (where the navigator's picture is) and the move, which announces itself.
// The canvas view part implements it (editor/canvas_view_part.h); the navigator's handlers take
// this, so a test drives them with a canvas and no editor at all. UI thread only.
#include <functional>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/panels_view_part.h"

namespace corvel_app::editor {

class CanvasViewing {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // The canvas area's tile canvas while it lives; none before and after.
    virtual canvas::view::TileCanvas* tile_canvas() = 0;
    virtual const PanelsViewPart& panels_view_part() const = 0;
    // Runs `move` on the canvas area's tile canvas and announces the view; nothing while there
    // is none.
    virtual void move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) = 0;

    virtual ~CanvasViewing() = default;
};

}  // namespace corvel_app::editor
