#pragma once
// Step jobs: one long edit (a filter, an adjustment, liquify, saving a selection) run off the UI
// thread on a snapshot of a tab and committed back as exactly one history step, or run again
// when the tab changed meanwhile. Jobs of one tab run one after another, each starting from the
// state the one before it left, so two filters applied in a row land in that order.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::editor::tasks {

using ops::EditRefusal;

// The read-only part of a snapshot handed to an operation besides its document.
struct StepContext {
    std::optional<std::uint32_t> active_layer;
    std::optional<Selection> selection;
};

struct SelectionChange {
    enum class Kind : std::uint8_t { unchanged, none, replace };
    Kind kind = Kind::unchanged;
    std::optional<Selection> selection;  // with `replace`
};

struct StepOutcome {
    std::optional<std::uint32_t> active_layer;  // none keeps the tab's
    SelectionChange selection;
    // None: the whole picture changed. All four corners 0: nothing changed.
    std::optional<IntRect> changed;
};

// An immutable operation, callable from any thread any number of times (a stale job calls it
// again on the newer state).
using StepFunction =
    std::function<ops::EditResult<StepOutcome>(raster::Document&, const StepContext&)>;
using StepOperation = std::shared_ptr<const StepFunction>;

struct StepResult {
    std::optional<raster::Document> document;  // none when the operation refused
    StepOutcome outcome;
    std::optional<EditRefusal> refusal;
};

struct TabSnapshot {
    raster::Document document;
    std::uint64_t change_count = 0;
    std::uint32_t tab_id = 0;
    std::optional<std::uint32_t> active_layer;
    std::optional<Selection> selection;
};

TabSnapshot snapshot_tab(const DocumentTab& tab);

// What the commit of a finished job decided.
enum class FinishAnswer : std::uint8_t { done = 0, committed = 1, stale = 2 };
struct FinishReport {
    FinishAnswer answer = FinishAnswer::done;
    std::optional<EditRefusal> refusal;  // to show, with `done`
    std::optional<IntRect> changed;      // to redraw, with `committed`; none: everything
};

// The commit rule on the job's tab (null: the tab is gone, which counts as stale): a tab whose
// change counter moved since the snapshot is stale; a refusal or an unchanged result is done
// without a step; otherwise one step with `label` and the change recorded.
FinishReport commit_step_result(DocumentTab* tab, std::uint64_t snapshot_change_count,
                                const std::string& label, StepResult result, Instant now);

// Runs an operation on a snapshot's document with its context.
StepResult run_step_operation(const StepFunction& op, raster::Document document,
                              const StepContext& context);

// Where the jobs' halves run: the editor's executor (the app: `tasks::qt::app_executor`; tests
// drive a manual one).
using StepExecutor = ExecutorPort;

// What the jobs need of the editor; called on the UI thread only.
class StepJobHost {
  public:
    virtual ~StepJobHost() = default;
    virtual std::optional<TabSnapshot> snapshot_tab(std::uint32_t tab_id) = 0;
    virtual std::optional<std::uint64_t> tab_change_count(std::uint32_t tab_id) = 0;
    virtual FinishAnswer finish_step_job(const std::string& label, StepResult result,
                                         std::uint64_t change_count, std::uint32_t tab_id) = 0;
};

// The editor's step jobs: one first-in, first-out line per tab.
class StepJobs {
  public:
    // Run after a job committed (a guide step, a toast).
    using OnCommit = std::function<void()>;
    // Run once when a job ends however it ended: committed, refused, unchanged or its tab gone
    // (its notice of work in progress goes).
    using OnEnd = std::function<void()>;

    // From the fourth stale result in a row a job waits for its tab to stay unchanged this long
    // before it runs again, so a user who keeps editing does not keep the cores busy.
    static constexpr std::chrono::milliseconds settle_time{1000};
    static constexpr int stale_runs_before_settling = 3;

    StepJobs(std::weak_ptr<StepJobHost> host, StepExecutor& executor);
    ~StepJobs();

    // Queues a job on the tab; it takes its snapshot when every job queued before it on that
    // tab has ended. The layer and selection of the tab at launch are the job's for every run.
    void launch(std::uint32_t tab_id, std::string label, StepOperation op, OnCommit on_commit = {},
                OnEnd on_end = {});

    // Jobs queued or running on the tab (the running one included).
    std::size_t pending(std::uint32_t tab_id) const;

  private:
    struct Job;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvel_app::editor::tasks
