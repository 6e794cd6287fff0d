/*
 * Defines sheet_body_table, from which sheet_bodies() takes the current record.
 */
#include "l10n/sheet_body_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(SheetBodyTexts, L10N_SHEET_BODY_TEXTS, sheet_body_table);
}  // namespace l10n
