/*
 * Holds the storage for adjust_rows(): one adjustment-label record per language.
 */
#include "l10n/adjust_row_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(AdjustRowTexts, L10N_ADJUST_ROW_TEXTS, adjust_row_table);
}  // namespace l10n
