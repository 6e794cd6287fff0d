// The hub's side of a change of the selection from outside the canvas tools.
#include "corvel_app/editor/selection_editing.h"

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/selection_tools.h"

namespace corvel_app::editor {

void Editor::change_selection(std::string label, std::optional<Selection> selection) {
    apply_selection_change(*this, std::move(label), std::move(selection));
}

SelectionEditing& Editor::selection_editing() {
    return *this;
}

}  // namespace corvel_app::editor
