#pragma once
// What a subject search (Select Subject, Remove Background) needs of the hub from its start to
// its end: the tabs, the search's own flag, the background it runs in, the selection and the
// document's roads the result takes, and the tools' previews that go with a new step. The editor
// implements it; the searches' starts and completions take this instead of the whole editor.
// UI thread only.
#include <cstdint>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class SelectionPathsPart;

// Begun by Select Subject, Remove Background and the assistants' Select Subject; ended by its
// completion.
class SubjectEditing {
  public:
    // None when the tab has closed.
    virtual DocumentTab* tab_by_id(std::uint32_t tab_id) = 0;
    virtual DocumentTab* current_tab() = 0;
    // A search of tab `tab_id` starts, announced to the controls that wait for it; false when
    // one runs there already.
    virtual bool begin_subject_search(std::uint32_t tab_id) = 0;
    // A search of tab `tab_id` runs.
    virtual bool subject_search_running(std::uint32_t tab_id) const = 0;
    // Where the search runs off the UI thread; null: no background, no search.
    virtual ExecutorPort* executor() const = 0;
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
