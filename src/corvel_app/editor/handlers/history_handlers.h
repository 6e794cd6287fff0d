#pragma once
// The History tab's handlers: moving in and cutting the shown tab's history, the history
// brush's source, and the runs of a recorded action (Play, a folder run) with the folder runs'
// format. Recording, naming and deleting actions are the actions part's own
// (editor/actions_part.h). UI thread only; no Qt.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "corvel_app/editor/actions_part.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/handlers_part.h"
#include "corvel_app/editor/history_browsing.h"
#include "corvel_app/editor/step_jobs_editing.h"

namespace corvel_app::editor::handlers {

// Moves the shown tab to history step `index` (not while a canvas gesture runs).
void go_to_history_row(HistoryBrowsing& history, std::size_t index);
// Goes back to step `index` - 1 when needed and drops every step after the current one;
// step 0 is never dropped. A saved-file marker past the new end is forgotten.
void delete_history_steps(HistoryBrowsing& history, std::size_t index);
// The history brush paints back to the shown tab's current state from now on (without a tab
// only the toast shows).
void set_history_brush_source(HistoryBrowsing& history, ToastPort* toasts);
// What a play reaches besides the recorded actions. The commit road and the step jobs' road are
// held weakly, so a play that ends after the editor went ends quietly; the play jobs live in the
// handlers' part `handlers`.
struct PlayRoads {
    std::weak_ptr<DocumentEditing> editing;
    std::weak_ptr<StepJobsEditing> step_jobs;
    CanvasTools& tools;      // the working colours the steps paint with
    ExecutorPort* executor;  // null: the play runs here and now
    HandlersPart& handlers;
    std::function<void()> fit;  // fits the played picture in the view; may be unset
};
// Applies the action's steps to a snapshot of the shown tab in the background, committed
// as the one step "Play {name}" (the selection goes; undo brings it back). A refused step
// commits nothing and shows its refusal.
void play_action(const ActionsPart& actions, const PlayRoads& roads, std::size_t index);
// The action's steps run on a folder of pictures (editor/files.h); nothing past the list.
void run_action_on_folder(const ActionsPart& actions, FilesPart& files, std::size_t index);
// The format folder runs write (0 PNG … 5 HEIC), kept by the files part; any other number
// changes nothing.
void set_batch_format(FilesPart& files, std::uint8_t format);

}  // namespace corvel_app::editor::handlers
