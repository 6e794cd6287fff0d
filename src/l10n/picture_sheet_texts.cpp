/*
 * Defines picture_sheets_table, the one table that picture_sheets() reads from.
 */
#include "l10n/picture_sheet_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(PictureSheetTexts, L10N_PICTURE_SHEET_TEXTS, picture_sheets_table);
}  // namespace l10n
