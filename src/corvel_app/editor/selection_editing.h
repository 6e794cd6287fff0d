#pragma once
// What a change of the shown tab's selection from outside the canvas tools needs of the hub (a
// saved selection read back): the change itself, which announces the outline, and the
// document's road for the tab and the refusals. The editor implements it; the tasks that
// change the selection take this instead of the whole editor. UI thread only.
#include <optional>
#include <string>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

class SelectionEditing {
  public:
    // One step `label` of the shown tab's selection (editor/selection_tools.h:
    // apply_selection_change); none, or nothing inside the picture, removes it.
    virtual void change_selection(std::string label, std::optional<Selection> selection) = 0;
    virtual DocumentEditing& document_editing() = 0;

    virtual ~SelectionEditing() = default;
};

}  // namespace corvel_app::editor
