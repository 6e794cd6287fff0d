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
    // The row's element id is the card's id, "-step-" and this ("guide-step-smooth"); empty:
    // the row's number.
    std::string key{};
    // Where a click on the row leads ("Soften"), with its icon: told on the current step's row
    // and in every such row's tooltip. Empty: the row takes no click.
    std::string road{};
    std::string road_icon{};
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

namespace ui {

// Where a running guide's card stands over the canvas area: 16 px in from the area's top and left
// edges, 288 px wide while that leaves 16 px on the right too, narrower in a narrow area, and at
// most as tall as the area less 16 px above and below (its rows scroll past that).
struct ChecklistPlace {
    float left = 0, top = 0;
    float width = 0;
    float max_height = 0;
};
inline constexpr float checklist_margin = 16;
inline constexpr float checklist_width = 288;
// Below these the card would be unreadable: the area shows none.
inline constexpr float checklist_min_width = 160;
inline constexpr float checklist_min_height = 72;

// The card's place in an area of `area_width` x `area_height` px, or none when it does not fit.
std::optional<ChecklistPlace> checklist_place(float area_width, float area_height);

}  // namespace ui
