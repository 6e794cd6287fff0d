#pragma once
// What the View menu needs of the hub: the canvas's view moved (zoomed, turned), the view
// switches the preferences keep, and one colour channel shown alone. Each mutator announces
// what it changed: a moved view the view, a switch what is drawn over the picture and the
// window, a channel the picture and the window. The editor implements it. UI thread only.
#include <functional>
#include <optional>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/history.h"
#include "shell/preferences.h"

namespace corvel_app::editor {

class ViewSwitching {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // Runs `move` on the canvas area's tile canvas; nothing while there is none.
    virtual void move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) = 0;
    // Flips one switch of the preferences through the window's road; nothing without one.
    virtual void flip_view_switch(bool shell::Preferences::*flag) = 0;

    virtual ~ViewSwitching() = default;
};

}  // namespace corvel_app::editor
