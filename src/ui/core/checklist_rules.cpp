#include "ui/core/checklist_rules.h"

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
    return checklist_current(items) == index ? ChecklistMarker::Current : ChecklistMarker::Number;
}

}  // namespace ui
