#pragma once
// The live preview of a sheet (filter, adjustment, layer style): every change of its settings
// asks for a preview, computed off the UI thread on a snapshot of the active tab after a pause of
// 60 ms, so a slider drag computes nothing until it rests and then exactly one result; once a
// full run came back quicker than that, the pause is as long as that run took, and a run as
// cheap as a table adjustment's behind its first look waits for none. The last
// result is kept for Apply, which commits it without computing it again. A request may bring a
// first look as well: a quick operation (the filter on the picture at the shown mip level) that
// starts at once, without the pause, and whose result is shown until the full one replaces it;
// it is never kept, so Apply commits only the full result.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks {

// A finished preview with the snapshot it was computed on.
struct PreviewResult {
    StepResult result;
    std::uint64_t request = 0;
    std::uint64_t change_count = 0;
    std::uint32_t tab_id = 0;
};

class SheetPreview {
  public:
    static constexpr std::chrono::milliseconds pause{60};
    // Called on the UI thread with the result of the latest request, which is kept as well.
    using OnReady = std::function<void(const PreviewResult&)>;
    // Called on the UI thread once a first look is shown, with what starts the full run: it
    // calls that when the screen shows the first look, so that the full run does not take the
    // workers from the first look's view tiles.
    using Hold = std::function<void(std::function<void()> release)>;

    explicit SheetPreview(StepExecutor& executor);
    ~SheetPreview();
    SheetPreview(const SheetPreview&) = delete;
    SheetPreview& operator=(const SheetPreview&) = delete;

    // A new request supersedes every earlier one: a waiting one never runs, a running one's
    // result is discarded. Without a snapshot (no active tab) the sheet is left without a task.
    void request(std::optional<TabSnapshot> snapshot, StepOperation op, OnReady on_ready);
    // The same with a first look: `quick` runs on its own copy of the snapshot at once, and its
    // result reaches `on_quick` while it answers the latest request and the full result has not
    // come yet; the full run starts after the pause once the first look is done (and, with
    // `hold`, once the hold releases it). Without `quick` this is the request above. Behind a
    // first look the full run yields the processors to the window, unless `full_run_yields` is
    // false: a run as cheap as an 8-bit table adjustment is what the user waits for next, and
    // at the lowest priority a loaded machine would keep it back for seconds; such a run waits
    // for no pause either, only for the first look (and the hold, when given).
    void request(std::optional<TabSnapshot> snapshot, StepOperation op, OnReady on_ready,
                 StepOperation quick, OnReady on_quick, Hold hold = nullptr,
                 bool full_run_yields = true);
    // The kept result when it answers the latest request; Apply then commits it (or runs a step
    // job when it is stale by then). Taking it leaves none kept.
    std::optional<PreviewResult> take_current();
    // Drops the running task and the kept result (the sheet closed, or an as-layer preview).
    void reset();

    std::uint64_t latest_request() const;
    bool running() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvel_app::editor::tasks
