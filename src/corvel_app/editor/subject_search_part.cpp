// The start and the end of a subject search.
#include "corvel_app/editor/subject_search_part.h"

#include <utility>

namespace corvel_app::editor {

bool SubjectSearchPart::begin_subject_search(std::uint32_t tab_id) {
    bool& running = searches_.of(tab_id).running;
    if (running) return false;
    running = true;
    // The commands that wait for the search show it.
    s_.changes.announce(ChangeKind::status);
    return true;
}

void SubjectSearchPart::end_subject_search(std::uint32_t tab_id, bool result_follows) {
    if (s_.tab_by_id(tab_id)) searches_.of(tab_id).running = false;
    // The controls that start a search show that it may start again.
    if (!result_follows) s_.changes.announce(ChangeKind::status);
}

bool SubjectSearchPart::subject_search_running(std::uint32_t tab_id) const {
    return searches_.of(tab_id).running;
}

}  // namespace corvel_app::editor
