#pragma once
// The Learn guides: their groups and, guide by guide, title, summary, opening paragraph, steps
// and tip. Square brackets name something on screen and {key:…} marks a keystroke; every
// translation keeps the same marks.
#include "l10n/l10n.h"

#include "l10n/learn_guide_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(LearnGuideTexts, L10N_LEARN_GUIDE_TEXTS);
extern const Table<LearnGuideTexts> learn_guide_table;
inline const LearnGuideTexts& learn_guides() {
    return learn_guide_table.current();
}
}  // namespace l10n
