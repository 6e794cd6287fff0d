#pragma once
// What a command that changes the shown tab's selection needs of the hub: the selection taken as
// one history step, and the tab it goes to. The step drops the sheet's preview and announces
// the picture, the outline and the window together. The editor implements it. UI thread only.
#include <optional>
#include <string>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class SelectionCommitting {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // The shown tab's selection becomes `selection` (none: deselected) as a step `label`;
    // nothing without a tab or when the tab's history took no step.
    virtual void commit_selection(std::string label, std::optional<Selection> selection) = 0;
    // The picture a selection is made over: the shown one (a preview at a new size, the quick
    // mask overlay), else the tab's (editor/selection_tools.h: shown_picture_rect).
    virtual IntRect selection_area() const = 0;
    // Shows a toast (a sticky one says why the selection could not change).
    virtual void notice(ToastRequest toast) = 0;

    virtual ~SelectionCommitting() = default;
};

}  // namespace corvel_app::editor
