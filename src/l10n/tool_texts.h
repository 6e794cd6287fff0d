#pragma once
// The tools' names, button labels, tooltips and the names users may know them by from other
// editors.
#include "l10n/l10n.h"

#include "l10n/tool_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ToolTexts, L10N_TOOL_TEXTS);
extern const Table<ToolTexts> tool_table;
inline const ToolTexts& tools() {
    return tool_table.current();
}
}  // namespace l10n
