#pragma once
// Texts of the outline and move-by-numbers sheets and of the layer style sheet's sections.
#include "l10n/l10n.h"

#include "l10n/sheet_body_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(SheetBodyTexts, L10N_SHEET_BODY_TEXTS);
extern const Table<SheetBodyTexts> sheet_body_table;
inline const SheetBodyTexts& sheet_bodies() {
    return sheet_body_table.current();
}
}  // namespace l10n
