#pragma once
// Select Subject and Remove Background. One subject search per tab at a time, on a copy of the
// shown picture in the background; the result applies only to the tab it was made for, while
// it is shown and its picture unchanged (a selection change does not count). As commands they
// run at once when the subject model is installed or cannot be had on this computer; otherwise
// after the download question, with the built-in method when the user declines and with the
// model once its download has arrived; a download that fails ends the command with its toast.
// Each takes the hub's subject search part, and holds it weakly while the search or the question
// runs: a result or an answer landing after the editor went ends quietly.
#include <functional>
#include <memory>

#include "corvel_app/editor/subject_search_part.h"
#include "models/store/store.h"

namespace corvel_app::editor::handlers {

// The searches themselves, with no question asked.
void start_select_subject(SubjectSearchPart& search);
void start_remove_background(SubjectSearchPart& search);
// Starts for a request that waited for the subject model's question or download; nothing
// once the editor has gone.
std::function<void(bool arrived)> resume_select_subject(std::weak_ptr<SubjectSearchPart> search);
std::function<void(bool arrived)> resume_remove_background(std::weak_ptr<SubjectSearchPart> search);

void select_subject_command(SubjectSearchPart& search, const models::store::WindowRef& window);
void remove_background_command(SubjectSearchPart& search, const models::store::WindowRef& window);

}  // namespace corvel_app::editor::handlers
