#pragma once
// What a command that changes what the canvas tools hold between events needs of the hub (the
// transform's frame, the corners and points collected): the state as it stands and the road that
// changes it, announced as a change of what is drawn over the picture. The editor implements it.
// UI thread only.
#include <functional>

#include "corvel_app/editor/canvas_tools.h"

namespace corvel_app::editor {

class CanvasToolsEditing {
  public:
    virtual const CanvasToolsState& canvas_tools_part() const = 0;
    virtual void change_canvas_tools(const std::function<void(CanvasToolsState&)>& change) = 0;
    // Liquify starts on the active pixel layer (editor/liquify.h: begin_liquify), and the
    // options bar shows its brush; false when the layer is not one of pixels.
    virtual bool start_liquify() = 0;

    virtual ~CanvasToolsEditing() = default;
};

}  // namespace corvel_app::editor
