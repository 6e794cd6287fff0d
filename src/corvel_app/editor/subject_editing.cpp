// The hub's side of the end of a subject search.
#include "corvel_app/editor/subject_editing.h"

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void Editor::end_subject_search(std::uint32_t tab_id, bool result_follows) {
    if (tab_by_id(tab_id)) tab_work_.of(tab_id).subject_job_running = false;
    // The controls that start a search show that it may start again.
    if (!result_follows) announce(ChangeKind::window);
}

bool Editor::subject_search_running(std::uint32_t tab_id) const {
    return tab_work_.of(tab_id).subject_job_running;
}

}  // namespace corvel_app::editor
