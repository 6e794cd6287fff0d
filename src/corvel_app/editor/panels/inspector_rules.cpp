/*
 * Supplies the adjustment buttons and sorts the same choice numbers, which index adjustment_ids,
 * into titled groups.
 */
#include "corvel_app/editor/panels/inspector_rules.h"

#include <algorithm>

#include "l10n/inspector_texts.h"

namespace corvel_app::editor::panels {

std::span<const AdjustmentButton> adjustment_buttons() {
    // Static storage keeps the returned span valid after the call.
    static constexpr std::array<AdjustmentButton, adjustment_choice_count> buttons = [] {
        std::array<AdjustmentButton, adjustment_choice_count> b{};
        for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c)
            b[c] = {c, adjustment_ids[c]};
        return b;
    }();
    return buttons;
}

std::vector<AdjustmentGroup> adjustment_groups(bool advanced) {
    const auto& t = l10n::inspector();
    const std::pair<std::string_view, std::vector<AdjustmentChoice>> all[] = {
        {t.group_light, {0, 1, 2, 3, 15}},
        {t.group_colour, {4, 5, 6, 8, 16, 14}},
        {t.group_effects, {7, 17, 13, 9, 10, 11, 12}},
    };
    // Without advanced, the first group keeps all five entries, the second 4 and 5, and the third
    // only 7. No group is empty with these lists; the check before push_back matters once an edit
    // leaves one without a simple choice.
    const auto simple = [](AdjustmentChoice c) { return c <= 5 || c == 7 || c == 15; };
    std::vector<AdjustmentGroup> out;
    for (const auto& [title, entries] : all) {
        AdjustmentGroup g{title, {}};
        for (AdjustmentChoice c : entries)
            if (advanced || simple(c)) g.entries.push_back(c);
        if (!g.entries.empty()) out.push_back(std::move(g));
    }
    return out;
}

}  // namespace corvel_app::editor::panels
