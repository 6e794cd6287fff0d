#pragma once
// The toolkit's own words (Qt's file dialog and standard buttons) for languages whose catalogue
// Qt does not ship.
#include "l10n/l10n.h"

#include "l10n/toolkit_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ToolkitTexts, L10N_TOOLKIT_TEXTS);
extern const Table<ToolkitTexts> toolkit_table;
inline const ToolkitTexts& toolkit() {
    return toolkit_table.current();
}
}  // namespace l10n
