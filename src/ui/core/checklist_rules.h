#pragma once
// The rows of a running guide's checklist without Qt: which step is current, how each marker
// looks and whether the guide is all done.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct ChecklistItem {
    std::string label;
    bool done = false;
};

enum class ChecklistMarker : unsigned char {
    Check,    // a done step
    Current,  // the first step not done: outlined number
    Number,   // a later step: number on a filled circle
};

// The first item not done; none when every item is (or there are none).
std::optional<std::size_t> checklist_current(const std::vector<ChecklistItem>& items);
// Every item done, also when there are none.
bool checklist_all_done(const std::vector<ChecklistItem>& items);
ChecklistMarker checklist_marker(const std::vector<ChecklistItem>& items, std::size_t index);

}  // namespace ui
