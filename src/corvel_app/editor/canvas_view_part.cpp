#include "corvel_app/editor/canvas_view_part.h"

#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {

canvas::view::TileCanvas* CanvasViewPart::tile_canvas() {
    return show_.canvas;
}

void CanvasViewPart::move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) {
    canvas::view::TileCanvas* canvas = show_.canvas;
    if (!canvas) return;
    move(*canvas);
    changes_.announce(ChangeKind::view);
}

void CanvasViewPart::flip_view_switch(bool shell::Preferences::*flag) {
    if (!hooks_.change_preferences) return;
    hooks_.change_preferences([flag](shell::Preferences& p) { p.*flag = !(p.*flag); });
    // The rulers, the grids and the guides are drawn over the picture; the navigator is the
    // canvas's, and the View menu's checks follow the preferences' own change.
    changes_.announce(ChangeKind::overlay);
}

}  // namespace corvel_app::editor
