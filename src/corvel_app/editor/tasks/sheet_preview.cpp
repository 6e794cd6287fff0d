#include "corvel_app/editor/tasks/sheet_preview.h"

#include <algorithm>

#include "corvel_app/editor/tasks/preview_trace.h"

namespace corvel_app::editor::tasks {

struct SheetPreview::State {
    StepExecutor* executor = nullptr;
    std::uint64_t latest = 0;
    std::optional<PreviewResult> kept;
    bool task_running = false;
    // The latest request whose full result came: a first look arriving after it is dropped.
    std::uint64_t full_came = 0;
    // The request whose first look works: its full run waits for it, so that the two do not
    // share the cores and the first look comes as early as it can.
    std::uint64_t quick_running = 0;
    std::function<void()> full_waiting;
    // How long the latest full run that came back took: the pause waits no longer than that.
    std::chrono::steady_clock::duration last_run = pause;
    // The request a background run may still start for; a newer request moves it on, so a run
    // that has not started when superseded does not start at all.
    std::shared_ptr<std::atomic<std::uint64_t>> live =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

SheetPreview::SheetPreview(StepExecutor& executor) : state_(std::make_shared<State>()) {
    state_->executor = &executor;
}

SheetPreview::~SheetPreview() {
    state_->live->store(0);
}

void SheetPreview::request(std::optional<TabSnapshot> snapshot, StepOperation op,
                           OnReady on_ready) {
    request(std::move(snapshot), std::move(op), std::move(on_ready), nullptr, nullptr);
}

void SheetPreview::request(std::optional<TabSnapshot> snapshot, StepOperation op, OnReady on_ready,
                           StepOperation quick, OnReady on_quick, Hold hold, bool full_run_yields) {
    State& s = *state_;
    const std::uint64_t number = ++s.latest;
    const auto made = PreviewTrace::Clock::now();
    if (PreviewTrace::on()) PreviewTrace::set_ui_thread();
    s.kept.reset();
    s.live->store(number);
    if (!snapshot || !op) {
        s.task_running = false;
        return;
    }
    s.task_running = true;
    s.full_waiting = nullptr;
    std::weak_ptr<State> weak = state_;
    auto live = s.live;
    StepExecutor* exec = s.executor;
    auto shared_snapshot = std::make_shared<TabSnapshot>(std::move(*snapshot));
    // The full run, on whichever background thread calls it; its result goes to the UI thread.
    auto run = [weak, number, shared_snapshot, op, on_ready, live, exec, made] {
        if (live->load() != number) return;
        const auto began = std::chrono::steady_clock::now();
        StepContext context{shared_snapshot->active_layer, shared_snapshot->selection};
        PreviewResult done{run_step_operation(*op, std::move(shared_snapshot->document), context),
                           number, shared_snapshot->change_count, shared_snapshot->tab_id};
        const auto took = std::chrono::steady_clock::now() - began;
        if (PreviewTrace::on()) PreviewTrace::note(number, made, "full run worked", began);
        auto result = std::make_shared<PreviewResult>(std::move(done));
        exec->foreground([weak, number, result, on_ready, took, made] {
            auto self = weak.lock();
            if (!self) return;
            self->last_run = took;
            if (self->latest != number) return;
            self->task_running = false;
            self->full_came = number;
            self->kept = *result;
            const auto handed = PreviewTrace::Clock::now();
            if (on_ready) on_ready(*self->kept);
            if (PreviewTrace::on()) PreviewTrace::note(number, made, "full result handed", handed);
        });
    };
    // A cheap full run behind a first look that nothing holds back follows the look on its own
    // thread: no pause, and no turn through the UI thread and a second thread's start between the
    // two, each of which a loaded machine makes wait for a processor.
    const bool follows_look = quick && !full_run_yields && !hold;
    if (quick) {
        s.quick_running = number;
        // Its own copy: the full run takes the snapshot's document for itself.
        auto own = std::make_shared<TabSnapshot>(TabSnapshot{
            shared_snapshot->document.shallow_clone(), shared_snapshot->change_count,
            shared_snapshot->tab_id, shared_snapshot->active_layer, shared_snapshot->selection});
        std::function<void()> then = follows_look ? std::function<void()>(run) : nullptr;
        exec->background([weak, number, own, quick, on_quick, hold, live, exec, made, then] {
            if (live->load() != number) return;
            const auto began = PreviewTrace::Clock::now();
            StepContext context{own->active_layer, own->selection};
            auto result = std::make_shared<PreviewResult>(
                PreviewResult{run_step_operation(*quick, std::move(own->document), context), number,
                              own->change_count, own->tab_id});
            if (PreviewTrace::on()) PreviewTrace::note(number, made, "first look worked", began);
            exec->foreground([weak, number, result, on_quick, hold, made] {
                auto self = weak.lock();
                if (!self || self->latest != number) return;
                const bool shown = self->full_came != number && on_quick;
                const auto began = PreviewTrace::Clock::now();
                if (shown) on_quick(*result);
                if (PreviewTrace::on())
                    PreviewTrace::note(number, made, "first look handed", began);
                auto release = [weak, number] {
                    auto self = weak.lock();
                    if (!self || self->latest != number || self->quick_running != number) return;
                    self->quick_running = 0;
                    if (auto full = std::move(self->full_waiting)) {
                        self->full_waiting = nullptr;
                        full();
                    }
                };
                if (shown && hold)
                    hold(std::move(release));
                else
                    release();
            });
            // Posted first, the first look reaches the UI thread before this run's result.
            if (then) then();
        });
    }
    if (follows_look) return;
    // With a first look shown, the full run is finishing behind it: it yields the processors to
    // the window's next input. Without one, the full run is what the user waits for.
    const bool finishing = quick && full_run_yields;
    auto start_full = [weak, number, run, finishing, exec] {
        auto self = weak.lock();
        if (!self || self->latest != number) return;
        if (finishing)
            exec->background_low(run);
        else
            exec->background(run);
    };
    // A full run that takes less than the pause costs less than waiting for it: the pause is
    // as long as the latest full run took, at most `pause`, and a drag of a cheap setting
    // computes a result a step while an expensive one still computes one when it rests.
    // A cheap run held behind a first look waits for no pause: it starts once the look is on
    // screen; a newer request before then keeps it from starting at all, so a drag still
    // computes no more full results than it makes first looks.
    const auto wait = quick && !full_run_yields
                          ? std::chrono::milliseconds(0)
                          : std::min<std::chrono::milliseconds>(
                                pause, std::chrono::ceil<std::chrono::milliseconds>(s.last_run));
    s.executor->foreground_after(wait, [weak, number, start_full] {
        auto self = weak.lock();
        if (!self || self->latest != number) return;  // a newer request came within the pause
        if (self->quick_running == number)
            self->full_waiting = start_full;
        else
            start_full();
    });
}

std::optional<PreviewResult> SheetPreview::take_current() {
    State& s = *state_;
    if (!s.kept || s.kept->request != s.latest) return std::nullopt;
    std::optional<PreviewResult> out = std::move(s.kept);
    s.kept.reset();
    return out;
}

void SheetPreview::reset() {
    // A fresh state: tasks of earlier requests hold the old one weakly and come to nothing, even
    // when a later request reuses their number now that the count starts again from 0.
    state_->live->store(0);
    StepExecutor* executor = state_->executor;
    state_ = std::make_shared<State>();
    state_->executor = executor;
}

std::uint64_t SheetPreview::latest_request() const {
    return state_->latest;
}

bool SheetPreview::running() const {
    return state_->task_running;
}

}  // namespace corvel_app::editor::tasks
