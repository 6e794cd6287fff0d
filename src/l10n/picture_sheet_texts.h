#pragma once
// Texts of the export, new-picture, select-by-colour, load-selection, command palette, keyboard
// shortcuts and font sheets.
#include "l10n/l10n.h"

#include "l10n/picture_sheet_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(PictureSheetTexts, L10N_PICTURE_SHEET_TEXTS);
extern const Table<PictureSheetTexts> picture_sheets_table;
inline const PictureSheetTexts& picture_sheets() {
    return picture_sheets_table.current();
}
}  // namespace l10n
