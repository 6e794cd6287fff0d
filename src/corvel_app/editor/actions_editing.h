#pragma once
// What the History tab's recorded actions need of the hub: the actions part (the store, the
// actions and the recording under way), the toasts and the views told of a change. The editor
// implements it; recording, renaming and deleting actions take this instead of the whole editor, so
// a test drives them with a store in a folder of its own and no editor at all. UI thread only.
#include "corvel_app/editor/actions_part.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class ActionsEditing {
  public:
    virtual ActionsPart& actions_part() = 0;
    // Shows a toast (a sticky one says why the actions could not be saved).
    virtual void notice(ToastRequest toast) = 0;
    // The actions, the recording or an action's run changed: the History tab's Actions list
    // shows them.
    virtual void actions_changed() = 0;

    virtual ~ActionsEditing() = default;
};

}  // namespace corvel_app::editor
