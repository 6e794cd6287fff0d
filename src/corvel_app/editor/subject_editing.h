#pragma once
// What the end of a subject search (Select Subject, Remove Background) needs of the hub: the
// tabs, the search's own flag, the selection and the document's roads the result takes, and the
// tools' previews that go with a new step. The editor implements it; the searches' completions
// take this instead of the whole editor. UI thread only.
#include <cstdint>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

class SelectionPathsPart;

class SubjectEditing {
  public:
    // None when the tab has closed.
    virtual DocumentTab* tab_by_id(std::uint32_t tab_id) = 0;
    virtual DocumentTab* current_tab() = 0;
    // The search of tab `tab_id` has ended and may start again. With `result_follows` the step
    // or the selection that follows announces it; without, the window hears of it here.
    virtual void end_subject_search(std::uint32_t tab_id, bool result_follows) = 0;
    // The live preview, the text box, the transform and the crop frame go; announced.
    virtual void drop_tool_previews() = 0;
    // The selection a subject found becomes (editor/selection_paths_part.h).
    virtual SelectionPathsPart& selection_paths() = 0;
    virtual DocumentEditing& document_editing() = 0;

    virtual ~SubjectEditing() = default;
};

}  // namespace corvel_app::editor
