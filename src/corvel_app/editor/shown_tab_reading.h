#pragma once
// What a reader of the shown picture needs of the hub, and nothing more: the tab shown, read
// only. The hub gives it (`Editor::shown_tab_reading`); the canvas's hand-over and the
// inspector's histogram job take this instead of the whole editor. UI thread only.
#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

class ShownTabReading {
  public:
    // None: the start screen shows.
    virtual const DocumentTab* shown_tab() const = 0;

    virtual ~ShownTabReading() = default;
};

}  // namespace corvel_app::editor
