/*
 * Decides whether the stored histogram may stand for the shown tab, and reduces a histogram to a
 * pixel count and a mean for the two texts.
 */
#include "corvel_app/editor/panels/histogram_view_rules.h"

#include <algorithm>
#include <cmath>

#include "l10n/inspector_texts.h"

namespace corvel_app::editor::panels {

std::shared_ptr<const raster::Histograms> shown_histogram(
    const std::optional<tasks::HistogramKey>& shown, const tasks::HistogramState& state) {
    // Only the tab id is compared, not the whole key, so an older result of the same tab stays on
    // show.
    if (!shown || !state.histograms || !state.key || state.key->tab_id != shown->tab_id)
        return nullptr;
    return state.histograms;
}

HistogramStats histogram_stats(const raster::Histograms& h) {
    std::uint64_t total = 0, weighted = 0;
    for (std::size_t i = 0; i < h.luminosity.size(); ++i) {
        total += h.luminosity[i];
        weighted += std::uint64_t(i) * h.luminosity[i];
    }
    // One pixel in bin 10 and three in bin 20 give 70 / 4 = 17.5, shown as 18. Without pixels the
    // divisor is 1 and the mean 0.
    return {total, double(weighted) / double(std::max<std::uint64_t>(total, 1))};
}

std::string histogram_average_text(const HistogramStats& s) {
    return l10n::fill_placeholders(l10n::inspector().histogram_average,
                                   {{"value", std::to_string(std::llround(s.mean))}});
}

std::string histogram_pixels_text(const HistogramStats& s) {
    return l10n::fill_placeholders(l10n::inspector().histogram_pixels,
                                   {{"value", std::to_string(s.total)}});
}

}  // namespace corvel_app::editor::panels
