/*
 * Fills in a tip's "also called" line and finds its card width, which measures that same filled
 * line.
 */
#include "ui/core/tip.h"

#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "ui/core/text_format.h"

namespace ui {

std::optional<std::string> tip_also_called_line(const Tip& tip) {
    if (!tip.also_called) return std::nullopt;
    return l10n::fill_placeholders(l10n::ui().also_called, {{"name", *tip.also_called}});
}

float tip_width(const Tip& tip, const MeasureText& measure) {
    float w = 0;
    auto take = [&](float v) {
        if (!std::isnan(v)) w = std::max(w, v);
    };
    take(measure(tip.title, 13, 600) + (tip.shortcut ? 60.0f : 0.0f));
    if (tip.description) take(measure(*tip.description, 12, 400));
    if (auto line = tip_also_called_line(tip)) take(measure(*line, 12, 400));
    // A 100 px title with a shortcut gives 100 + 60 + 22 = 182; a 290 px description would give
    // 312 and stops at 300.
    return std::min(w + 22.0f, 300.0f);
}

}  // namespace ui
