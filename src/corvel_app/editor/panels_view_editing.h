#pragma once
// What a change of the side panels' view state needs of the hub (the panels shown or hidden,
// the Layers, Channels or Paths view): the state as it stands, and the road that changes it and
// announces the window's change. The editor implements it. UI thread only.
#include <functional>

#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::editor {

class PanelsViewEditing {
  public:
    virtual const corvel_app::panels_view::PanelsView& panels_view() const = 0;
    virtual void change_panels_view(
        const std::function<void(corvel_app::panels_view::PanelsView&)>& change) = 0;

    virtual ~PanelsViewEditing() = default;
};

}  // namespace corvel_app::editor
