// The navigator of the canvas area: a press or a drag in its small whole picture moves the view
// there. The canvas area draws it and hands over the pointer; the arithmetic lives here so that
// the press, the drag and the tests share one road.
#include "corvel_app/editor/handlers/navigator_handlers.h"

#include <algorithm>
#include <cmath>

namespace corvel_app::editor::handlers {

namespace {
// The navigator's picture sits this far inside the canvas's right and bottom edges (its frame's
// inset plus its inner spacing).
constexpr double navigator_edge = 18;
}  // namespace

void navigator_press(CanvasViewing& view, HandlersPart& handlers, double x, double y) {
    handlers.start_navigator_drag();
    centre_view_on_navigator_point(view, x, y);
}

void navigator_move(CanvasViewing& view, HandlersPart& handlers, double x, double y,
                    bool left_held) {
    if (handlers.navigator_dragging() && left_held)
        centre_view_on_navigator_point(view, x, y);
    else
        handlers.end_navigator_drag();
}

void navigator_release(HandlersPart& handlers) {
    handlers.end_navigator_drag();
}

void centre_view_on_navigator_point(CanvasViewing& view, double x, double y) {
    const DocumentTab* tab = view.current_tab();
    canvas::view::TileCanvas* canvas = view.tile_canvas();
    const auto& picture = view.panels_view_part().navigator_picture_size();
    if (!tab || !canvas || !*canvas->bounds || !picture) return;
    const auto [w, h] = *picture;
    if (!(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
    const canvas::view::CanvasBounds& b = **canvas->bounds;
    const double left = double(b.x) + b.width - navigator_edge - w;
    const double top = double(b.y) + b.height - navigator_edge - h;
    const double fx = std::clamp((x - left) / w, 0.0, 1.0);
    const double fy = std::clamp((y - top) / h, 0.0, 1.0);
    const raster::Document& doc = tab->document();
    view.move_canvas_view([&](canvas::view::TileCanvas& c) {
        c.center_on_picture_point(fx * doc.width, fy * doc.height);
    });
}

}  // namespace corvel_app::editor::handlers
