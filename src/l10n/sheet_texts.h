#pragma once
// The texts of the modal sheets: their buttons, notes and the labels of their controls.
#include "l10n/l10n.h"

#include "l10n/sheet_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(SheetTexts, L10N_SHEET_TEXTS);
extern const Table<SheetTexts> sheet_table;
inline const SheetTexts& sheets() {
    return sheet_table.current();
}
}  // namespace l10n
