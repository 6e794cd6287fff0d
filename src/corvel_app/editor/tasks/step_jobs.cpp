/*
 * Runs edits as background jobs, one line of jobs for each tab, so that edits of a tab are applied
 * in the order they were launched. A job goes from launch to start_head, which snapshots the tab
 * and runs the operation in the background; the result comes back on the foreground thread to
 * finished, which ends the job or, when the tab has changed meanwhile, runs it again. The lines
 * have no lock, so launch and pending belong on the foreground thread too. Posted tasks hold the
 * shared State weakly and come to nothing once StepJobs is destroyed.
 */
#include "corvel_app/editor/tasks/step_jobs.h"

#include <utility>

namespace corvel_app::editor::tasks {

// The change count is taken together with the document, as it is what commit_step_result compares
// to tell whether the tab has moved on.
TabSnapshot snapshot_tab(const DocumentTab& tab) {
    return TabSnapshot{tab.document().shallow_clone(), tab.change_count, tab.id, tab.active_layer,
                       tab.selection};
}

FinishReport commit_step_result(DocumentTab* tab, std::uint64_t snapshot_change_count,
                                const std::string& label, StepResult result, Instant now) {
    // Staleness comes before the refusal: a refusal worked out on an older document may not hold
    // for the present one.
    if (!tab || tab->change_count != snapshot_change_count) return {FinishAnswer::stale, {}, {}};
    if (result.refusal || !result.document) return {FinishAnswer::done, result.refusal, {}};
    StepOutcome& out = result.outcome;
    // An all-zero rectangle is how an operation says it changed nothing, and no step is pushed. A
    // missing rectangle is different: it goes on and is committed.
    if (out.changed && out.changed->x0 == 0 && out.changed->y0 == 0 && out.changed->x1 == 0 &&
        out.changed->y1 == 0)
        return {};

    // Copied before the tab is touched, because the step records the state on both sides of the
    // edit.
    LayerAndSelection before{tab->active_layer, tab->selection};
    LayerAndSelection after = before;
    if (out.active_layer) after.active_layer = out.active_layer;
    switch (out.selection.kind) {
        case SelectionChange::Kind::unchanged:
            break;
        case SelectionChange::Kind::none:
            after.selection.reset();
            break;
        case SelectionChange::Kind::replace:
            after.selection = std::move(out.selection.selection);
            // A replacement that selects nothing is stored as no selection, just as Kind::none is.
            if (after.selection && selects_nothing(*after.selection)) after.selection.reset();
            break;
    }
    // Copies, since `after` is still to be moved into the step below.
    tab->active_layer = after.active_layer;
    tab->selection = after.selection;
    tab->coalesce_time.reset();
    tab->push_step(label, std::move(*result.document), std::move(before), std::move(after));
    tab->note_change(out.changed, now);
    return {FinishAnswer::committed, {}, out.changed};
}

// The operation edits its own document in place. On success that document moves into the result;
// on a refusal it is discarded, with whatever was done to it so far.
StepResult run_step_operation(const StepFunction& op, raster::Document document,
                              const StepContext& context) {
    auto outcome = op(document, context);
    if (!outcome) return StepResult{std::nullopt, {}, outcome.error()};
    // A result that had no room in the scratch file lies in memory beyond the user's setting,
    // and whatever made it may have stopped short: it is not taken.
    if (document.pool && document.pool->scratch_full())
        return StepResult{std::nullopt, {}, EditRefusal::scratch_full};
    return StepResult{std::move(document), std::move(*outcome), std::nullopt};
}

// One queued edit. The operation and context stay the same over every rerun; only the document is
// taken anew.
struct StepJobs::Job {
    std::string label;
    StepOperation op;
    OnCommit on_commit;
    OnEnd on_end;
    StepContext context;  // the tab's layer and selection when the job was launched
    // Not reset after a settle, so once past the limit each further stale answer goes straight to
    // another settle.
    int stale_in_a_row = 0;
};

// A job stays at the front of its tab's line while it runs and leaves it only when it ends, so a
// line's size includes the running job. Lines that run empty are erased.
struct StepJobs::State : std::enable_shared_from_this<StepJobs::State> {
    std::weak_ptr<StepJobHost> host;
    StepExecutor* executor = nullptr;
    std::unordered_map<std::uint32_t, std::deque<Job>> lines;

    // The host while the tab's line has a job at its head; none also when the host has gone,
    // which ends every line.
    std::shared_ptr<StepJobHost> head_host(std::uint32_t tab_id);
    void start_head(std::uint32_t tab_id);
    void finished(std::uint32_t tab_id, StepResult result, std::uint64_t change_count);
    void settle(std::uint32_t tab_id, std::uint64_t change_count);
    void end_head(std::uint32_t tab_id);
    void drop_line(std::uint32_t tab_id);
};

// This may clear `lines`, so callers look up their own line only after it has answered a host.
std::shared_ptr<StepJobHost> StepJobs::State::head_host(std::uint32_t tab_id) {
    auto line = lines.find(tab_id);
    if (line == lines.end() || line->second.empty()) return nullptr;
    auto h = host.lock();
    if (!h) lines.clear();  // the host has gone: no job can finish any more
    return h;
}

void StepJobs::State::start_head(std::uint32_t tab_id) {
    auto h = head_host(tab_id);
    if (!h) return;
    auto line = lines.find(tab_id);
    auto snap = h->snapshot_tab(tab_id);
    if (!snap) {  // the tab closed: its jobs end without a word
        drop_line(tab_id);
        return;
    }
    Job& job = line->second.front();
    // A rerun works on the newer document but for the layer the job was applied to; when that
    // layer is gone, the job is refused rather than applied to whatever is active now.
    if (job.context.active_layer &&
        !raster::find_layer_by_id(snap->document, *job.context.active_layer)) {
        StepResult refused{std::nullopt, {}, EditRefusal::choose_layer_first};
        h->finish_step_job(job.label, std::move(refused), snap->change_count, tab_id);
        end_head(tab_id);
        return;
    }
    // Both tasks hold the State weakly but the executor by plain pointer, so the executor must
    // outlive every task posted to it.
    std::weak_ptr<State> weak = weak_from_this();
    executor->background([weak, op = job.op, document = std::move(snap->document),
                          context = job.context, change_count = snap->change_count, tab_id,
                          exec = executor]() mutable {
        StepResult result = run_step_operation(*op, std::move(document), context);
        exec->foreground([weak, result = std::move(result), change_count, tab_id]() mutable {
            if (auto self = weak.lock()) self->finished(tab_id, std::move(result), change_count);
        });
    });
}

// Runs on the foreground thread with the count of the snapshot the result was computed on. A stale
// answer keeps the job at the head for another run; any other answer ends it.
void StepJobs::State::finished(std::uint32_t tab_id, StepResult result,
                               std::uint64_t change_count) {
    auto h = head_host(tab_id);
    if (!h) return;
    auto line = lines.find(tab_id);
    Job& job = line->second.front();
    const FinishAnswer answer =
        h->finish_step_job(job.label, std::move(result), change_count, tab_id);
    if (answer == FinishAnswer::stale) {
        // No count means the tab is gone, so a rerun would have nothing to work on.
        const auto now_count = h->tab_change_count(tab_id);
        if (!now_count) {
            drop_line(tab_id);
            return;
        }
        // Counted up before comparing: with a limit of 2, the first two stale answers rerun at
        // once and the third waits for the tab to settle.
        if (++job.stale_in_a_row > stale_runs_before_settling)
            settle(tab_id, *now_count);
        else
            start_head(tab_id);
        return;
    }
    if (answer == FinishAnswer::committed && job.on_commit) {
        // Moved out first, because end_head destroys the job. The callback therefore comes after
        // on_end and after the next job in the line has been started.
        OnCommit extra = std::move(job.on_commit);
        end_head(tab_id);
        extra();
        return;
    }
    end_head(tab_id);
}

// Waits until the tab's change count holds still for one settle_time. Scheduled at count 7 and
// finding 9, it waits again with 9; finding 9 once more, it starts the head job.
void StepJobs::State::settle(std::uint32_t tab_id, std::uint64_t change_count) {
    std::weak_ptr<State> weak = weak_from_this();
    executor->foreground_after(settle_time, [weak, tab_id, change_count] {
        auto self = weak.lock();
        if (!self) return;
        auto h = self->host.lock();
        if (!h) return;
        const auto now_count = h->tab_change_count(tab_id);
        if (!now_count)
            self->drop_line(tab_id);
        else if (*now_count == change_count)
            self->start_head(tab_id);
        else
            self->settle(tab_id, *now_count);
    });
}

void StepJobs::State::end_head(std::uint32_t tab_id) {
    auto line = lines.find(tab_id);
    if (line == lines.end()) return;
    // Taken out before the pop destroys the job, and called once the line is up to date, so
    // pending no longer counts this job when the callback asks.
    OnEnd ended;
    if (!line->second.empty()) {
        ended = std::move(line->second.front().on_end);
        line->second.pop_front();
    }
    if (line->second.empty()) lines.erase(line);
    if (ended) ended();
    if (lines.count(tab_id)) start_head(tab_id);
}

// Ends all jobs of a tab, calling each on_end but no on_commit. The line is moved out and erased
// first, so a callback that launches for the same tab cannot alter the deque being walked.
void StepJobs::State::drop_line(std::uint32_t tab_id) {
    auto line = lines.find(tab_id);
    if (line == lines.end()) return;
    std::deque<Job> dropped = std::move(line->second);
    lines.erase(line);
    for (Job& job : dropped)
        if (job.on_end) job.on_end();
}

StepJobs::StepJobs(std::weak_ptr<StepJobHost> host, StepExecutor& executor)
    : state_(std::make_shared<State>()) {
    state_->host = std::move(host);
    state_->executor = &executor;
}

StepJobs::~StepJobs() = default;

// The snapshot taken here only shows that the tab exists and fixes the layer and selection the job
// applies to; start_head takes a newer one for the document. With no host, operation or tab,
// on_end is called before launch returns.
void StepJobs::launch(std::uint32_t tab_id, std::string label, StepOperation op, OnCommit on_commit,
                      OnEnd on_end) {
    auto h = state_->host.lock();
    auto snap = h && op ? h->snapshot_tab(tab_id) : std::nullopt;
    if (!snap) {
        if (on_end) on_end();
        return;
    }
    auto& line = state_->lines[tab_id];
    line.push_back(Job{std::move(label), std::move(op), std::move(on_commit), std::move(on_end),
                       StepContext{snap->active_layer, snap->selection}, 0});
    // A size of 1 means nothing is ahead of this job; otherwise end_head starts it in its turn.
    // start_head can erase the line, so `line` must not be used after this call.
    if (line.size() == 1) state_->start_head(tab_id);
}

// Uses find, as operator[] would leave an empty line behind for a tab without jobs.
std::size_t StepJobs::pending(std::uint32_t tab_id) const {
    auto it = state_->lines.find(tab_id);
    return it == state_->lines.end() ? 0 : it->second.size();
}

}  // namespace corvel_app::editor::tasks
