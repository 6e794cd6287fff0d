#pragma once
// The subject search of Select Subject and Remove Background off the UI thread: the job that
// looks for the subject on a private copy of the document, and what a start hands to the
// completion that decides on the UI thread whether the result still applies.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/subject_search_part.h"
#include "raster/document.h"

namespace corvel_app::editor::tasks {

// A toast without an action.
ToastRequest plain_toast(std::string text, bool sticky = false);

// What finds the subject: the on-device model when it is installed, else the edge colours.
using SubjectSearch = std::function<std::optional<Selection>(const raster::Document&)>;
// Tests put a search of their own in place; an empty one restores the program's.
void set_subject_search(SubjectSearch search);

// Runs the search on the copy and drops the copy before it hands the mask back.
std::optional<Selection> subject_job(raster::Document document);

// What the start noted for its completion.
struct SubjectJobTicket {
    std::uint32_t tab_id = 0;
    std::uint64_t picture_changes = 0;  // the tab's edit count at the snapshot
    // Remove Background: the layer that was active at the start (none: no layer was).
    std::optional<std::uint32_t> layer_id;
};

// The ticket's tab when the result still applies to it: it still exists, is shown and its
// picture is unchanged (a selection change does not count). Its search ends either way (the
// assistants' Select Subject finishes through it too); `result_follows` says that a step or a
// selection follows when it applies, which then tells the views.
DocumentTab* subject_result_tab(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                                bool result_follows = true);
// The completions, on the UI thread when the search has ended.
void finish_select_subject(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                           std::optional<Selection> mask);
void finish_remove_background(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                              std::optional<Selection> mask);

}  // namespace corvel_app::editor::tasks
