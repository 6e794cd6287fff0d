/*
 * Derives a guide's progress from the done flags on each call, without a stored position, and fits
 * its card into the canvas area. The all-done test and the markers both rest on checklist_current,
 * so they agree on the current step.
 */
#include "ui/core/checklist_rules.h"

#include <algorithm>

namespace ui {

std::optional<std::size_t> checklist_current(const std::vector<ChecklistItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].done) return i;
    return std::nullopt;
}

bool checklist_all_done(const std::vector<ChecklistItem>& items) {
    return !checklist_current(items);
}

ChecklistMarker checklist_marker(const std::vector<ChecklistItem>& items, std::size_t index) {
    if (index < items.size() && items[index].done) return ChecklistMarker::Check;
    // An empty optional equals no index, so with every step done nothing is marked current.
    return checklist_current(items) == index ? ChecklistMarker::Current : ChecklistMarker::Number;
}

}  // namespace ui

namespace ui {

std::optional<ChecklistPlace> checklist_place(float area_width, float area_height) {
    // NaN compares false everywhere: the tests are written so that it lands on "none".
    if (!(area_width >= 0) || !(area_height >= 0)) return std::nullopt;
    // An area 300 wide gives 268; one 190 wide gives 158, under the minimum, so no card.
    const float width = std::min(checklist_width, area_width - 2 * checklist_margin);
    const float height = area_height - 2 * checklist_margin;
    if (!(width >= checklist_min_width) || !(height >= checklist_min_height)) return std::nullopt;
    return ChecklistPlace{checklist_margin, checklist_margin, width, height};
}

}  // namespace ui
