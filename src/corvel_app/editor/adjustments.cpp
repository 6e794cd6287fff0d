/*
 * Maps menu entries to adjustment rows and records back to entries: the entry's kind finds the
 * row, and its alias flag picks the row's own name and default or the alias's.
 */
#include "corvel_app/editor/adjustments.h"

#include "l10n/actions_texts.h"

namespace corvel_app::editor {
namespace {

// Indexes the menu unchecked, so callers first bring the choice below adjustment_choice_count.
const records::AdjustmentRow& row_of(AdjustmentChoice choice) {
    return records::adjustment_row(adjustment_menu[choice].kind);
}

}  // namespace

AdjustmentChoice adjustment_name_index(const records::Adjustment& adjustment) {
    const records::AdjustmentRow& row = records::adjustment_row(adjustment);
    // A hue-saturation record stops at entry 5 while this is false and at entry 17 while it is
    // true.
    const bool aliased = row.has_alias() && row.alias.applies(adjustment);
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c)
        if (adjustment_menu[c].kind == row.kind && adjustment_menu[c].alias == aliased) return c;
    // Every listed kind and alias has its entry by the header's static_assert, so this is only a
    // fallback.
    return 0;
}

std::string_view adjustment_display_name(AdjustmentChoice choice) {
    if (choice >= adjustment_choice_count) choice = 0;
    const records::AdjustmentRow& row = row_of(choice);
    return l10n::actions().*(adjustment_menu[choice].alias ? row.alias.name : row.name);
}

records::Adjustment adjustment_default_for_kind(AdjustmentChoice choice) {
    if (choice >= adjustment_choice_count) choice = 0;
    const records::AdjustmentRow& row = row_of(choice);
    return adjustment_menu[choice].alias ? row.alias.make_default() : row.make_default();
}

}  // namespace corvel_app::editor
