#pragma once
// The History tab's two roads into the hub: moving in and cutting the shown tab's history
// (editor/history_browsing.h) and the recorded actions with their toasts
// (editor/actions_editing.h). The hub builds the one road that implements both and owns it; the
// tab's handlers take the half they use, and a test fakes either half alone. UI thread only.
#include "corvel_app/editor/actions_editing.h"
#include "corvel_app/editor/history_browsing.h"

namespace corvel_app::editor {

class HistoryTabRoads : public HistoryBrowsing, public ActionsEditing {};

}  // namespace corvel_app::editor
