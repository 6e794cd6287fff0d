#pragma once
// The navigator of the canvas area: a press or a drag in its small whole picture moves the
// view there. Pointer positions are in window pixels. UI thread only; no Qt.
#include "corvel_app/editor/canvas_viewing.h"
#include "corvel_app/editor/handlers_part.h"

namespace corvel_app::editor::handlers {

// A left press starts the drag (kept by the handlers' part) and centres the view on the point
// under it; a move with the left button held centres it again, a move without it ends the drag,
// and so does the release.
void navigator_press(CanvasViewing& view, HandlersPart& handlers, double x, double y);
void navigator_move(CanvasViewing& view, HandlersPart& handlers, double x, double y,
                    bool left_held);
void navigator_release(HandlersPart& handlers);
// The navigator picture lies 18 px inside the canvas's bottom-right corner; the pointer's
// place in it, as fractions kept within 0 to 1, times the active tab's picture size is the
// point the view centres on. Nothing without a tab, a canvas or a navigator picture.
void centre_view_on_navigator_point(CanvasViewing& view, double x, double y);

}  // namespace corvel_app::editor::handlers
