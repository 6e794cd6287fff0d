#pragma once
// The inspector: its tabs and edge, the Adjust tab's groups, the history list, the recorded
// actions' controls, the histogram and the channels and saved selections.
#include "l10n/l10n.h"

#include "l10n/inspector_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(InspectorTexts, L10N_INSPECTOR_TEXTS);
extern const Table<InspectorTexts> inspector_table;
inline const InspectorTexts& inspector() {
    return inspector_table.current();
}
}  // namespace l10n
