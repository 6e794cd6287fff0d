// The History tab's handlers: moving in and cutting the history, the history brush's source,
// and the runs of a recorded action (Play, folder runs).
#include <algorithm>
#include <memory>

#include "corvel_app/editor/handlers/history_handlers.h"

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/refusal.h"
#include "l10n/actions_texts.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/inspector_texts.h"

namespace corvel_app::editor::handlers {
namespace {

// A play's result: a refusal shows as a sticky toast on any tab; everything else commits as
// the editor's other step jobs do.
class PlayHost final : public tasks::StepJobHost {
  public:
    // The clock asks the editing part on each call and falls back to the steady clock once that
    // part has gone. Both roads are held weakly, so a running play does not keep the editor alive.
    PlayHost(std::weak_ptr<DocumentEditing> editing, std::weak_ptr<StepJobsEditing> step_jobs)
        : editing_(editing), inner_(std::move(step_jobs), [editing] {
              auto e = editing.lock();
              return e ? e->now() : std::chrono::steady_clock::now();
          }) {}
    std::optional<tasks::TabSnapshot> snapshot_tab(std::uint32_t tab_id) override {
        return inner_.snapshot_tab(tab_id);
    }
    std::optional<std::uint64_t> tab_change_count(std::uint32_t tab_id) override {
        return inner_.tab_change_count(tab_id);
    }
    // Handles refusals here and passes successful results on to the inner host. Without the
    // editing part the answer is stale, and nothing is shown or committed.
    tasks::FinishAnswer finish_step_job(const std::string& label, tasks::StepResult result,
                                        std::uint64_t change_count, std::uint32_t tab_id) override {
        auto e = editing_.lock();
        if (!e) return tasks::FinishAnswer::stale;
        if (result.refusal) {
            // A refusal on a picture that changed meanwhile may not hold any more: run again.
            const auto count = inner_.tab_change_count(tab_id);
            if (!count || *count != change_count) return tasks::FinishAnswer::stale;
            // The controls that asked show what stayed.
            sticky_refusal(*e, ops::edit_refusal_text(*result.refusal));
            return tasks::FinishAnswer::done;
        }
        return inner_.finish_step_job(label, std::move(result), change_count, tab_id);
    }

  private:
    std::weak_ptr<DocumentEditing> editing_;
    tasks::EditorStepHost inner_;
};

// The order of the fields matters: members are initialised as declared, and `jobs` is built from
// `host`, so `host` has to come first.
struct ActionJobs {
    std::shared_ptr<PlayHost> host;
    tasks::StepJobs jobs;
    ActionJobs(const PlayRoads& roads, tasks::StepExecutor& executor)
        : host(std::make_shared<PlayHost>(roads.editing, roads.step_jobs)), jobs(host, executor) {}
};

}  // namespace

void go_to_history_row(HistoryBrowsing& history, std::size_t index) {
    DocumentTab* tab = history.current_tab();
    if (!tab || history.gesture_running() || index >= tab->steps.size()) return;
    // Previews are dropped only when the move succeeded, while the history is reported as changed
    // either way.
    if (tab->go_to_step(index, history.now())) history.drop_tool_previews();
    history.history_changed();
}

// With six steps, current step 4 and `index` 3, the tab first goes to step 2, `keep` becomes 3 and
// steps 3 to 5 are dropped. With current step 1 and the same `index` no move is needed, `keep` is
// 2 and step 2 goes as well. `index` 0 is refused, which also keeps `index` - 1 from wrapping
// round.
void delete_history_steps(HistoryBrowsing& history, std::size_t index) {
    DocumentTab* tab = history.current_tab();
    if (!tab || history.gesture_running() || index == 0 || index >= tab->steps.size()) return;
    // The tab has to stand on a step that stays before the cut; if it cannot get there, nothing is
    // dropped.
    if (tab->current_step >= index && !tab->go_to_step(index - 1, history.now())) return;
    const std::size_t keep = tab->current_step + 1;
    if (keep < tab->steps.size()) {
        // The steps are moved out before the erase, so the tab's list is already short and
        // consistent when they are handed over to be discarded.
        std::vector<HistoryStep> dropped(std::make_move_iterator(tab->steps.begin() + keep),
                                         std::make_move_iterator(tab->steps.end()));
        tab->steps.erase(tab->steps.begin() + std::ptrdiff_t(keep), tab->steps.end());
        discard_history_steps(std::move(dropped));
    }
    // The saved file's step is gone: the picture now differs from it.
    if (tab->saved_step && *tab->saved_step >= tab->steps.size()) tab->saved_step.reset();
    // Ends any running merge, so that the next slider change starts its own step instead of
    // joining one from before the cut.
    tab->coalesce_key = 0;
    tab->coalesce_time.reset();
    tab->note_change(std::nullopt, history.now());
    history.drop_tool_previews();
    history.history_changed();
}

void set_history_brush_source(HistoryBrowsing& history, ToastPort* toasts) {
    if (toasts) toasts->show({std::string(l10n::inspector().history_brush_set), false, {}, {}});
    history.take_history_source();
}

// Builds one operation from the recorded steps, then runs it at once when there is no executor or
// launches it as a step job. Both ways finish through PlayHost, so staleness and refusals are
// treated alike.
void play_action(const ActionsPart& actions, const PlayRoads& roads, std::size_t index) {
    // This check covers the later uses of `index`: the name lookup and the dereferenced answer of
    // steps_to_play.
    if (index >= actions.actions().size()) return;
    const std::shared_ptr<DocumentEditing> editing = roads.editing.lock();
    DocumentTab* tab = editing ? editing->current_tab() : nullptr;
    if (!tab) return;
    const std::string label = l10n::fill_placeholders(l10n::actions().play_name,
                                                      {{"name", actions.actions()[index].name}});
    // The operation owns its own constant list of steps, so it can outlive this call and does not
    // follow later edits of the recorded action.
    auto steps = std::make_shared<const std::vector<actions::Step>>(*actions.steps_to_play(index));
    // The colours are read now and captured by value; changing them while the play runs does not
    // affect it.
    const auto [main, second] = roads.tools.mode_colours();
    const actions::Colours colours{main, second};
    const tasks::StepOperation op = std::make_shared<const tasks::StepFunction>(
        [steps, colours](raster::Document& doc,
                         const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            actions::ImageOperations image_ops;
            auto applied =
                actions::apply_recorded_step(doc, context.active_layer, *steps, colours, image_ops);
            if (!applied) return common::err(applied.error());
            tasks::StepOutcome outcome;
            // When the steps name no resulting layer, the layer that was active at the snapshot
            // stays active.
            outcome.active_layer = applied.value() ? applied.value() : context.active_layer;
            outcome.selection.kind = tasks::SelectionChange::Kind::none;
            return outcome;
        });
    // A slider change made after the play must not merge with one made before it.
    tab->coalesce_key = 0;
    tab->coalesce_time.reset();
    editing->drop_preview();
    // Holds its own copy of the function, because the background job may call it after `roads` has
    // gone.
    const auto fit = [fit = roads.fit] {
        if (fit) fit();
    };
    ExecutorPort* executor = roads.executor;
    if (!executor) {
        // No background: the same job runs here and now.
        PlayHost host(roads.editing, roads.step_jobs);
        // The change count travels with the snapshot, so the finish can tell whether the tab is
        // still the picture that was played on.
        tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
        const auto answer =
            host.finish_step_job(label,
                                 tasks::run_step_operation(*op, std::move(snap.document),
                                                           {snap.active_layer, snap.selection}),
                                 snap.change_count, snap.tab_id);
        // A refusal answers done, not committed, so the view is fitted only when the picture
        // really changed.
        if (answer == tasks::FinishAnswer::committed) fit();
        return;
    }
    // Made by the first play and kept in the handlers' part, so later plays use the same host and
    // queue.
    ActionJobs& jobs = roads.handlers.play_jobs<ActionJobs>(
        [&] { return std::make_shared<ActionJobs>(roads, *executor); });
    auto applied = editing->progress_notice(
        l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    jobs.jobs.launch(tab->id, label, op, fit, std::move(applied));
}

void run_action_on_folder(const ActionsPart& actions, FilesPart& files, std::size_t index) {
    // An index past the list gives no steps, and then no folder is asked for.
    if (auto steps = actions.steps_to_play(index)) files.run_steps_on_folder(std::move(*steps));
}

void set_batch_format(FilesPart& files, std::uint8_t format) {
    // Checked before the cast, so that no number outside 0 to 5 becomes an export format.
    if (format > 5) return;
    files.set_folder_run_format(picture_io::ExportFormat(format));
}

}  // namespace corvel_app::editor::handlers
