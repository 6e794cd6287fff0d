#pragma once
// The canvas tools' work off the UI thread: applying liquify as a step job, and the inspector's
// histogram, keyed by the tab and its picture counter so that another tab's never shows.
#include <cstdint>
#include <memory>
#include <optional>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/shown_tab_reading.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/filters/liquify.h"
#include "raster/histogram.h"

namespace corvel_app::editor::tasks {

// Warps the region of the layer in the snapshot through the mesh; a layer that is gone or not
// a pixel layer refuses as one drawn from its settings.
StepOperation liquify_apply_operation(std::shared_ptr<const ops::filters::LiquifyMesh> mesh,
                                      IntRect region, std::uint32_t layer_id);

// The editor's launcher of the "Liquify" step: the warp queued on `jobs` as one step of the tab,
// `ended` run when the job ends. `jobs` outlives the launcher (both belong to the editor).
CanvasTools::LiquifyJobLauncher liquify_job_launcher(StepJobs& jobs);

// Which picture a histogram was computed for: the tab and its picture change counter.
struct HistogramKey {
    std::uint32_t tab_id = 0;
    std::uint64_t edit_count = 0;
    friend bool operator==(const HistogramKey&, const HistogramKey&) = default;
};

struct HistogramState {
    std::shared_ptr<const raster::Histograms> histograms;
    std::optional<HistogramKey> key;
    bool running = false;
};

// The key of the shown tab's picture; none without a tab.
std::optional<HistogramKey> current_histogram_key(const ShownTabReading& editor);

// Starts a histogram of the shown tab's picture when none runs and the stored one is for
// another tab or an earlier picture; its result is stored on the UI thread while `state` lives,
// then `stored` runs.
void refresh_histogram(const ShownTabReading& editor, const std::shared_ptr<HistogramState>& state,
                       ExecutorPort& executor, std::function<void()> stored = {});

// A saved selection read back for the tab: dropped when another tab is shown now; none shows
// that it could not be read; otherwise combined with the selection by `mode` (0 new, 1 add,
// 2 take away, 3 overlap) and applied as "Load selection".
void finish_load_saved_selection(SelectionPathsPart& selecting, std::uint32_t tab_id,
                                 std::uint8_t mode, std::optional<Selection> mask);

}  // namespace corvel_app::editor::tasks
