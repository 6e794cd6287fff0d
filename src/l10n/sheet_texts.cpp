/*
 * Defines sheet_table, the storage that the inline accessor sheets() reads.
 */
#include "l10n/sheet_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(SheetTexts, L10N_SHEET_TEXTS, sheet_table);
}  // namespace l10n
