/*
 * Heavy work leaves the UI thread here, and its results are applied back on it. The liquify warp
 * becomes a step function that works only on the document the step jobs pass in. A histogram is
 * computed from a clone in the background and posted to the foreground, where the shared state is
 * filled. A saved selection arrives already read and is merged into the shown tab's selection.
 */
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"

#include "corvel_app/editor/gesture.h"
#include "corvel_app/ops/histogram_ops.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor::tasks {

StepOperation liquify_apply_operation(std::shared_ptr<const ops::filters::LiquifyMesh> mesh,
                                      IntRect region, std::uint32_t layer_id) {
    return std::make_shared<const StepFunction>(
        [mesh, region, layer_id](raster::Document& doc,
                                 const StepContext&) -> ops::EditResult<StepOutcome> {
            auto r = run_liquify_apply(doc, layer_id, *mesh, region);
            if (!r) return common::err(r.error());
            StepOutcome out;
            out.changed = *r;
            return out;
        });
}

CanvasTools::LiquifyJobLauncher liquify_job_launcher(StepJobs& jobs) {
    return [&jobs](std::uint32_t tab_id, std::string label,
                   std::shared_ptr<const ops::filters::LiquifyMesh> mesh, IntRect rect,
                   std::uint32_t layer_id, std::function<void()> ended) {
        jobs.launch(tab_id, std::move(label),
                    liquify_apply_operation(std::move(mesh), rect, layer_id), {}, std::move(ended));
    };
}

std::optional<HistogramKey> current_histogram_key(const ShownTabReading& editor) {
    const DocumentTab* tab = editor.shown_tab();
    if (!tab) return std::nullopt;
    // The counter makes an edit outdate the stored histogram: one kept for tab 3 at count 7 no
    // longer matches once the count is 8.
    return HistogramKey{tab->id, tab->edit_count};
}

void refresh_histogram(const ShownTabReading& editor, const std::shared_ptr<HistogramState>& state,
                       ExecutorPort& executor, std::function<void()> stored) {
    const std::optional<HistogramKey> key = current_histogram_key(editor);
    // A call made during a run starts nothing and is not remembered. If the picture goes from
    // count 7 to 8 meanwhile, the result is stored under 7, and the next call after that finds the
    // mismatch and computes again.
    if (!key || state->running || (state->histograms && state->key == key)) return;
    state->running = true;
    auto doc = std::make_shared<raster::Document>(editor.shown_tab()->document().shallow_clone());
    std::weak_ptr<HistogramState> target = state;
    // The whole picture composited again: it yields the processors to the canvas's tiles and
    // the window's next input, as work behind them.
    executor.background_low([doc, key, target, &executor, stored]() mutable {
        auto h = std::make_shared<const raster::Histograms>(ops::compute_histogram(*doc));
        // Drops this task's hold on the clone before the result waits for the UI thread.
        doc.reset();
        executor.foreground([h, key, target, stored] {
            auto state = target.lock();
            if (!state) return;
            state->histograms = h;
            state->key = key;
            // Lowered before `stored` runs, so that callback may itself start the next histogram.
            state->running = false;
            if (stored) stored();
        });
    });
}

void finish_load_saved_selection(SelectionPathsPart& selecting, std::uint32_t tab_id,
                                 std::uint8_t mode, std::optional<Selection> mask) {
    DocumentEditing& e = selecting.document_editing();
    const DocumentTab* tab = e.current_tab();
    // Checked before the mask, so a failed read for a tab no longer shown raises no notice.
    if (!tab || tab->id != tab_id) return;
    const auto& t = l10n::canvas_tools();
    if (!mask) return sticky_refusal(e, t.saved_selection_unreadable);
    Selection result = std::move(*mask);
    // Without a current selection, or with a mode outside 1 to 3, the loaded one simply replaces
    // it.
    if (tab->selection && mode >= 1 && mode <= 3)
        result = raster::combine_selection(*tab->selection, result, raster::SelectionOp(mode));
    selecting.change_selection(std::string(t.step_load_selection), std::move(result));
}

}  // namespace corvel_app::editor::tasks
