#pragma once
// The Adjust tab's histogram without Qt: which histogram the shown tab may show, and the two
// numbers under it.
#include <cstdint>
#include <memory>
#include <string>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "raster/histogram.h"

namespace corvel_app::editor::panels {

// The histogram of the shown tab's picture (`shown`: its key, tasks::current_histogram_key), also
// while a newer one is being computed; none without a tab, before the first result, and while
// the stored one belongs to another tab (a tab switch shows the empty box until the new tab's
// arrives).
std::shared_ptr<const raster::Histograms> shown_histogram(
    const std::optional<tasks::HistogramKey>& shown, const tasks::HistogramState& state);

struct HistogramStats {
    std::uint64_t total = 0;  // pixels counted
    double mean = 0;          // the average brightness level, 0 to 255
};
HistogramStats histogram_stats(const raster::Histograms& h);
// "Average 128" and "1048576 pixels" in the current language: the mean without decimals, the
// total without grouping.
std::string histogram_average_text(const HistogramStats& s);
std::string histogram_pixels_text(const HistogramStats& s);

}  // namespace corvel_app::editor::panels
