#pragma once
// What moving in and cutting the shown tab's history needs of the hub: the tab, whether a canvas
// gesture runs (the history stays put until it ends), the tools' previews that go when the step
// shown changes under them, the views told of what changed, and the clock. The editor implements
// it; the History tab's rows take this instead of the whole editor. UI thread only.
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class HistoryBrowsing {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // True from a canvas gesture's press to its release.
    virtual bool gesture_running() const = 0;
    // The live preview, the text box, the transform and the crop frame go, the canvas redraws
    // the whole picture and the views hear that the picture, the outline and the panels changed.
    virtual void drop_tool_previews() = 0;
    // The shown tab's history moved or was cut: the views hear of a change of everything (the
    // picture, the layers, the rows).
    virtual void history_changed() = 0;
    // The history brush paints back to the shown tab's picture as it stands now (nothing
    // without a tab), and the History tab marks that step.
    virtual void take_history_source() = 0;
    virtual Instant now() const = 0;

    virtual ~HistoryBrowsing() = default;
};

}  // namespace corvel_app::editor
