#pragma once
// What the quick mask command needs of the hub: the red quick mask over what is not selected
// shown or put away on the shown tab, announced as a change of the picture and the window. The
// editor implements it. UI thread only.
#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

class QuickMaskSwitching {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    virtual bool quick_mask_shown() = 0;
    // Nothing without a tab, or when the quick mask already is as asked.
    virtual void show_quick_mask(bool shown) = 0;

    virtual ~QuickMaskSwitching() = default;
};

}  // namespace corvel_app::editor
